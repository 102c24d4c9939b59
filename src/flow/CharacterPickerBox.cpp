// CharacterPickerBox: keeps its references right in copies.
#include "flow/CharacterPickerBox.h"

#include "platform/ui/Text.h"

void CharacterPickerBox::ReferencesOf(scene::References& refs) {
    refs(PickButton);
    refs(PickedButton);
    refs(LockedButton);
    refs(NewTag);
    refs(HeadText);
}
