// PauseControl: the pause button drawn only while it can pause.
#include "flow/PauseControl.h"

#include "flow/EventManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

void PauseControl::Update() {
    const bool offered = button && button->enabled() && !EventManager::TunnelFlexStop;
    for (ui::Graphic* g : graphics)
        if (g->enabled() != offered) g->SetEnabled(offered);
}

void PauseControl::ReferencesOf(scene::References& refs) {
    refs(button);
    refs(graphics);
}
