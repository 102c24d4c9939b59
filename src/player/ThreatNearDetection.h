// ThreatNearDetection: the player's near-miss volume: a threat passing close plays the movement
// sound, while a run is on and the world is not frozen. Nothing else happens.
#pragma once

#include <cstdint>

#include "platform/scene/Behaviour.h"

class PlayerController;

class ThreatNearDetection : public scene::Behaviour {
  public:
    PlayerController* playerController = nullptr;
    uint32_t threatLayer = 0;

    void Start() override;
    void OnTriggerEnter(physics::Collider& other) override;
    void ReferencesOf(scene::References& refs) override;
};
