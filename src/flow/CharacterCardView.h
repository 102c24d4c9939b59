// CharacterCardView: the little picture of a rider on its box of the character menu: lit and
// turning while the menu is open, darkened while the rider is locked.
//
// It sits on the rider's stage (a model and a camera drawing it into the picture that view
// shows), one of the objects EventManager switches on with the menu and off again, so it works
// only while the menu is open. Every frame step it tints view from box: lockedTint while the
// box's LockedButton is on (CharacterStoreManager has just arranged the boxes by then: presses
// are handled before frame steps), else white. The model's turning is the stage's Rotate.
#pragma once

#include <glm/vec4.hpp>

#include "platform/scene/Behaviour.h"

namespace ui {
class RawImage;
}
class CharacterPickerBox;

class CharacterCardView : public scene::Behaviour {
  public:
    CharacterPickerBox* box = nullptr;
    ui::RawImage* view = nullptr;
    glm::vec4 lockedTint{0.22f, 0.22f, 0.28f, 1.0f};

    bool Locked() const;
    void Update() override;
    void ReferencesOf(scene::References& refs) override;
};
