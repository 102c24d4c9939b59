// ThreatDetectionController: the player's hit detector: a threat entering it ends the run.
//
// On a threat (an object whose layer is in threatLayer) entering: the threat is switched off; if
// a run is on (the player's acceptInput), the active character dies or the impact plays with the
// failure sound, the hit is logged ("hit_obstacle" with the level), the camera shakes, the world
// freezes (TunnelFlexStop), and the flow controller opens the game-over menu at once, or through
// the interstitial path on every third run (gameNumber a multiple of 3). Outside a run a touching
// threat just vanishes, and so does one that reaches a halted world (paused, or already struck):
// a run is struck once, until a continue or a restart starts it again.
#pragma once

#include <cstdint>

#include "platform/scene/Behaviour.h"

class PlayerController;
class EventManager;

class ThreatDetectionController : public scene::Behaviour {
  public:
    PlayerController* playerController = nullptr;
    EventManager* eventManager = nullptr;
    uint32_t threatLayer = 0;  // bit n set: layer n counts as a threat

    void Start() override;
    void OnTriggerEnter(physics::Collider& other) override;
    void ReferencesOf(scene::References& refs) override;

    // Hits that ended a run since the scene was built (for --stats and tests).
    static int hitCount;
    static void ResetClassState() { hitCount = 0; }

  private:
    int struckRun_ = 0;  // the flow's gameNumber of the run struck last; runs start from 2
};
