// LivenessGuard: tells when the game is stuck: one screen, unchanged, that nothing can change.
//
// A stall: what the screens show (Screens::fingerprint) has stayed the same for `limit` seconds,
// and no control on them is left that could change it. A run in play counts as changing (the
// player is moving), and so does any fade, countdown or score, which changes the fingerprint.
// A control counts as a way out until it has been pressed during the unchanged stretch without
// changing anything: presses are seen from the frame's input (NotePresses), so a test that only
// watches gives every visible control the benefit of the doubt, while a player who presses
// everything and gets nowhere is stuck. Each stall is counted once, until the screen changes.
// The clock is the unscaled one: game time stands still while the time scale is 0 (the pause
// screen), and a pause that can never be left must still show as a stall.
// Watch reads the screens only when no run is in play, and then every sampleFrames frames; a
// steady run costs one check of the player's flags and allocates nothing.
// As an input source it wraps another (a script, a replay, the autopilot, or none): each frame it
// watches what the last frame left (a stall found is logged as a warning), lets the watched source
// pump, and notes the presses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "autopilot/Screens.h"
#include "platform/input/Input.h"

namespace platform {
class Engine;
}
class PlayerController;

namespace autopilot {

class LivenessGuard : public input::Source {
  public:
    static constexpr double defaultLimit = 30.0;  // seconds, unscaled
    static constexpr int sampleFrames = 6;

    explicit LivenessGuard(const platform::Engine& engine, double limit = defaultLimit);

    input::Source* watched = nullptr;  // not owned
    void Pump(input::Input& input, double unscaledTime) override;

    // Looks at what the last frame left on screen; once a frame. True on the frame a stall is
    // found.
    bool Watch();
    // Notes the controls that the frame's presses (the mouse button going down, touches
    // beginning) reach.
    void NotePresses(const input::Input& input);

    int stalls() const { return stalls_; }
    // The last stall: when, what was on screen, what could be pressed and was, in vain.
    const std::string& lastStall() const { return lastStall_; }

  private:
    bool RunInPlay();
    void Restart(uint64_t fingerprint, double now);
    std::string Describe(double now) const;

    const platform::Engine& engine_;
    const double limit_;
    Screens screens_;
    PlayerController* player_ = nullptr;
    bool lookedForPlayer_ = false;
    int64_t lastRead_ = -sampleFrames;
    uint64_t fingerprint_ = 0;
    bool fresh_ = true;  // no stretch yet, or a run was in play since the last read
    double since_ = 0.0;
    bool reported_ = false;
    std::vector<uint64_t> pressedInVain_;  // button serials, during this unchanged stretch
    int stalls_ = 0;
    std::string lastStall_;
};

}  // namespace autopilot
