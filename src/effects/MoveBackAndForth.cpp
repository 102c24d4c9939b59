// MoveBackAndForth: the cosine swing and its repeating change of speed.
#include "effects/MoveBackAndForth.h"

#include "effects/MotionComfort.h"

#include <cmath>
#include <numbers>

#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"

void MoveBackAndForth::Start() {
    initPos = transform().localPosition;
    StartRoutine(RepeatChanges());
    totalSpeed = engine().random.Range(-randomSpeed, randomSpeed) * speed;
}

// The repeating call: no delay, which in the routine phase means the next frame, then every
// kChangeEvery seconds of game time.
routine::Routine MoveBackAndForth::RepeatChanges() {
    co_await routine::Seconds{0.0f};
    for (;;) {
        ChangeRandomValues();
        co_await routine::Seconds{kChangeEvery};
    }
}

void MoveBackAndForth::ChangeRandomValues() {
    totalSpeed = engine().random.Range(0.0f, randomSpeed) + speed;
}

void MoveBackAndForth::Update() {
    // Bounded to one turn, which cos cannot tell apart, so hours of swinging keep their precision.
    constexpr float turn = 2.0f * std::numbers::pi_v<float>;
    t = std::fmod(t + engine().clock.deltaTime() * totalSpeed, turn);
    transform().localPosition = initPos + direction * std::cos(t) * MotionComfort::Sway();
}
