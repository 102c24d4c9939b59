// Ease: the shape of a tween's progress over its duration.
//
// The usual curves: In starts slowly, Out ends slowly, InOut does both. Back overshoots: InBack
// dips below 0 before it leaves, OutBack passes 1 before it settles (by about 10 %).
#pragma once

#include <cstdint>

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

// Eased progress at linear progress t, which is clamped to [0, 1]. Every ease gives exactly 0 at
// 0 and exactly 1 at 1.
float Evaluate(Ease ease, float t);

}  // namespace tween
