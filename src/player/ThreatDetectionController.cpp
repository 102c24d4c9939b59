// ThreatDetectionController: what a hit does, in order.
#include "player/ThreatDetectionController.h"

#include "audio/AudioManager.h"
#include "flow/Character.h"
#include "flow/CharacterManager.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/outside/Analytics.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleEffect.h"
#include "player/CameraShake.h"
#include "player/PlayerController.h"
#include "tunnel/TunnelManager.h"

int ThreatDetectionController::hitCount = 0;

void ThreatDetectionController::Start() {
    playerController = object().scene().FindObjectOfType<PlayerController>();
    eventManager = object().scene().FindObjectOfType<EventManager>();
}

void ThreatDetectionController::OnTriggerEnter(physics::Collider& other) {
    scene::SceneObject& threat = other.object();
    if ((threatLayer & (1u << threat.layer())) == 0) return;
    threat.SetActive(false);
    if (!playerController || !playerController->acceptInput) return;
    // A run is struck once. Nothing hits a halted world (paused, or frozen by the hit itself: a
    // threat still moving through the standing player would replay the whole hit, its event, its
    // advert and its game-over menu), and a struck run stays struck until a continue or a restart
    // starts it again (every run start raises gameNumber).
    if (EventManager::TunnelFlexStop || engine().clock.timeScale == 0.0f) return;
    if (eventManager && eventManager->gameNumber == struckRun_) return;
    if (eventManager) struckRun_ = eventManager->gameNumber;
    ++hitCount;

    if (Character* c = CharacterManager::activeCharacter) {
        c->DieAnim();
    } else {
        if (eventManager && eventManager->impactParticleEffect)
            eventManager->impactParticleEffect->Play();
        AudioManager::failed = true;
    }
    if (outside::Analytics* analytics = engine().analytics.get())
        analytics->LogEvent("hit_obstacle", "level_number_hit",
                            std::to_string(TunnelManager::currentLevel + 1));
    if (playerController->mainCameraShake) playerController->mainCameraShake->shake = true;
    EventManager::TunnelFlexStop = true;
    if (!eventManager) return;
    if (eventManager->gameNumber % 3 != 0)
        eventManager->GameOverMenu();
    else
        eventManager->ShowInterstitial();
}

void ThreatDetectionController::ReferencesOf(scene::References& refs) {
    refs(playerController);
    refs(eventManager);
}
