// Ease: the shape of a tween's progress over its duration.
//
// The usual curves: In starts slowly, Out ends slowly, InOut does both. Back overshoots: InBack
// dips below 0 before it leaves, OutBack passes 1 before it settles (by about 10 %).
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace tween {

enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,  // what every tween uses unless told otherwise
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
};

namespace ease_detail {
constexpr float pi = std::numbers::pi_v<float>;
// The Back curves' overshoot constant: about 10 % past the end for OutBack.
constexpr float back = 1.70158f;
constexpr float back1 = back + 1.0f;
}  // namespace ease_detail

// Eased progress at linear progress t, which is clamped to [0, 1]. Every ease gives exactly 0 at
// 0 and exactly 1 at 1. Inline: every playing tween asks it every frame.
inline float Evaluate(Ease ease, float t) {
    using namespace ease_detail;
    // The ends are exact whatever rounding does to the curves in float.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float u = 1.0f - t;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - u * u;
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * u * u;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
        case Ease::InSine:
            return 1.0f - std::cos(t * pi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * pi / 2.0f);
        case Ease::InOutSine:
            return (1.0f - std::cos(t * pi)) / 2.0f;
        case Ease::InBack:
            return back1 * t * t * t - back * t * t;
        case Ease::OutBack:
            return 1.0f - back1 * u * u * u + back * u * u;
    }
    return t;
}

}  // namespace tween
