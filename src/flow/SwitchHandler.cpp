// SwitchHandler: the main menu's two-position switch between normal and crazy mode.
#include "flow/SwitchHandler.h"

#include "audio/AudioManager.h"
#include "effects/AnimateTunnelManager.h"
#include "flow/UIColorAnimation.h"
#include "platform/Engine.h"
#include "platform/outside/Analytics.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"
#include "tunnel/TunnelManager.h"

namespace {
// Flips the stored "CrazyMode" setting and brings the menu into line with it. A press reads the
// knob's position, mirrors it to get the new mode, then passes that mode to the titles, glow
// loops, background, tunnels and icon. Showing the menu works the other way: the stored mode
// decides where the knob sits, with no tweens. Both paths refill uiColorAnims before ShowMode
// walks it, and share the static switchContinue flag only through the press path, where a timed
// routine clears it.
constexpr float kSlideSeconds = 0.2f;
const glm::vec4 kCrazyBackground{97.0f / 255, 40.0f / 255, 94.0f / 255, 1.0f};
const glm::vec4 kNormalBackground{48.0f / 255, 48.0f / 255, 48.0f / 255, 212.0f / 255};

int Sign(float x) {
    return x > 0.0f ? 1 : (x < 0.0f ? -1 : 0);
}
}  // namespace

bool SwitchHandler::switchContinue = false;

// The flag is static, so it outlives any one handler. If a handler is destroyed during the wait,
// its routine stops and nothing else here would clear the flag.
void SwitchHandler::ResetClassState() {
    switchContinue = false;
}

void SwitchHandler::ReferencesOf(scene::References& refs) {
    refs(switchBtn);
    refs(background);
    refs(uiColorAnims);
    refs(titleObject);
    refs(cmTitleObject);
    refs(switchLockArea);
    refs(animateTunnelManager);
    refs(inGameCrazyIcon);
}

// Uses uiColorAnims as it stands, so callers refresh the list first. Repeating the same mode is
// harmless: a running glow is not restarted and a stopped one is not killed twice.
void SwitchHandler::ShowMode(bool crazy) {
    if (titleObject) titleObject->SetActive(!crazy);
    if (cmTitleObject) cmTitleObject->SetActive(crazy);
    for (UIColorAnimation* a : uiColorAnims) {
        if (crazy)
            a->AnimateColorAlphaImage();
        else
            a->KillAnimateColors();
    }
}

void SwitchHandler::OnSwitchBtnClicked() {
    if (switchContinue) {
        AudioManager::errorPlay = true;
        return;
    }
    StartRoutine(SwitchActivete());
    tween::Manager& tweens = engine().tweens;
    if (engine().settings->GetInt("Level", 0) < TunnelManager::CrazyModeLevel) {
        AudioManager::errorPlay = true;
        if (switchLockArea) {
            scene::Transform& t = switchLockArea->transform();
            tweens.Sequence()
                .Append(tween::LocalScale(t, glm::vec3(1.2f), 0.2f))
                .Append(tween::LocalScale(t, glm::vec3(1.0f), 0.2f));
        }
        return;
    }
    switchContinue = true;
    uiColorAnims = engine().scene.FindObjectsOfType<UIColorAnimation>();
    // The two rest positions mirror each other around x = 0, so negating x gives the other side:
    // -36.983 becomes 36.983, whose sign 1 means crazy. This needs a knob at rest; the 0.9 s wait
    // outlasts the 0.2 s slide.
    const float target = switchBtn ? -switchBtn->transform().localPosition.x : 0.0f;
    if (switchBtn) tweens.Play(tween::LocalMoveX(switchBtn->transform(), target, kSlideSeconds));
    switchState = Sign(target);
    const bool crazy = switchState == 1;
    ShowMode(crazy);
    engine().settings->SetInt("CrazyMode", crazy ? 1 : 0);
    if (auto* g = background ? background->GetBehaviour<ui::Graphic>() : nullptr)
        tweens.Play(tween::Color(*g, crazy ? kCrazyBackground : kNormalBackground, kSlideSeconds));
    if (animateTunnelManager) animateTunnelManager->AnimateCrazyMode(crazy);
    if (inGameCrazyIcon) inGameCrazyIcon->SetActive(crazy);
    if (engine().analytics)
        engine().analytics->LogEvent(crazy ? "crazy_mode_open" : "crazy_mode_close");
    // Comes last, so a callback that reads "CrazyMode" finds the new value.
    if (onModeChanged) onModeChanged();
}

void SwitchHandler::ArrangeSwitchButton() {
    uiColorAnims = engine().scene.FindObjectsOfType<UIColorAnimation>();
    if (switchBtn) switchState = Sign(-switchBtn->transform().localPosition.x);
    // A missing setting, or a value other than 1, shows normal mode.
    const bool crazy = engine().settings->GetInt("CrazyMode", 0) == 1;
    ShowMode(crazy);
    if (switchBtn)
        switchBtn->transform().localPosition.x = crazy ? crazyModeSwitchX : normalModeSwitchX;
    if (auto* g = background ? background->GetBehaviour<ui::Graphic>() : nullptr)
        g->color = crazy ? kCrazyBackground : kNormalBackground;
    if (inGameCrazyIcon) inGameCrazyIcon->SetActive(crazy);
}

routine::Routine SwitchHandler::SwitchActivete() {
    co_await routine::Seconds{0.9f};
    switchContinue = false;
}
