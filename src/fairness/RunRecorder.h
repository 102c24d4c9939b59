// RunRecorder: plays a level of the real game scene with nobody steering and writes down, every
// physics step, where each switched-on threat is and how big it is.
//
// RecordRun builds the game scene headless (content::BuildGameScene) with the level and the mode
// stored, starts a run as the play control does, keeps the level from rising, and takes the hit
// box out of the world: the threats then meet nothing, so they stay switched on and move exactly
// as the tunnel builder and their motions make them. The path search later tries every way of
// steering through what was written down. The roll it allows is the slowest a run can have at
// that level (no rider's bonus).
//
// The recorder is a behaviour whose physics step runs in the same phase as the player's, before
// the physics world meets the volumes: what it reads is what the hit box would have met.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/LevelFile.h"
#include "fairness/PathSearch.h"
#include "fairness/Recording.h"
#include "platform/scene/Behaviour.h"

class Threat;
class PlayerController;

namespace fairness {

struct RunSetup {
    int level = 0;  // 0-based, as the game counts
    bool crazy = false;
    uint64_t seed = 1;
    // Segments the player passes after the first pool (which carries no threats): each one was
    // drawn by the tunnel builder during the run.
    int segments = 1000;
};

Recording RecordRun(const content::LevelFile& levels, const RunSetup& setup);

// The same run with the hit box in place and the presses played through the keys, as a player
// would steer it; it stops at the first hit.
struct Replay {
    int hits = 0;
    int segmentsPassed = 0;
    std::string problem;
};
Replay ReplayPresses(const content::LevelFile& levels, const RunSetup& setup,
                     const std::vector<Press>& presses);

class RunRecorder : public scene::Behaviour {
  public:
    Recording* recording = nullptr;
    PlayerController* player = nullptr;
    // Only what lies this close along the axis is kept per step; sightings watch every threat.
    float window = 3.0f;

    void FixedUpdate() override;
    // Sightings still open when the run ends reached nobody; they are dropped.
    void Finish() { open_.clear(); }

  private:
    struct Open {
        int step;
        bool reached = false;
    };
    int IndexOf(const Threat* t);
    void Note(const Threat& t, int index, float z);

    std::unordered_map<const Threat*, int> index_;
    std::unordered_map<int, Open> open_;   // by threat index: switched on, not yet level with us
    std::unordered_map<int, int> seenAt_;  // by threat index: the step it was last there
};

}  // namespace fairness
