// CharacterCardView: the rider's picture follows its box's lock.
#include "flow/CharacterCardView.h"

#include "flow/CharacterPickerBox.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RawImage.h"

// Tints the picture each frame by whether the box's LockedButton is switched on; a missing box or
// button counts as unlocked and gives plain white.
bool CharacterCardView::Locked() const {
    return box && box->LockedButton && box->LockedButton->activeSelf();
}

void CharacterCardView::Update() {
    if (view) view->color = Locked() ? lockedTint : glm::vec4(1.0f);
}

void CharacterCardView::ReferencesOf(scene::References& refs) {
    refs(box);
    refs(view);
}
