// Runner: a tween's clock: delay, start value, eased progress and loops.
#include "platform/tween/Runner.h"

#include <algorithm>
#include <cmath>

namespace tween {

void Runner::Capture() {
    if (captured) return;
    from = tween.property_.Read();
    captured = true;
}

bool Runner::AdvanceAny(float& dt) {
    if (delayLeft > 0.0f) {
        if (dt < delayLeft) {
            delayLeft -= dt;
            return false;
        }
        dt -= delayLeft;
        delayLeft = 0.0f;
    }
    Capture();
    const Property& property = tween.property_;
    const float duration = tween.duration_;
    if (duration <= 0.0f) {
        // Every loop of a zero-length tween ends at once; the frame's time passes on untouched.
        property.Write(tween.to_);
        loopsDone = std::max(tween.loops_, 0);
        return true;
    }
    elapsed += dt;
    if (elapsed >= duration) {
        // Whole loops ended in this step (more than one only for a short tween in a long frame).
        const double ended = std::floor(static_cast<double>(elapsed) / duration);
        if (tween.loops_ > 0 && ended >= tween.loops_ - loopsDone) {
            const float used = static_cast<float>(tween.loops_ - loopsDone) * duration;
            dt = std::max(0.0f, elapsed - used);
            elapsed = duration;
            loopsDone = tween.loops_;
            property.Write(tween.to_);
            return true;
        }
        if (tween.loops_ > 0) loopsDone += static_cast<int>(ended);
        elapsed = std::clamp(static_cast<float>(elapsed - ended * duration), 0.0f, duration);
    }
    property.WriteEased(from, tween.to_, tween.ease_, elapsed / duration);
    return false;
}

void Runner::Finish() {
    Capture();
    delayLeft = 0.0f;
    elapsed = tween.duration_;
    loopsDone = std::max(tween.loops_, 0);
    tween.property_.Write(tween.to_);
}

void Runner::Rewind() {
    delayLeft = tween.delay_;
    elapsed = 0.0f;
    loopsDone = 0;
}

float Runner::Length() const {
    return tween.delay_ + tween.duration_ * static_cast<float>(std::max(tween.loops_, 1));
}

}  // namespace tween
