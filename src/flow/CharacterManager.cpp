// CharacterManager: applies the stored choice of character to the models and the detectors.
#include "flow/CharacterManager.h"

#include "audio/AudioManager.h"
#include "flow/Character.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"

Character* CharacterManager::activeCharacter = nullptr;

// The pointer is static and outlives the scene that owns the model, so it has to be dropped before
// another scene's models are used.
void CharacterManager::ResetClassState() {
    activeCharacter = nullptr;
}

void CharacterManager::Start() {
    ActivateSelectedCharacter(true);
}

void CharacterManager::ReferencesOf(scene::References& refs) {
    refs(defaultPlayer);
    for (Character*& c : characters)
        refs(c);
    refs(threadDetection);
    refs(threadNearDetection);
    refs(eventManager);
}

// The id is stored first because ActivateSelectedCharacter takes no id and reads the choice back
// from the settings.
void CharacterManager::SetSelectedCharacter(int characterId) {
    AudioManager::characterPick = true;
    engine().settings->SetInt("SelectedCharacterId", characterId);
    ActivateSelectedCharacter(true);
}

void CharacterManager::SetSelectedCharacterNoCloseMenu(int characterId) {
    engine().settings->SetInt("SelectedCharacterId", characterId);
    ActivateSelectedCharacter(false);
}

void CharacterManager::ActivateSelectedCharacter(bool hideCharactersMenu) {
    const int64_t id = engine().settings->GetInt("SelectedCharacterId", 0);
    Character* chosen = nullptr;
    activeCharacter = nullptr;
    // The loop runs on after a match, since the remaining models still have to be switched off.
    // With ids 1, 2, 2 and a stored 2, the last two go on and the first of those is published.
    for (Character* c : characters) {
        if (!c) continue;
        // The test for id > 0 keeps a model whose CharacterId was left at 0 from being taken for
        // the default player.
        const bool on = id > 0 && c->CharacterId == id;
        c->object().SetActive(on);
        if (on && !chosen) chosen = c;
    }
    // An id no model carries (or 0) leaves the default player riding.
    activeCharacter = chosen;
    if (defaultPlayer) defaultPlayer->SetActive(chosen == nullptr);
    // The detectors follow the chosen model's own offset. Both get the same point then, whereas
    // the default player's two points differ by 0.19 in z.
    const glm::vec3 hit =
        chosen ? chosen->transform().localPosition : glm::vec3(0.0f, -1.75f, 0.0f);
    const glm::vec3 near =
        chosen ? chosen->transform().localPosition : glm::vec3(0.0f, -1.75f, 0.19f);
    if (threadDetection) threadDetection->transform().localPosition = hit;
    if (threadNearDetection) threadNearDetection->transform().localPosition = near;
    if (hideCharactersMenu && eventManager) eventManager->HideCharactersMenu();
}
