// ThreatNearDetection: the near-miss sound.
#include "player/ThreatNearDetection.h"

#include "audio/AudioManager.h"
#include "flow/EventManager.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"
#include "player/PlayerController.h"

// Start looks up the player controller once and OnTriggerEnter relies on it, so without one every
// entry is ignored; an entry that passes the layer, run and freeze checks only raises the
// class-wide AudioManager::moved.
void ThreatNearDetection::Start() {
    playerController = object().scene().FindObjectOfType<PlayerController>();
}

void ThreatNearDetection::OnTriggerEnter(physics::Collider& other) {
    // The layer number picks one bit of the mask: layer 3 passes only if threatLayer contains 8,
    // and a mask of 0 lets nothing through.
    if ((threatLayer & (1u << other.object().layer())) == 0) return;
    if (!playerController || !playerController->acceptInput) return;
    if (EventManager::TunnelFlexStop) return;
    AudioManager::moved = true;
}

void ThreatNearDetection::ReferencesOf(scene::References& refs) {
    refs(playerController);
}
