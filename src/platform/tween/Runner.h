// Runner: one tween in play: its description, the value it started from and how far it has got.
//
// Manager bookkeeping (Manager.cpp, SequenceRef.cpp); the game never sees one.
// A runner's clock is the time handed to Advance. The start value is read once, the first time
// the runner gets past its delay; every later loop, and every later pass of a sequence (Rewind),
// starts again from that same value, so each repeat plays exactly like the first.
#pragma once

#include <glm/vec4.hpp>

#include "platform/tween/Tween.h"

namespace tween {

struct Runner {
    Runner() = default;
    explicit Runner(Tween t) : tween(std::move(t)), delayLeft(tween.delay_) {}

    // Moves on by dt seconds and writes the property. Returns true once the last loop has
    // ended, with dt cut down to the time left over after the end.
    bool Advance(float& dt) { return !GoOn(dt) && AdvanceAny(dt); }
    // The common frame alone: past its delay, started, and still inside its current loop after
    // dt, it moves on and writes the property. Returns false, having done nothing, otherwise.
    bool GoOn(float dt) {
        const float duration = tween.duration_;
        if (delayLeft > 0.0f || !captured || !(duration > 0.0f) || !(elapsed + dt < duration))
            return false;
        elapsed += dt;
        tween.property_.WriteEased(from, tween.to_, tween.ease_, elapsed / duration);
        return true;
    }
    // Jumps to the end value (reading the start value first if it never started).
    void Finish();
    // Back to before its delay, keeping the start value it read.
    void Rewind();
    // The time from first advance to the end: its delay and every loop (never for ever here).
    float Length() const;

    Tween tween;
    glm::vec4 from{0.0f};
    float delayLeft = 0.0f;
    float elapsed = 0.0f;  // within the current loop
    int loopsDone = 0;
    bool captured = false;

  private:
    bool AdvanceAny(float& dt);
    void Capture();
};

}  // namespace tween
