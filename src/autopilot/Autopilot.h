// Autopilot: plays the game through the input layer only, as a player would.
//
// It is an input source: once a frame (phase 1) it looks at what the last frame left on screen
// (Screens) and in the tunnel, and presses keys, the mouse or touches (with --mobile), never
// calling the game. On the screens it presses what a player would: it closes an advert card as
// soon as the close shows and the rating sheet ("Not now"), resumes a paused run, on the game-over
// menu continues every other time (when no advert comes of it, it restarts), plays from the main
// menu and goes back from the other menus. It presses only controls a press reaches (never one
// covered or hidden), and a press that changed nothing is not repeated until the screen changes;
// a screen that stays the same for `patience` seconds gets its other controls tried in turn, as
// a player pokes about.
// During a run in play it steers: it reads the threats of the segments ahead (the tunnel's own
// list of active segments) and steps to the nearest free lane, a 45-degree step a key release
// (or a tap, or holding the key while steering is free). A card or sheet over the run is closed
// first; it glances at the screens four times a second for one.
// It finds the player once and holds it; a steady frame of a run allocates nothing.
// Deterministic: the same scene and seed give the same presses, and it draws no random numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "autopilot/Screens.h"
#include "platform/input/Input.h"

namespace platform {
class Engine;
}
class PlayerController;
class Threat;
class TunnelManager;
class TunnelSegment;

namespace autopilot {

class Autopilot : public input::Source {
  public:
    static constexpr int lanes = 8;
    static constexpr double patience = 5.0;  // seconds, unscaled

    explicit Autopilot(platform::Engine& engine);

    void Pump(input::Input& input, double unscaledTime) override;

    int clicks() const { return clicks_; }
    int steps() const { return steps_; }
    // The name of the control pressed last, "" before the first.
    const std::string& lastPressed() const { return lastPressed_; }

  private:
    bool RunInPlay() const;
    void LetGo(input::Input& input);
    void Look(input::Input& input, bool inPlay);
    const Control* Choose(bool inPlay, bool bored) const;
    bool Tried(const Control& control) const;
    void Press(input::Input& input, const Control& control);

    // A threat ahead as the steering sees it: where it is around the tunnel while it passes (the
    // half angle as a unit vector), how close a roll must come to touch it (the cosine of half
    // that angle), and when, in seconds from now, it is level with the player's hit detector.
    struct Hazard {
        float c, s, reach;
        float enter, exit;
    };
    static constexpr int kMaxHazards = 192;

    void Steer(input::Input& input);
    void ReadThreats(float z);
    void AddHazard(const Threat& threat, float z, float speed);
    // When the player, now at roll `body` and wanting `wanted`, first touches a hazard if it
    // steers delta lanes on; 1e9 when not within the horizon.
    float FirstHit(float body, float wanted, int delta) const;
    void StepTowards(input::Input& input, int delta);
    void HoldKey(input::Input& input, std::string_view key);
    // The first key the player has bound to an action ("left", "right"), as a finger presses it.
    static std::string BoundKey(const input::Input& input, std::string_view action);
    glm::vec2 SteeringPoint(const input::Input& input, bool right) const;

    platform::Engine& engine_;
    Screens screens_;
    PlayerController* player_ = nullptr;
    const TunnelManager* tunnel_ = nullptr;  // its object holds the segments
    std::vector<const TunnelSegment*> segments_;
    uint64_t segmentsVersion_ = 0;
    bool lookedForPlayer_ = false;

    int64_t frame_ = 0;
    int settle_ = 0;  // frames to let the screens react after a press
    bool mouseDown_ = false;
    bool tapDown_ = false;
    glm::vec2 tapAt_{0.0f};
    // Steering: the key held (free steering; a fixed step is a press and a release in one
    // frame); with touches, the steering finger, lifted next frame (fixed) or held.
    std::string_view heldKey_;
    std::string heldName_;  // the key pressed for it
    bool steerTap_ = false;
    int64_t lastStep_ = -2;  // the frame of the last fixed step: one every other frame
    bool CanStep() const { return frame_ - lastStep_ >= 2; }
    bool steerHeld_ = false;
    int target_ = 0;  // the lane steered for, on the wanted roll's unwrapped scale
    Hazard hazards_[kMaxHazards];
    int hazardCount_ = 0;
    glm::vec2 steerAt_{0.0f};

    uint64_t seen_ = 0;            // the fingerprint of the screens last looked at
    double seenSince_ = 0.0;       // unscaled time it was first seen
    std::vector<uint64_t> tried_;  // buttons pressed since the screens last changed
    bool continuedLast_ = false;
    std::string lastPressed_;

    int clicks_ = 0;
    int steps_ = 0;
};

}  // namespace autopilot
