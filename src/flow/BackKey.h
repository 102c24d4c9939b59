// BackKey: Escape presses the way back of the screen on top.
//
// The scene lists the controls Escape may press, in order (pause, resume, the menus' back
// buttons). In the frame Escape goes down, the first of them that a press at its own centre
// would reach now (enabled, pressable and not covered by another screen, a card or a sheet) is
// clicked, exactly as a click on it would be; when none is within reach nothing happens.
// The key is an input action (input::Input::BindAction): "escape" by default; the player's
// pause key is another BackKey, on the action "pause", listing pause and resume.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"

namespace ui {
class Button;
}

class BackKey : public scene::Behaviour {
  public:
    std::vector<ui::Button*> controls;
    std::string action = "escape";

    // The first listed control a press could reach now, or null.
    ui::Button* Reachable() const;

    void Update() override;
    void ReferencesOf(scene::References& refs) override;
};
