// CharacterManager: the class-wide active character.
#include "flow/CharacterManager.h"

Character* CharacterManager::activeCharacter = nullptr;

void CharacterManager::ResetClassState() {
    activeCharacter = nullptr;
}
