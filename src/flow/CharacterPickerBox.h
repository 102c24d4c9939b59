// CharacterPickerBox: one box of the character menu, the parts CharacterStoreManager sets.
//
// A data holder, filled by the scene: the box's own object carries the ui::Image background that
// CharacterStoreManager switches between HasBg and NoHasBg. Id 0 is the default player.
#pragma once

#include <string>

#include "platform/scene/Behaviour.h"

namespace ui {
class Text;
}

class CharacterPickerBox : public scene::Behaviour {
  public:
    scene::SceneObject* PickButton = nullptr;
    scene::SceneObject* PickedButton = nullptr;
    scene::SceneObject* LockedButton = nullptr;
    scene::SceneObject* NewTag = nullptr;
    ui::Text* HeadText = nullptr;
    int CharacterId = 0;
    std::string CharacterName;
    std::string HasBg;    // sprite of a chosen or owned character
    std::string NoHasBg;  // sprite of a locked character
    int RequiredLevel = 0;

    void ReferencesOf(scene::References& refs) override;
};
