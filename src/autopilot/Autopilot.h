// Autopilot: plays the game through the input layer only, as a player would.
//
// It is an input source: once a frame (phase 1) it looks at what is on screen and in the tunnel
// and presses keys or clicks controls, never calling the game directly. On the main menu it
// presses Play; on the game-over menu it continues once a run when a rewarded advert can be
// watched, else it restarts; an advert card it closes as soon as its close control takes a press;
// during a run it reads the threats of the segments ahead and steps (45 degrees a key release)
// towards the nearest free lane. Deterministic: the same scene and seed give the same presses.
#pragma once

#include <cstdint>
#include <string>

#include "platform/input/Input.h"

namespace platform {
class Engine;
}

namespace autopilot {

class Autopilot : public input::Source {
  public:
    explicit Autopilot(platform::Engine& engine) : engine_(engine) {}

    void Pump(input::Input& input, double unscaledTime) override;

    int clicks() const { return clicks_; }
    int steps() const { return steps_; }

  private:
    bool Click(input::Input& input, const std::string& name);
    void Steer(input::Input& input);
    // Lanes are 45-degree steps of the roll, counted from the bottom towards the right.
    int LaneOf(float x, float y) const;

    platform::Engine& engine_;
    bool releaseMouse_ = false;
    std::string releaseKey_;
    int cooldown_ = 0;
    int continuedRun_ = -1;  // the game number of the last run we continued
    int clicks_ = 0;
    int steps_ = 0;
};

}  // namespace autopilot
