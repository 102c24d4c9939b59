// Sprites: each shape is a signed distance (negative inside) in units of the sprite's size.
#include "platform/paint/Sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace paint {

namespace {

using glm::vec2;
using Shape = std::function<float(vec2)>;

float Circle(vec2 p, vec2 centre, float radius) {
    return glm::length(p - centre) - radius;
}

float Box(vec2 p, vec2 centre, vec2 half, float corner) {
    const vec2 q = glm::abs(p - centre) - half + corner;
    return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - corner;
}

float Segment(vec2 p, vec2 a, vec2 b, float halfWidth) {
    const vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - halfWidth;
}

// Exact distance to a closed polygon (any winding, convex or not); inside by even-odd.
float Polygon(vec2 p, std::initializer_list<vec2> points) {
    const vec2* v = points.begin();
    const size_t n = points.size();
    float best = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const vec2 a = v[j], b = v[i];
        best = std::min(best, Segment(p, a, b, 0.0f));
        if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x)
            inside = !inside;
    }
    return inside ? -best : best;
}

// A stroked circular arc with round ends, centred on the direction `facing` (radians, y down),
// spanning halfAngle to either side of it.
float Arc(vec2 p, vec2 centre, float radius, float facing, float halfAngle, float halfWidth) {
    const vec2 d = p - centre;
    float off = std::atan2(d.y, d.x) - facing;
    off = std::remainder(off, 2.0f * std::numbers::pi_v<float>);
    if (std::abs(off) <= halfAngle) return std::abs(glm::length(d) - radius) - halfWidth;
    const vec2 e0 =
        centre + radius * vec2(std::cos(facing - halfAngle), std::sin(facing - halfAngle));
    const vec2 e1 =
        centre + radius * vec2(std::cos(facing + halfAngle), std::sin(facing + halfAngle));
    return std::min(glm::length(p - e0), glm::length(p - e1)) - halfWidth;
}

float Union(float a, float b) {
    return std::min(a, b);
}
float Subtract(float from, float cut) {
    return std::max(from, -cut);
}

float Speaker(vec2 p) {
    const float box = Box(p, {0.21f, 0.5f}, {0.09f, 0.12f}, 0.02f);
    const float cone = Polygon(p, {{0.27f, 0.38f}, {0.50f, 0.17f}, {0.50f, 0.83f}, {0.27f, 0.62f}});
    return Union(box, cone);
}

float Star(vec2 p) {
    // Point up, centred on its own height rather than its centre, so it sits level.
    const float outer = 0.47f, inner = outer * 0.382f;
    const vec2 c(0.5f, 0.5f + 0.0955f * outer);
    vec2 v[10];
    for (int i = 0; i < 10; ++i) {
        const float a =
            -std::numbers::pi_v<float> / 2.0f + float(i) * std::numbers::pi_v<float> / 5.0f;
        const float r = i % 2 == 0 ? outer : inner;
        v[i] = c + r * vec2(std::cos(a), std::sin(a));
    }
    return Polygon(p, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
}

// The star at `scale` of its size about the centre of `at`.
float SmallStar(vec2 p, vec2 at, float scale) {
    return Star((p - at) / scale + vec2(0.5f)) * scale;
}

// A speech bubble with its tail down and to the left.
float Bubble(vec2 p) {
    return Union(Box(p, {0.5f, 0.44f}, {0.40f, 0.29f}, 0.13f),
                 Polygon(p, {{0.28f, 0.64f}, {0.48f, 0.64f}, {0.22f, 0.88f}}));
}

// Two people side by side, the nearer one in front: a community's page.
float People(vec2 p) {
    const auto person = [p](vec2 head, float size) {
        const float body = Box(p, head + vec2(0.0f, 0.36f * size / 0.3f),
                               {size, 0.22f * size / 0.3f}, 0.14f * size / 0.3f);
        return Union(Circle(p, head, 0.15f * size / 0.3f), body);
    };
    const float back = person({0.66f, 0.30f}, 0.22f);
    const float front = person({0.40f, 0.36f}, 0.27f);
    // A gap round the front one, so the two read apart.
    return Union(Subtract(back, front - 0.05f), front);
}

float Lock(vec2 p) {
    const float body = Box(p, {0.5f, 0.66f}, {0.30f, 0.23f}, 0.06f);
    const float keyhole =
        Union(Circle(p, {0.5f, 0.61f}, 0.065f), Box(p, {0.5f, 0.71f}, {0.028f, 0.09f}, 0.02f));
    const vec2 hub(0.5f, 0.40f);
    const float radius = 0.18f, half = 0.0425f;
    const float up = -std::numbers::pi_v<float> / 2.0f;
    const float shackle =
        Union(Arc(p, hub, radius, up, std::numbers::pi_v<float> / 2.0f, half),
              Union(Segment(p, hub + vec2(-radius, 0.0f), hub + vec2(-radius, 0.1f), half),
                    Segment(p, hub + vec2(radius, 0.0f), hub + vec2(radius, 0.1f), half)));
    return Union(Subtract(body, keyhole), shackle);
}

// A cog: a ring with eight square teeth round it and a hole in the middle.
float Gear(vec2 p) {
    // Each tooth's turn as (cos, sin), worked out once rather than at every pixel.
    static const std::array<vec2, 8> turns = [] {
        std::array<vec2, 8> t;
        for (int i = 0; i < 8; ++i) {
            const float a = float(i) * std::numbers::pi_v<float> / 4.0f;
            t[size_t(i)] = vec2(std::cos(a), std::sin(a));
        }
        return t;
    }();
    const vec2 c(0.5f, 0.5f);
    const vec2 d = p - c;
    float teeth = 1e9f;
    for (const vec2& turn : turns) {
        // The point in the tooth's own frame: the tooth stands on the x axis.
        const vec2 q(turn.x * d.x + turn.y * d.y, -turn.y * d.x + turn.x * d.y);
        teeth = Union(teeth, Box(q, {0.36f, 0.0f}, {0.10f, 0.075f}, 0.02f));
    }
    const float body = Union(Circle(p, c, 0.33f), teeth);
    return Subtract(body, Circle(p, c, 0.13f));
}

float Arrow(vec2 p, bool left) {
    if (left) p.x = 1.0f - p.x;
    return Polygon(p, {{0.80f, 0.5f}, {0.25f, 0.15f}, {0.41f, 0.5f}, {0.25f, 0.85f}}) - 0.02f;
}

// Coverage from distance: half a pixel either side of the edge.
void Paint(Sprite& s, int size, float strength, const Shape& shape) {
    s.alpha.assign(size_t(s.width) * size_t(s.height), 0);
    const float inv = 1.0f / float(size);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const vec2 p((float(x) + 0.5f) * inv, (float(y) + 0.5f) * inv);
            const float coverage = std::clamp(0.5f - shape(p) * float(size), 0.0f, 1.0f);
            s.alpha[size_t(y) * s.width + x] = uint8_t(std::lround(coverage * strength * 255.0f));
        }
}

}  // namespace

