// Palette: the fixed threat colours and the simulated colour visions they are checked in.
#include "effects/Palette.h"

#include <algorithm>
#include <cmath>

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "effects/Colour.h"

namespace {

// Replaces a randomly drawn threat colour with a fixed one that stands out from the wall for the
// players a palette serves. Pick rates each colour with WorstContrast, which compares the pair as
// it is and again through Simulate for each deficiency that For lists. Simulate decodes to linear
// light, applies a matrix and encodes again. The only data kept between calls are constant tables.
glm::vec4 Hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
            1.0f};
}

// The matrices work on linear light, so channels are decoded first; an encoded 0.5 becomes about
// 0.214.
float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float ToSrgb(float c) {
    // The matrices have negative entries, so results can leave the range: pure blue under
    // protanopia gives red -0.204868, which becomes 0 here.
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// Rows of the full-severity matrices (linear RGB in, linear RGB out).
constexpr float kMachado[3][3][3] = {
    {{0.152286f, 1.052583f, -0.204868f},
     {0.114503f, 0.786281f, 0.099216f},
     {-0.003882f, -0.048116f, 1.051998f}},
    {{0.367322f, 0.860646f, -0.227968f},
     {0.280085f, 0.672501f, 0.047413f},
     {-0.011820f, 0.042940f, 0.968881f}},
    {{1.255528f, -0.076749f, -0.178779f},
     {-0.078411f, 0.930809f, 0.147602f},
     {0.004733f, 0.691367f, 0.303900f}},
};

}  // namespace

namespace palette {

const std::vector<glm::vec4>& Colours(Palette palette) {
    static const std::vector<glm::vec4> none;
    // Order matters, since Pick selects by position: reordering changes the colour a seeded run
    // gets.
    static const std::vector<glm::vec4> redGreen = {Hex(0xE69F00), Hex(0x56B4E9), Hex(0xF0E442),
                                                    Hex(0x0072B2), Hex(0xFFFFFF), Hex(0x1A1A2E)};
    static const std::vector<glm::vec4> blueYellow = {Hex(0xD55E00), Hex(0xCC79A7), Hex(0x009E73),
                                                      Hex(0xF5C6D9), Hex(0xFFFFFF), Hex(0x1A1A2E)};
    switch (palette) {
        case Palette::RedGreen:
            return redGreen;
        case Palette::BlueYellow:
            return blueYellow;
        case Palette::Standard:
            break;
    }
    return none;
}

std::vector<Deficiency> For(Palette palette) {
    switch (palette) {
        case Palette::RedGreen:
            return {Deficiency::Protanopia, Deficiency::Deuteranopia};
        case Palette::BlueYellow:
            return {Deficiency::Tritanopia};
        case Palette::Standard:
            break;
    }
    return {};
}

glm::vec4 Simulate(Deficiency deficiency, const glm::vec4& colour) {
    // The enumerator's value is the matrix index, so the order of Deficiency and kMachado must
    // stay the same.
    const float(&m)[3][3] = kMachado[static_cast<int>(deficiency)];
    const float in[3] = {ToLinear(colour.x), ToLinear(colour.y), ToLinear(colour.z)};
    float out[3];
    for (int r = 0; r < 3; ++r)
        out[r] = ToSrgb(m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2]);
    return {out[0], out[1], out[2], colour.w};
}

float WorstContrast(Palette palette, const glm::vec4& a, const glm::vec4& b) {
    // Starting from ordinary vision means Standard, which has no deficiencies, still yields a
    // plain contrast.
    float worst = Colour::ContrastRatio(a, b);
    for (Deficiency d : For(palette))
        worst = std::min(worst, Colour::ContrastRatio(Simulate(d, a), Simulate(d, b)));
    return worst;
}

glm::vec4 Pick(Palette palette, const glm::vec4& standardDraw, const glm::vec4& wall) {
    const std::vector<glm::vec4>& colours = Colours(palette);
    // An empty list marks Standard, whose draw passes through unchanged.
    if (colours.empty()) return standardDraw;
    std::vector<glm::vec4> reading;
    glm::vec4 best = colours.front();
    float bestContrast = -1.0f;
    for (const glm::vec4& c : colours) {
        const float worst = WorstContrast(palette, c, wall);
        if (worst >= Colour::minContrast) reading.push_back(c);
        // Strictly greater, so the earlier colour wins a tie.
        if (worst > bestContrast) {
            best = c;
            bestContrast = worst;
        }
    }
    if (reading.empty()) return best;
    const float hue = Colour::Hue(standardDraw) / 360.0f;
    const size_t n = reading.size();
    // A hue of 200 with four reading colours gives 0.556 * 4 = 2.22, so index 2. The cap covers a
    // fraction that reaches 1, and n is at least 1 here, so n - 1 cannot wrap.
    return reading[std::min(n - 1, static_cast<size_t>(hue * static_cast<float>(n)))];
}

}  // namespace palette
