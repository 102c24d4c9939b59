// Colour: gives the material the threats share a new random colour at every run start.
#include "effects/Colour.h"

#include <algorithm>
#include <cmath>

#include "effects/AnimateTunnelManager.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace {

// sRGB channel to linear light, as WCAG 2.1 defines it.
float Linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// HSV hue in degrees, and saturation.
void HueAndSaturation(const glm::vec4& c, float& hue, float& saturation) {
    const float hi = std::max({c.x, c.y, c.z});
    const float lo = std::min({c.x, c.y, c.z});
    const float range = hi - lo;
    // Black has no largest channel to divide by, so its saturation is set to 0.
    saturation = hi > 0.0f ? range / hi : 0.0f;
    hue = 0.0f;
    // Greys leave with hue 0 before the divisions by range below.
    if (range <= 0.0f) return;
    // hi is a copy of one channel, so exact equality finds it. Adding 6 keeps hues on the blue
    // side of red positive: (1, 0, 0.5) gives 5.5, or 330 degrees.
    if (hi == c.x)
        hue = 60.0f * std::fmod((c.y - c.z) / range + 6.0f, 6.0f);
    else if (hi == c.y)
        hue = 60.0f * ((c.z - c.x) / range + 2.0f);
    else
        hue = 60.0f * ((c.x - c.y) / range + 4.0f);
}

// How far a threat colour is from reading against the wall: 1 or more when it reads, else the
// fraction of the nearer of the two margins.
float Score(const glm::vec4& threat, const glm::vec4& wall) {
    // Dividing by the minimums puts both margins on one scale: contrast 2.4 and 30 degrees give
    // 0.8 and 0.5, so the score is 0.5.
    return std::min(Colour::ContrastRatio(threat, wall) / Colour::minContrast,
                    Colour::HueDistance(threat, wall) / Colour::minHueDistance);
}

}  // namespace

glm::vec4 Colour::FromHsv(float h, float s, float v) {
    h = h - std::floor(h);  // hue 1 is hue 0
    const float scaled = h * 6.0f;
    // A tiny negative hue can round to exactly 1 above and scale to 6; the remainder brings it
    // back to sector 0.
    const int sector = static_cast<int>(scaled) % 6;
    const float f = scaled - std::floor(scaled);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    // Hue 0.5, saturation 0.55 and value 0.7 fall in sector 3 with f 0, giving (0.315, 0.7, 0.7).
    switch (sector) {
        case 0:
            return {v, t, p, 1.0f};
        case 1:
            return {q, v, p, 1.0f};
        case 2:
            return {p, v, t, 1.0f};
        case 3:
            return {p, q, v, 1.0f};
        case 4:
            return {t, p, v, 1.0f};
        default:
            return {v, p, q, 1.0f};
    }
}

float Colour::RelativeLuminance(const glm::vec4& c) {
    return 0.2126f * Linear(c.x) + 0.7152f * Linear(c.y) + 0.0722f * Linear(c.z);
}

