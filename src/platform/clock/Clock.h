// Clock: frame time, the fixed physics step, the time scale and the game clock.
//
// The engine's Frame() calls BeginFrame once at its start with the real (or, headless, the fixed
// 1/60 s) time since the last frame. Everything else only reads the clock.
//   unscaledDeltaTime  real frame time, capped at maxDeltaTime (0.1 s)
//   deltaTime          unscaledDeltaTime * timeScale; this is what "frame time" means to the game
//   time               the game clock: the sum of deltaTime
//   fixedDeltaTime     0.02 s; physicsSteps() of them run this frame, at most maxStepsPerFrame,
//                      drawn from an accumulator of game time (none while timeScale is 0)
// (The namespace is `clocks`: `clock` is taken by the C library's clock().)
// When the cap on steps is hit the backlog is dropped rather than carried, so a slow frame never
// turns into a spiral of ever longer frames.
#pragma once

#include <cstdint>

namespace clocks {

class Clock {
  public:
    static constexpr double maxDeltaTime = 0.1;
    static constexpr float fixedDeltaTime = 0.02f;
    static constexpr int maxStepsPerFrame = 5;

    float timeScale = 1.0f;  // 0 stops physics steps, game-time waits and game-time tweens

    void BeginFrame(double realSeconds);

    float deltaTime() const { return static_cast<float>(deltaTime_); }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDeltaTime_); }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    // Game time at the current physics step (advances by fixedDeltaTime per step).
    double fixedTime() const { return fixedTime_; }
    int64_t frameCount() const { return frameCount_; }
    int physicsSteps() const { return steps_; }
    // Called by the engine before each physics step.
    void AdvanceFixedStep() { fixedTime_ += fixedDeltaTime; }

  private:
    double deltaTime_ = 0.0;
    double unscaledDeltaTime_ = 0.0;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    double fixedTime_ = 0.0;
    double accumulator_ = 0.0;
    int64_t frameCount_ = 0;
    int steps_ = 0;
};

}  // namespace clocks
