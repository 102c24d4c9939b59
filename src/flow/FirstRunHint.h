// FirstRunHint: the first runs' short note of how to turn, until the player has turned once.
//
// The scene gives it a UI group that lies over the run, takes no press and keeps clear of the
// controls (the pause button, the score line), with two layouts: keys (a line naming the keys
// that turn, as the player has bound them) and, on a touch device, the two halves of the screen.
// Every frame step, while the stored "Pref.HintSeen" is not 1: during a run (the player
// controller takes input and the world is not halted) the group shows the layout of the
// platform; in menus, pauses and after a hit it is hidden. It never holds anything up: the run
// goes on under it. The first turn of the player (its wanted roll changes during a run) hides it
// and stores "Pref.HintSeen" = 1, so it is not shown again, at this launch or a later one.
#pragma once

#include <cstdint>

#include "platform/scene/Behaviour.h"

namespace ui {
class Group;
class Text;
}  // namespace ui
class PlayerController;

class FirstRunHint : public scene::Behaviour {
  public:
    ui::Group* group = nullptr;
    scene::SceneObject* keysLayout = nullptr;
    ui::Text* keysText = nullptr;
    scene::SceneObject* touchLayout = nullptr;
    PlayerController* player = nullptr;

    bool showing() const;

    void Update() override;
    void ReferencesOf(scene::References& refs) override;

  private:
    void Hide();

    bool watching_ = false;
    float startRoll_ = 0.0f;
    uint64_t labelled_ = UINT64_MAX;  // the input's bindings the key line was written for
};
