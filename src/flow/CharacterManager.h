// CharacterManager: keeps the chosen character and publishes it as activeCharacter.
//
// The choice lives under "SelectedCharacterId" (default 0, the default player without a model).
// ActivateSelectedCharacter switches exactly the models carrying that id on (the others off),
// publishes the first of them as activeCharacter and gives both threat detectors its local
// position, so the models and the detectors share one parent. For id 0 (or below), and for a
// stored id no model carries, the default player rides: no model is on, activeCharacter is none
// and the detectors go back to (0, -1.75, 0) and (0, -1.75, 0.19). The menu's pick buttons call
// SetSelectedCharacter, which also asks for the pick sound and closes the menu through
// EventManager::HideCharactersMenu. Start applies the stored choice before the first frame, once
// the scene has filled the fields.
#pragma once

#include <vector>

#include "platform/scene/Behaviour.h"

class Character;
class EventManager;

class CharacterManager : public scene::Behaviour {
  public:
    std::vector<Character*> characters;
    scene::SceneObject* threadDetection = nullptr;
    scene::SceneObject* threadNearDetection = nullptr;
    EventManager* eventManager = nullptr;
    // The default player's own model: it rides while no character is chosen.
    scene::SceneObject* defaultPlayer = nullptr;

    // The model in use; none while the default player (id 0) is chosen.
    static Character* activeCharacter;

    void SetSelectedCharacter(int characterId);
    void SetSelectedCharacterNoCloseMenu(int characterId);
    void ActivateSelectedCharacter(bool hideCharactersMenu);

    void Start() override;
    void ReferencesOf(scene::References& refs) override;

    static void ResetClassState();
};
