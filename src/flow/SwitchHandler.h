// SwitchHandler: the main menu's two-position switch between normal and crazy mode.
//
// The switch's button calls OnSwitchBtnClicked; the flow controller calls ArrangeSwitchButton
// every time it shows the main menu. Crazy mode opens once the stored "Level" is at least 29;
// before that a press plays the error sound and pulses the lock overlay. A flip stores
// "CrazyMode", slides the knob to the other side, recolours the background, swaps the titles,
// starts or stops the glowing images, hands the mode to the tunnel animator, shows or hides the
// in-run icon, logs "crazy_mode_open"/"crazy_mode_close" and calls onModeChanged (the menu music).
// For 0.9 s after a press that is not refused as busy, further presses only play the error sound.
#pragma once

#include <functional>
#include <vector>

#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"

namespace scene {
class SceneObject;
}
class AnimateTunnelManager;
class UIColorAnimation;

class SwitchHandler : public scene::Behaviour {
  public:
    int switchState = 1;
    scene::SceneObject* switchBtn = nullptr;
    scene::SceneObject* background = nullptr;
    float normalModeSwitchX = -36.983f;
    float crazyModeSwitchX = 36.983f;
    std::vector<UIColorAnimation*> uiColorAnims;
    scene::SceneObject* titleObject = nullptr;
    scene::SceneObject* cmTitleObject = nullptr;
    scene::SceneObject* switchLockArea = nullptr;
    AnimateTunnelManager* animateTunnelManager = nullptr;
    scene::SceneObject* inGameCrazyIcon = nullptr;
    // The flow controller's menu music choice, called after every flip.
    std::function<void()> onModeChanged;

    static bool switchContinue;
    static void ResetClassState();

    void OnSwitchBtnClicked();
    void ArrangeSwitchButton();
    routine::Routine SwitchActivete();
    void ReferencesOf(scene::References& refs) override;

  private:
    void ShowMode(bool crazy);
};
