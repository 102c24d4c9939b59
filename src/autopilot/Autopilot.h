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
// How well it steers is its Skill: the perfect pilot (the default) sees every threat as it is
// and foresees where each swing turns; a person sees only a few segments ahead, each threat as
// it was a reaction time ago (none that came into view since), supposes a swing goes straight
// on as it was seen moving (as far as its bound), and presses a little late at random.
// Deterministic: the same scene and seed give the same presses. The person's lateness is drawn
// from a random source of its own, seeded from the engine's, so the game's own draws (the
// tunnel's threats) are the same whoever plays; the perfect pilot draws nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "autopilot/Screens.h"
#include "platform/clock/Random.h"
#include "platform/input/Input.h"
#include "tunnel/ThreatTypes.h"

namespace platform {
class Engine;
}
class PlayerController;
class Threat;
class TunnelManager;
class TunnelSegment;

namespace autopilot {

// How the autopilot steers: what it sees of the tunnel and how it presses.
struct Skill {
    std::string_view name = "perfect";
    // Seconds: a threat is seen as it was this long ago, and only once it has been in view that
    // long.
    float reaction = 0.0f;
    int lookAhead = 0;  // segments ahead in view; 0: the whole tunnel
    // Where a swing turns at its bound; else it goes straight on as seen, up to the bound.
    bool foreseesSwings = true;
    float lateness = 0.0f;  // seconds: the first press of a move comes up to this late

    static const Skill perfect;
    static const Skill person;
    // The profile of that name, or nullptr.
    static const Skill* Named(std::string_view name);
    static constexpr std::string_view names = "perfect|person";  // for messages and help
};

class Autopilot : public input::Source {
  public:
    static constexpr int lanes = 8;
    static constexpr double patience = 5.0;  // seconds, unscaled

    explicit Autopilot(platform::Engine& engine, const Skill& skill = Skill::perfect);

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
    // A threat as it was seen: where (its world z, its slot's angle and where it stood in the
    // slot), how it moved and its size.
    struct Sighting {
        float z, slot, x, y;
        float moveSpeed, minValue, maxValue;
        float sizeX, sizeY, sizeZ;
        ThreatTypes type;
    };
    // What one frame saw: its game time and its sightings in the history.
    struct Glimpse {
        double time = 0.0;
        int count = 0;
    };

    void Steer(input::Input& input);
    void ReadThreats(float z);
    void See(const Threat& threat, float z, float speed, Sighting* into, int& count) const;
    void AddHazard(const Sighting& seen, float age, float z, float speed);
    // The move to make now: best as decided, or a late first press of a move.
    int Late(int best);
    // When the player, now at roll `body` and wanting `wanted`, first touches a hazard if it
    // steers delta lanes on; 1e9 when not within the horizon.
    float FirstHit(float body, float wanted, int delta) const;
    void StepTowards(input::Input& input, int delta);
    void HoldKey(input::Input& input, std::string_view key);
    // The first key the player has bound to an action ("left", "right"), as a finger presses it.
    static std::string BoundKey(const input::Input& input, std::string_view action);
    glm::vec2 SteeringPoint(const input::Input& input, bool right) const;

    platform::Engine& engine_;
    Skill skill_;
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
    // The last frames' sightings, kMaxHazards a frame, a ring of glimpses back over the
    // reaction time; emptied whenever a run is not in play.
    std::vector<Sighting> sightings_;
    std::vector<Glimpse> glimpses_;
    int newestGlimpse_ = 0;
    int glimpseCount_ = 0;
    // Lateness: the move waiting to be pressed and when; whether a move is under way.
    clocks::Random lateRandom_;
    int lateDelta_ = 0;
    double lateAt_ = -1.0;
    bool moving_ = false;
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
