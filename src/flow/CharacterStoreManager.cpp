// CharacterStoreManager: the states of the character menu's boxes, and ownership.
#include "flow/CharacterStoreManager.h"

#include <string>

#include "flow/CharacterPickerBox.h"
#include "platform/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

// Id 3 gives "HasCharacter-3". Reading and storing ownership both build the key here, so a changed
// format would lose what is already stored.
std::string HasKey(int characterId) {
    return "HasCharacter-" + std::to_string(characterId);
}

// Sets all three parts in one go, so nothing from an earlier opening stays lit. Callers pass one
// true at most, and a part the box lacks is skipped.
void Marks(CharacterPickerBox& box, bool pick, bool picked, bool locked) {
    if (box.PickButton) box.PickButton->SetActive(pick);
    if (box.PickedButton) box.PickedButton->SetActive(picked);
    if (box.LockedButton) box.LockedButton->SetActive(locked);
}

void Background(CharacterPickerBox& box, const std::string& sprite) {
    if (ui::Image* image = box.object().GetBehaviour<ui::Image>()) image->sprite = sprite;
}

}  // namespace

void CharacterStoreManager::ReferencesOf(scene::References& refs) {
    for (CharacterPickerBox*& b : characterPickerBoxes)
        refs(b);
}

// Id 0 is answered before the settings are read, so the default player needs no stored key. For
// other ids a stored value of exactly 1 counts.
bool CharacterStoreManager::CheckHasCharacter(int characterId) {
    return characterId == 0 || engine().settings->GetInt(HasKey(characterId), 0) == 1;
}

void CharacterStoreManager::AddHasCharacter(int characterId) {
    engine().settings->SetInt(HasKey(characterId), 1);
}

void CharacterStoreManager::ArrangeCharactersUI() {
    store::SettingsStore& settings = *engine().settings;
    settings.SetInt("NewCharacterAlert", 0);
    const int64_t level = settings.GetInt("Level", 0);
    for (CharacterPickerBox* box : characterPickerBoxes) {
        if (!box) continue;
        const int64_t selected = settings.GetInt("SelectedCharacterId", 0);
        const int id = box->CharacterId;
        if (id > 0) {
            if (box->NewTag) box->NewTag->SetActive(false);
            if (box->HeadText) box->HeadText->text = box->CharacterName;
        }
        // The selection is tested before ownership, so the box in use shows as picked whatever its
        // stored state, and this branch stores no ownership.
        if (id == selected) {
            Marks(*box, false, true, false);
            Background(*box, box->HasBg);
        } else if (CheckHasCharacter(id)) {
            // A box unlocked at an earlier opening lands here, because its ownership was stored
            // then. Its NewTag was switched off above and stays off.
            Marks(*box, true, false, false);
            Background(*box, box->HasBg);
        } else if (id > 0 && level < box->RequiredLevel) {
            // The level has to reach RequiredLevel: with 5 required, 4 is locked and 5 falls
            // through to the unlocking branch.
            Marks(*box, false, false, true);
            Background(*box, box->NoHasBg);
        } else if (id > 0) {
            Marks(*box, true, false, false);
            if (box->NewTag) box->NewTag->SetActive(true);
            // Storing ownership now sends the next opening to the owned branch. A negative id that
            // is neither selected nor owned matches no branch and keeps its marks.
            AddHasCharacter(id);
            Background(*box, box->HasBg);
        }
    }
}
