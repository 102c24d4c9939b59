// EventManager: screen fades, the level-up text and notices, and the speed rule.
#include "flow/EventManager.h"

#include <cmath>
#include <string>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/ParticleEffect.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Group.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"
#include "tunnel/TunnelManager.h"

ui::Text* EventManager::levelUpInfoText = nullptr;
ui::Text* EventManager::levelText = nullptr;
ui::Text* EventManager::speedText = nullptr;
bool EventManager::TunnelFlexStop = false;
bool EventManager::flashIsActive = false;
bool EventManager::lastPlayBestScore = false;

void EventManager::ResetClassState() {
    levelUpInfoText = levelText = speedText = nullptr;
    TunnelFlexStop = false;
    flashIsActive = false;
    lastPlayBestScore = false;
}

namespace {
constexpr int kCrazyModeLevel = 29;
}  // namespace

// A fade given nothing to fade (a screen or text missing from the scene) says so and ends,
// rather than taking the game down.
bool EventManager::Missing(const void* target, const char* routine, const char* what) const {
    if (target) return false;
    logging::Error(std::string("EventManager.") + routine + " on '" + object().name + "': no " +
                   what + " given; nothing to fade");
    return true;
}

void EventManager::Awake() {
    scene::Scene& scene = object().scene();
    crazyModeAvailableNotification = scene.FindBehaviour<ui::Group>("CrazyModeEnableNotification");
    newCharacterAlertNotification =
        scene.FindBehaviour<ui::Group>("NewCharacterEnableNotification");
    levelUpInfoText = scene.FindBehaviour<ui::Text>("LevelUpInfoText");
    levelText = scene.FindBehaviour<ui::Text>("LevelText");
    speedText = scene.FindBehaviour<ui::Text>("SpeedText");
}

void EventManager::OnDestroy() {
    // The texts belong to this scene; a later scene finds its own.
    levelUpInfoText = levelText = speedText = nullptr;
}

int EventManager::ForwardSpeed(int level) {
    return level < 33 ? level / 3 + 15 : 25;
}

int EventManager::TurningRate(int forwardSpeed, int bonus) {
    return forwardSpeed / 3 + bonus + 10;
}

int EventManager::RoundHalfEven(float value) {
    return static_cast<int>(std::nearbyint(static_cast<double>(value)));
}

routine::Routine EventManager::FadeIn(ui::Group* group, float delay) {
    if (Missing(group, "FadeIn", "UI group")) co_return;
    if (delay != 0.0f) co_await routine::Seconds{delay};
    const float d = fadeSpeed;
    while (group->alpha < 1.0f) {
        group->alpha += engine().clock.deltaTime() / d;
        co_await routine::NextFrame{};
    }
    group->interactable = true;
    group->blocksRaycasts = true;
    group->alpha = 1.0f;
}

routine::Routine EventManager::FadeOut(ui::Group* group, float delay) {
    if (Missing(group, "FadeOut", "UI group")) co_return;
    group->interactable = false;
    group->blocksRaycasts = false;
    if (delay != 0.0f) co_await routine::Seconds{delay};
    const float d = fadeSpeed;
    while (group->alpha > 0.0f) {
        group->alpha -= engine().clock.deltaTime() / d;
        co_await routine::NextFrame{};
    }
    group->alpha = 0.0f;
}

routine::Routine EventManager::FadeTextToFullAlpha(float t, ui::Graphic* i) {
    if (Missing(i, "FadeTextToFullAlpha", "UI graphic")) co_return;
    i->color.w = 0.0f;
    while (i->color.w < 1.0f) {
        i->color.w += engine().clock.deltaTime() / t;
        co_await routine::NextFrame{};
    }
}

routine::Routine EventManager::FadeTextToZeroAlpha(float t, ui::Graphic* i) {
    if (Missing(i, "FadeTextToZeroAlpha", "UI graphic")) co_return;
    i->color.w = 1.0f;
    while (i->color.w > 0.0f) {
        i->color.w -= engine().clock.deltaTime() / t;
        co_await routine::NextFrame{};
    }
}

routine::Routine EventManager::FadeImageToFullAlpha(float t, ui::Graphic* i) {
    if (Missing(i, "FadeImageToFullAlpha", "UI graphic")) co_return;
    co_await FadeTextToFullAlpha(t, i);
}

routine::Routine EventManager::LevelUpText() {
    if (levelUpParticleEffect) levelUpParticleEffect->Play();
    const int level = TunnelManager::currentLevel;
    const int s = ForwardSpeed(level);
    if (playerController) {
        playerController->speed = static_cast<float>(s);
        playerController->rotationSpeed = static_cast<float>(TurningRate(s, 0));
    }
    if (levelText) levelText->text = std::to_string(level + 1);
    if (speedText) speedText->text = std::to_string(s);
    if (levelUpInfoText) levelUpInfoText->text = "LEVEL " + std::to_string(level + 1);

    const bool firstTimeAtCrazyLevel =
        level == kCrazyModeLevel && engine().settings->GetInt("Level", 0) == kCrazyModeLevel;
    if (!firstTimeAtCrazyLevel) {
        if (levelUpInfoText) {
            co_await FadeTextToFullAlpha(2.0f, levelUpInfoText);
            co_await FadeTextToZeroAlpha(2.0f, levelUpInfoText);
        }
    } else if (crazyModeAvailableNotification) {
        co_await FadeIn(crazyModeAvailableNotification, 0.5f);
        co_await FadeOut(crazyModeAvailableNotification, 2.5f);
    }
}

routine::Routine EventManager::NewCharacterEnabledNotification() {
    if (!newCharacterAlertNotification) co_return;
    co_await FadeIn(newCharacterAlertNotification, 0.5f);
    co_await FadeOut(newCharacterAlertNotification, 2.5f);
}
