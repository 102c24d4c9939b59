// Icon: one list of layers, back to front, either rasterised from signed distances or written
// out as SVG paths.
#include "platform/paint/Icon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace paint {

namespace {

using glm::vec2;
using glm::vec3;

enum class Shape { Octagon, Circle, RoundedBox };

// One closed shape in icon units (-1..1, y down). An octagon has flat top, bottom and sides,
// `size.x` from its centre to each side; a circle has radius `size.x`; a rounded box has half
// extents `size` and the corner radius `corner`.
struct Part {
    Shape shape;
    vec2 centre;
    vec2 size;
    float corner = 0.0f;
};

// A layer is the union of its parts, grown outwards by `grow` (negative shrinks), or, as a ring,
// a band of half width `grow` along their outline. `strokes` adds that many stroke widths to
// `grow`: the stroke widens on small icons so the rings stay a pixel thick.
struct Layer {
    Part parts[2];
    int count;
    bool ring;
    float grow;
    float strokes;
    vec3 colour;
    float alpha;
};

constexpr float kStroke = 0.035f;

constexpr vec3 kNight{0.09f, 0.14f, 0.26f}, kRing{0.47f, 0.72f, 0.97f}, kDepth{0.02f, 0.04f, 0.09f};
constexpr vec3 kBody{0.30f, 0.49f, 0.84f}, kHead{0.95f, 0.77f, 0.56f},
    kOutline{0.02f, 0.03f, 0.06f};

constexpr Part Octagon(float apothem) {
    return {Shape::Octagon, {0.0f, 0.0f}, {apothem, apothem}};
}
constexpr Part kBodyBox{Shape::RoundedBox, {0.0f, 0.53f}, {0.14f, 0.15f}, 0.05f};
constexpr Part kHeadCircle{Shape::Circle, {0.0f, 0.27f}, {0.13f, 0.13f}};

constexpr Layer kLayers[] = {
    {{Octagon(0.96f)}, 1, false, 0.0f, 0.0f, kNight, 1.0f},
    {{Octagon(0.80f)}, 1, true, 0.0f, 1.0f, kRing, 1.0f},
    {{Octagon(0.61f)}, 1, true, 0.0f, 1.0f, kRing, 0.8f},
    {{Octagon(0.45f)}, 1, true, 0.0f, 1.0f, kRing, 0.62f},
    {{Octagon(0.33f)}, 1, true, 0.0f, 1.0f, kRing, 0.46f},
    // The depth fills the innermost ring's inner edge.
    {{Octagon(0.33f)}, 1, false, 0.0f, -1.0f, kDepth, 1.0f},
    {{kBodyBox, kHeadCircle}, 2, false, 0.045f, 0.0f, kOutline, 0.9f},
    {{kBodyBox}, 1, false, 0.0f, 0.0f, kBody, 1.0f},
    {{kHeadCircle}, 1, false, 0.0f, 0.0f, kHead, 1.0f},
};

float Distance(const Part& part, vec2 p) {
    const vec2 d = p - part.centre;
    switch (part.shape) {
        case Shape::Octagon: {
            const vec2 a = glm::abs(d);
            return std::max({a.x, a.y, (a.x + a.y) * 0.70710678f}) - part.size.x;
        }
        case Shape::Circle:
            return glm::length(d) - part.size.x;
        case Shape::RoundedBox: {
            const vec2 q = glm::abs(d) - part.size + part.corner;
            return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) -
                   part.corner;
        }
    }
    return 1.0f;
}

float Distance(const Layer& layer, vec2 p, float stroke) {
    float d = Distance(layer.parts[0], p);
    for (int i = 1; i < layer.count; ++i)
        d = std::min(d, Distance(layer.parts[i], p));
    const float grow = layer.grow + layer.strokes * stroke;
    return layer.ring ? std::abs(d) - grow : d - grow;
}