float Colour::ContrastRatio(const glm::vec4& a, const glm::vec4& b) {
    const float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The 0.05 keeps the divisor above zero for black; white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

float Colour::HueDistance(const glm::vec4& a, const glm::vec4& b) {
    float ha, sa, hb, sb;
    HueAndSaturation(a, ha, sa);
    HueAndSaturation(b, hb, sb);
    // Returning the largest distance passes the hue test, so against a grey contrast alone
    // decides.
    if (sa < 0.1f || sb < 0.1f) return 180.0f;
    const float d = std::abs(ha - hb);
    // Takes the shorter way round the circle: hues 350 and 10 differ by 340, which becomes 20.
    return std::min(d, 360.0f - d);
}

float Colour::Hue(const glm::vec4& c) {
    float hue, saturation;
    HueAndSaturation(c, hue, saturation);
    return hue;
}

bool Colour::Reads(const glm::vec4& threat, const glm::vec4& wall) {
    return ContrastRatio(threat, wall) >= minContrast &&
           HueDistance(threat, wall) >= minHueDistance;
}

glm::vec4 Colour::RandomColour(clocks::Random& random) {
    // Named locals fix the order of the three draws; as call arguments their order would be up to
    // the compiler.
    const float h = random.Range(0.0f, 1.0f);
    const float s = random.Range(0.54f, 0.56f);
    const float v = random.Range(0.7f, 0.72f);
    return FromHsv(h, s, v);
}

glm::vec4 Colour::Draw(clocks::Random& random, const glm::vec4& wall) {
    glm::vec4 best{1.0f};
    // Scores do not go below 0, so the first failed draw replaces the white placeholder.
    float bestScore = -1.0f;
    for (int i = 0; i < maxDraws; ++i) {
        const glm::vec4 c = RandomColour(random);
        // The first colour that reads ends the loop, so the number of values taken from the random
        // source varies with the wall.
        if (Reads(c, wall)) return c;
        if (const float score = Score(c, wall); score > bestScore) {
            best = c;
            bestScore = score;
        }
    }
    return best;
}

// Writes wall only when it returns true; callers pass it in uninitialised and must test the result
// first.
bool Colour::CurrentWall(glm::vec4& wall) {
    const TunnelSegment* level = TunnelManager::currentTunnelSegment;
    if (!level) return false;
    const render::MaterialRef& m =
        AnimateTunnelManager::IsCrazyMode ? level->crazyModeMaterial : level->normalModeMaterial;
    if (!m) return false;
    wall = m->color;
    return true;
}

// Changes the two colour fields only; the caller records the wall and calls Apply.
void Colour::DrawAgainst(const glm::vec4& wall) {
    standardDraw_ = Draw(engine().random, wall);
    newColour_ = palette::Pick(palette_, standardDraw_, wall);
}

bool Colour::ReadsNow(const glm::vec4& wall) const {
    // The standard palette must pass contrast and hue; the others are judged by their worst
    // contrast alone.
    if (palette_ == Palette::Standard) return Reads(newColour_, wall);
    return palette::WorstContrast(palette_, newColour_, wall) >= minContrast;
}

void Colour::GenerateColour() {
    // Opens the way for Update and for the re-pick in SetPalette, which do nothing to the colour
    // before this.
    generated_ = true;
    glm::vec4 wall;
    if (CurrentWall(wall)) {
        DrawAgainst(wall);
        // Noting the wall keeps the next Update from checking the same one again.
        checkedWall_ = wall;
    } else {
        standardDraw_ = newColour_ = RandomColour(engine().random);  // no level to read against
    }
    Apply();
}

void Colour::SetPalette(Palette palette) {
    if (palette == palette_) return;
    palette_ = palette;
    // Before the first run the choice is only stored, and the material keeps its colour.
    if (!generated_) return;
    glm::vec4 wall;
    newColour_ = CurrentWall(wall) ? palette::Pick(palette_, standardDraw_, wall) : standardDraw_;
    Apply();
}

void Colour::Update() {
    glm::vec4 wall;
    // The order matters: CurrentWall has to fill wall before it is compared.
    if (!generated_ || !CurrentWall(wall) || wall == checkedWall_) return;
    // Recorded before the test, so each change of wall is handled once. Otherwise a wall that no
    // draw reads against would bring a new colour every frame.
    checkedWall_ = wall;
    if (ReadsNow(wall)) return;
    DrawAgainst(wall);
    Apply();
}

void Colour::Apply() {
    // newColour_ has already changed by now, so without a material it can differ from what is on
    // screen.
    if (!sharedThreatMaterial) {
        logging::Error("Colour: no sharedThreatMaterial on \"" + object().name +
                       "\"; the threat colour stays as it is");
        return;
    }
    sharedThreatMaterial->color = newColour_;
}
