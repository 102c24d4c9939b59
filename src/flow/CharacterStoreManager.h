// CharacterStoreManager: sets every box of the character menu to chosen, owned, locked or new.
//
// EventManager::ShowCharactersMenu calls ArrangeCharactersUI each time the menu opens. It clears
// "NewCharacterAlert" (the main-menu badge goes out once the menu is seen), reads "Level" once and
// then, box by box in order, "SelectedCharacterId". A box is chosen when its id is the selection,
// owned when CheckHasCharacter says so, locked while "Level" is below its RequiredLevel, and
// otherwise unlocked now: it shows its NewTag and its ownership ("HasCharacter-<id>" = 1) is
// stored, so the tag shows at one opening only. Boxes with an id above 0 get their NewTag off and
// their name written first; box 0 keeps the title and tag the scene gave it.
#pragma once

#include <vector>

#include "platform/scene/Behaviour.h"

class CharacterPickerBox;

class CharacterStoreManager : public scene::Behaviour {
  public:
    std::vector<CharacterPickerBox*> characterPickerBoxes;  // display order

    void ArrangeCharactersUI();
    // True for id 0 and for ids stored as owned.
    bool CheckHasCharacter(int characterId);
    void AddHasCharacter(int characterId);

    void ReferencesOf(scene::References& refs) override;
};
