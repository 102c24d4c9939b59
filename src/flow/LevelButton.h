// LevelButton: one button of the level menu: locked above the highest level reached, highlighted
// for the level being played; a press picks its level, asks the tunnel for it and goes back to
// the main menu.
//
// Colours of the button's own image (0..255): locked (1, 1, 1, 155) and not pressable, current
// (0, 163, 248, 255), unlocked (241, 237, 238, 255); locked wins over current.
#pragma once

#include "platform/scene/Behaviour.h"

namespace scene {
class Scene;
}
namespace ui {
class Text;
class Button;
}  // namespace ui

class LevelButton : public scene::Behaviour {
  public:
    int level = 0;  // the level index this button picks
    int playerLevel = 0;
    ui::Text* buttonText = nullptr;
    ui::Button* btn = nullptr;

    void Start() override;
    void InitButton();
    void Clicked();
    // Every active object tagged "level-button" refreshes its button.
    static void InitAllButtons(scene::Scene& scene);
    void ReferencesOf(scene::References& refs) override;
};
