// CharacterManager: keeps the chosen character and publishes it as activeCharacter.
#pragma once

#include "platform/scene/Behaviour.h"

class Character;

class CharacterManager : public scene::Behaviour {
  public:
    // The model in use; none while the default player (id 0) is chosen.
    static Character* activeCharacter;

    static void ResetClassState();
};
