// BackKey: Escape as a press of the screen's pause, resume or back control.
#include "flow/BackKey.h"

#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"

// Turns the key into a click on the first listed control that the hit test at its own centre gives
// back.
ui::Button* BackKey::Reachable() const {
    platform::Engine& e = engine();
    for (ui::Button* b : controls) {
        if (!b || !b->IsPressable()) continue;
        glm::vec2 at;
        if (!e.ui.ScreenCenterOf(b->object(), e.scene, at)) continue;
        // A covered control yields another button or null here, so the search moves on.
        if (e.ui.ButtonAt(at, e.scene) == b) return b;
    }
    return nullptr;
}

void BackKey::Update() {
    if (!engine().input.GetActionDown(action)) return;
    if (ui::Button* b = Reachable()) b->Click();
}

void BackKey::ReferencesOf(scene::References& refs) {
    refs(controls);
}