bool MakeSprite(const std::string& id, int size, Sprite& out) {
    if (size < 1 || size > 4096) return false;
    const float px = 1.0f / float(size);  // keeps the anti-aliased edge off the outer row
    const float radius = 0.5f - px;
    const vec2 centre(0.5f, 0.5f);

    Sprite s;
    s.width = size;
    s.height = size;
    float strength = 1.0f;
    Shape shape;
    if (id == "rounded-panel" || id == "rounded-panel-dim") {
        // Fills the image edge to edge, so stretched edges meet their neighbours.
        const float corner = 0.25f;
        shape = [=](vec2 p) { return Box(p, centre, {0.5f, 0.5f}, corner); };
        s.border =
            std::clamp(int(std::ceil(corner * float(size))) + 1, 1, std::max(1, (size - 1) / 2));
        if (id == "rounded-panel-dim") strength = 0.5f;
    } else if (id == "circle" || id == "badge" || id == "knob") {
        shape = [=](vec2 p) { return Circle(p, centre, radius); };
    } else if (id == "ring") {
        const float half = std::max(0.05f, 0.75f * px);
        shape = [=](vec2 p) { return std::abs(glm::length(p - centre) - (radius - half)) - half; };
    } else if (id == "arrow-left" || id == "arrow-right") {
        const bool left = id == "arrow-left";
        shape = [=](vec2 p) { return Arrow(p, left); };
    } else if (id == "play") {
        shape = [](vec2 p) {
            return Polygon(p, {{0.27f, 0.18f}, {0.82f, 0.5f}, {0.27f, 0.82f}}) - 0.03f;
        };
    } else if (id == "pause") {
        shape = [](vec2 p) {
            return Union(Box(p, {0.33f, 0.5f}, {0.09f, 0.32f}, 0.03f),
                         Box(p, {0.67f, 0.5f}, {0.09f, 0.32f}, 0.03f));
        };
    } else if (id == "lock") {
        shape = Lock;
    } else if (id == "speaker-on" || id == "sound_on") {
        shape = [](vec2 p) {
            const vec2 hub(0.46f, 0.5f);
            const float spread = 0.9f, half = 0.035f;
            return Union(Speaker(p), Union(Arc(p, hub, 0.16f, 0.0f, spread, half),
                                           Arc(p, hub, 0.30f, 0.0f, spread, half)));
        };
    } else if (id == "speaker-off" || id == "sound_off") {
        shape = [](vec2 p) {
            const float half = 0.04f;
            return Union(Speaker(p), Union(Segment(p, {0.62f, 0.37f}, {0.86f, 0.63f}, half),
                                           Segment(p, {0.62f, 0.63f}, {0.86f, 0.37f}, half)));
        };
    } else if (id == "star") {
        shape = Star;
    } else if (id == "gear") {
        shape = Gear;
    } else if (id == "link-rate") {
        const float half = std::max(0.05f, 0.75f * px);
        shape = [=](vec2 p) {
            const float ring = std::abs(glm::length(p - centre) - (radius - half)) - half;
            return Union(ring, SmallStar(p, centre, 0.62f));
        };
    } else if (id == "link-review") {
        shape = [](vec2 p) { return Subtract(Bubble(p), SmallStar(p, {0.5f, 0.44f}, 0.5f)); };
    } else if (id == "link-chat") {
        shape = [](vec2 p) {
            float dots = 1e9f;
            for (const float x : {0.30f, 0.50f, 0.70f})
                dots = Union(dots, Circle(p, {x, 0.44f}, 0.065f));
            return Subtract(Bubble(p), dots);
        };
    } else if (id == "link-people") {
        shape = People;
    } else if (id == "switch-track") {
        s.height = std::max(1, size / 2);
        const float h = float(s.height) / float(size);
        shape = [=](vec2 p) {
            return Box(p, {0.5f, h / 2.0f}, {0.5f - px, h / 2.0f - px}, h / 2.0f - px);
        };
    } else {
        return false;
    }
    Paint(s, size, strength, shape);
    out = std::move(s);
    return true;
}

}  // namespace paint