// SVG path data for a part grown by `grow`: growing an octagon, a circle or a rounded box by a
// distance gives the same kind of shape, larger by that distance.
void AppendPath(std::string& out, const Part& part, float grow) {
    char buffer[160];
    const auto add = [&](const char* format, auto... values) {
        std::snprintf(buffer, sizeof buffer, format, values...);
        out += buffer;
    };
    const float cx = part.centre.x, cy = part.centre.y;
    switch (part.shape) {
        case Shape::Octagon: {
            const float a = part.size.x + grow, b = a * (std::sqrt(2.0f) - 1.0f);
            const vec2 corners[8] = {{a, -b}, {a, b},   {b, a},   {-b, a},
                                     {-a, b}, {-a, -b}, {-b, -a}, {b, -a}};
            for (int i = 0; i < 8; ++i)
                add("%s%.5g %.5g", i == 0 ? "M" : "L", cx + corners[i].x, cy + corners[i].y);
            out += 'Z';
            break;
        }
        case Shape::Circle: {
            const float r = part.size.x + grow;
            add("M%.5g %.5gA%.5g %.5g 0 1 1 %.5g %.5gA%.5g %.5g 0 1 1 %.5g %.5gZ", cx - r, cy, r, r,
                cx + r, cy, r, r, cx - r, cy);
            break;
        }
        case Shape::RoundedBox: {
            const float hx = part.size.x + grow, hy = part.size.y + grow, r = part.corner + grow;
            const float left = cx - hx, right = cx + hx, top = cy - hy, bottom = cy + hy;
            add("M%.5g %.5gH%.5gA%.5g %.5g 0 0 1 %.5g %.5gV%.5g", left + r, top, right - r, r, r,
                right, top + r, bottom - r);
            add("A%.5g %.5g 0 0 1 %.5g %.5gH%.5gA%.5g %.5g 0 0 1 %.5g %.5gV%.5g", r, r, right - r,
                bottom, left + r, r, r, left, bottom - r, top + r);
            add("A%.5g %.5g 0 0 1 %.5g %.5gZ", r, r, left + r, top);
            break;
        }
    }
}

std::string Hex(vec3 colour) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x",
                  static_cast<unsigned>(std::lround(colour.x * 255.0f)),
                  static_cast<unsigned>(std::lround(colour.y * 255.0f)),
                  static_cast<unsigned>(std::lround(colour.z * 255.0f)));
    return buffer;
}

}  // namespace

std::vector<uint8_t> DrawIcon(int size) {
    if (size < 1 || size > 4096) return {};
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
    const float pixel = 2.0f / static_cast<float>(size);  // icon units span -1..1
    // Strokes never get thinner than about a pixel, so small icons keep their rings.
    const float stroke = std::max(kStroke, pixel * 0.6f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const vec2 p{(static_cast<float>(x) + 0.5f) * pixel - 1.0f,
                         (static_cast<float>(y) + 0.5f) * pixel - 1.0f};
            // Back to front, premultiplied.
            vec3 colour{0.0f};
            float alpha = 0.0f;
            for (const Layer& layer : kLayers) {
                const float d = Distance(layer, p, stroke);
                const float a = std::clamp(0.5f - d / pixel, 0.0f, 1.0f) * layer.alpha;
                colour = layer.colour * a + colour * (1.0f - a);
                alpha = a + alpha * (1.0f - a);
            }
            const size_t i = (static_cast<size_t>(y) * size + x) * 4;
            const vec3 straight = alpha > 0.0f ? colour / alpha : vec3(0.0f);
            for (int c = 0; c < 3; ++c)
                out[i + c] =
                    static_cast<uint8_t>(std::lround(std::clamp(straight[c], 0.0f, 1.0f) * 255.0f));
            out[i + 3] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
        }
    return out;
}

std::string IconSvg() {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" "
        "viewBox=\"-1 -1 2 2\">\n";
    for (const Layer& layer : kLayers) {
        const float grow = layer.grow + layer.strokes * kStroke;
        std::string d;
        if (layer.ring) {
            // The band between the outline grown outwards and shrunk inwards.
            AppendPath(d, layer.parts[0], grow);
            AppendPath(d, layer.parts[0], -grow);
        } else {
            for (int i = 0; i < layer.count; ++i)
                AppendPath(d, layer.parts[i], grow);
        }
        char opacity[32];
        std::snprintf(opacity, sizeof opacity, "%.3g", layer.alpha);
        const std::string path = "<path fill=\"" + Hex(layer.colour) + "\"" +
                                 (layer.ring ? " fill-rule=\"evenodd\"" : "") + " d=\"" + d + "\"";
        // Every part runs clockwise, so where the parts of one layer overlap the non-zero rule
        // covers them once, as DrawIcon's union does.
        out += "  " + path +
               (layer.alpha < 1.0f ? " fill-opacity=\"" + std::string(opacity) + "\"" : "") +
               "/>\n";
    }
    out += "</svg>\n";
    return out;
}

}  // namespace paint
