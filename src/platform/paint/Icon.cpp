// Icon: layers of octagons and the rider, composited back to front.
#include "platform/paint/Icon.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace paint {

namespace {

using glm::vec2;
using glm::vec3;

// A regular octagon with flat top, bottom and sides, `apothem` from its centre to each side.
float Octagon(vec2 p, float apothem) {
    const vec2 a = glm::abs(p);
    return std::max({a.x, a.y, (a.x + a.y) * 0.70710678f}) - apothem;
}

float RoundedBox(vec2 p, vec2 centre, vec2 half, float corner) {
    const vec2 q = glm::abs(p - centre) - half + corner;
    return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - corner;
}

struct Layer {
    float distance;  // in icon units; negative inside
    vec3 colour;
    float alpha;
};

}  // namespace

std::vector<uint8_t> DrawIcon(int size) {
    if (size < 1 || size > 4096) return {};
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
    const float pixel = 2.0f / static_cast<float>(size);  // icon units span -1..1
    // Strokes never get thinner than about a pixel, so small icons keep their rings.
    const float stroke = std::max(0.035f, pixel * 0.6f);
    const vec3 night{0.09f, 0.14f, 0.26f}, ring{0.47f, 0.72f, 0.97f}, depth{0.02f, 0.04f, 0.09f};
    const vec3 body{0.30f, 0.49f, 0.84f}, head{0.95f, 0.77f, 0.56f}, outline{0.02f, 0.03f, 0.06f};
    const float rings[] = {0.80f, 0.61f, 0.45f, 0.33f};
    const float ringAlpha[] = {1.0f, 0.8f, 0.62f, 0.46f};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const vec2 p{(static_cast<float>(x) + 0.5f) * pixel - 1.0f,
                         (static_cast<float>(y) + 0.5f) * pixel - 1.0f};  // y down
            const float rider = std::min(RoundedBox(p, {0.0f, 0.53f}, {0.14f, 0.15f}, 0.05f),
                                         glm::length(p - vec2{0.0f, 0.27f}) - 0.13f);
            Layer layers[9] = {
                {Octagon(p, 0.96f), night, 1.0f},
                {std::abs(Octagon(p, rings[0])) - stroke, ring, ringAlpha[0]},
                {std::abs(Octagon(p, rings[1])) - stroke, ring, ringAlpha[1]},
                {std::abs(Octagon(p, rings[2])) - stroke, ring, ringAlpha[2]},
                {std::abs(Octagon(p, rings[3])) - stroke, ring, ringAlpha[3]},
                {Octagon(p, rings[3] - stroke), depth, 1.0f},
                {rider - 0.045f, outline, 0.9f},
                {RoundedBox(p, {0.0f, 0.53f}, {0.14f, 0.15f}, 0.05f), body, 1.0f},
                {glm::length(p - vec2{0.0f, 0.27f}) - 0.13f, head, 1.0f},
            };
            // Back to front, premultiplied.
            vec3 colour{0.0f};
            float alpha = 0.0f;
            for (const Layer& l : layers) {
                const float a = std::clamp(0.5f - l.distance / pixel, 0.0f, 1.0f) * l.alpha;
                colour = l.colour * a + colour * (1.0f - a);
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

}  // namespace paint
