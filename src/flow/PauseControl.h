// PauseControl: the pause button shows only while a press on it would pause the run.
//
// Sits on the pause button's object. Every frame step it draws the button's graphics when the
// button is enabled (the game-over menu disables it) and the run is not frozen
// (EventManager::TunnelFlexStop: struck, paused, in the continue countdown), and hides them
// otherwise, so the control is never offered where it does nothing.
#pragma once

#include <vector>

#include "platform/scene/Behaviour.h"

namespace ui {
class Button;
class Graphic;
}  // namespace ui

class PauseControl : public scene::Behaviour {
  public:
    ui::Button* button = nullptr;
    std::vector<ui::Graphic*> graphics;  // what shows the control

    void Update() override;
    void ReferencesOf(scene::References& refs) override;
};
