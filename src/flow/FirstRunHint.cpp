// FirstRunHint: shown during the first runs until the first turn.
#include "flow/FirstRunHint.h"

#include "flow/EventManager.h"
#include "flow/Preferences.h"
#include "platform/Engine.h"
#include "platform/ui/Group.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"

namespace {

// "← / A" for the keys bound to an action (the pad's are not keys).
std::string Label(const input::Input& in, const char* action) {
    std::string label;
    for (const std::string& key : in.BoundKeys(action)) {
        if (key.starts_with("pad ")) continue;
        if (!label.empty()) label += " / ";
        label += Preferences::KeyLabel(key);
    }
    // With no keyboard key bound to the action, the action's own name goes through KeyLabel, so
    // the line still has a word there.
    return label.empty() ? Preferences::KeyLabel(action) : label;
}

}  // namespace

bool FirstRunHint::showing() const {
    return group && group->alpha > 0.0f;
}

// Dropping watching_ makes the next shown frame take a new starting roll, so a roll that changed
// while the note was hidden does not count as a turn.
void FirstRunHint::Hide() {
    if (group) group->alpha = 0.0f;
    watching_ = false;
}

void FirstRunHint::Update() {
    store::SettingsStore& store = *engine().settings;
    if (!group || !player || store.GetInt(Preferences::kHintSeen, 0) == 1) return Hide();
    if (!player->acceptInput || EventManager::TunnelFlexStop) return Hide();
    // The first frame of a run only records the wanted roll; later frames compare with it exactly,
    // so even the smallest change ends the note for good.
    if (!watching_) {
        watching_ = true;
        startRoll_ = player->wantedRotation.z;
    } else if (player->wantedRotation.z != startRoll_) {
        store.SetInt(Preferences::kHintSeen, 1);
        return Hide();
    }
    const input::Input& in = engine().input;
    const bool touch = in.isMobilePlatform;
    // Both layouts follow the same flag in opposite senses, and SetActive is called only when the
    // state differs, not every frame.
    if (keysLayout && keysLayout->activeSelf() == touch) keysLayout->SetActive(!touch);
    if (touchLayout && touchLayout->activeSelf() != touch) touchLayout->SetActive(touch);
    // Written again only when the player has bound other keys.
    if (keysText && labelled_ != in.bindings()) {
        // labelled_ starts at UINT64_MAX, so the first pass normally writes the line too.
        labelled_ = in.bindings();
        keysText->text = Label(in, "left") + "  turn left      turn right  " + Label(in, "right");
    }
    group->alpha = 1.0f;
}

void FirstRunHint::ReferencesOf(scene::References& refs) {
    refs(group);
    refs(keysLayout);
    refs(keysText);
    refs(touchLayout);
    refs(player);
}
