// Clock: advances frame time, the game clock and the fixed-step accumulator once a frame.
#include "platform/clock/Clock.h"

#include <algorithm>
#include <cmath>

namespace clocks {

void Clock::BeginFrame(double realSeconds) {
    unscaledDeltaTime_ = std::clamp(realSeconds, 0.0, maxDeltaTime);
    deltaTime_ = unscaledDeltaTime_ * std::max(0.0f, timeScale);
    time_ += deltaTime_;
    unscaledTime_ += unscaledDeltaTime_;
    ++frameCount_;

    accumulator_ += deltaTime_;
    // A tiny epsilon keeps 0.02 s worth of accumulated 1/60 s frames from missing a step to
    // rounding.
    const double steps = std::floor((accumulator_ + 1e-9) / fixedDeltaTime);
    steps_ = static_cast<int>(std::min<double>(steps, maxStepsPerFrame));
    if (steps > maxStepsPerFrame)
        accumulator_ = 0.0;
    else
        accumulator_ = std::max(0.0, accumulator_ - steps_ * static_cast<double>(fixedDeltaTime));
}

}  // namespace clocks
