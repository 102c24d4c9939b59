// LevelButton: a level's button: its state from the stored level, and the level change it asks.
#include "flow/LevelButton.h"

#include <string>

#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tunnel/TunnelManager.h"

void LevelButton::Start() {
    btn = object().GetBehaviour<ui::Button>();
    if (btn) btn->AddListener([this] { Clicked(); });
    // The first child with a text in its subtree wins; buttonText ends up null if none has one.
    for (scene::SceneObject* child : object().children())
        if ((buttonText = child->GetBehaviourInChildren<ui::Text>(true))) break;
    InitButton();
}

// Reads the stored level anew on each call, so it can be repeated whenever progress or the current
// level changes. A stored 3 unlocks indices 0 to 3 and locks 4 upwards.
void LevelButton::InitButton() {
    playerLevel = static_cast<int>(engine().settings->GetInt("Level", 0));
    const bool locked = playerLevel < level;
    const bool current = level == TunnelManager::currentLevel;
    if (btn) btn->SetEnabled(!locked);
    if (auto* image = object().GetBehaviour<ui::Image>()) {
        const glm::vec4 c = locked    ? glm::vec4(1, 1, 1, 155)
                            : current ? glm::vec4(0, 163, 248, 255)
                                      : glm::vec4(241, 237, 238, 255);
        // Image colours run from 0 to 1, so 163 becomes about 0.64 and the locked alpha of 155
        // about 0.61.
        image->color = c / 255.0f;
    }
}

void LevelButton::Clicked() {
    // The comparison has to come before the assignment below, which makes both sides equal.
    // Pressing the level already current leaves levelChange as it was.
    if (level != TunnelManager::currentLevel) TunnelManager::levelChange = true;
    TunnelManager::currentLevel = level;
    if (outside::Analytics* analytics = engine().analytics.get())
        analytics->LogEvent("level_menu_changed", "level_number_change", std::to_string(level + 1));
    // Runs after currentLevel is set, so the old button loses its highlight and this one gains it.
    InitAllButtons(object().scene());
    if (auto* flow = object().scene().FindObjectOfType<EventManager>())
        flow->BackMainMenuFromLevelMenu();
}

void LevelButton::InitAllButtons(scene::Scene& scene) {
    for (scene::SceneObject* o : scene.FindObjectsWithTag("level-button"))
        if (auto* b = o->GetBehaviour<LevelButton>()) b->InitButton();
}

void LevelButton::ReferencesOf(scene::References& refs) {
    refs(buttonText);
    refs(btn);
}
