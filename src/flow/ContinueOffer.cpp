// ContinueOffer: CONTINUE dimmed, with its reason, while no rewarded advert can be shown.
#include "flow/ContinueOffer.h"

#include "flow/EventManager.h"
#include "platform/outside/Advert.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

bool ContinueOffer::available() const {
    return eventManager && eventManager->rewardedAd && eventManager->rewardedAd->CanShow();
}

// The alphas are read before Update can dim anything. shown_ starts as true, matching the undimmed
// look, so a missing advert dims the graphics on this very call.
void ContinueOffer::Start() {
    alphas_.clear();
    for (const ui::Graphic* g : graphics)
        alphas_.push_back(g->color.w);
    shown_ = true;
    Update();
}

void ContinueOffer::Update() {
    const bool now = available();
    if (button) button->interactable = now;
    // The reason should be active exactly when now is false, so equal values mean it has to flip.
    if (reason && reason->activeSelf() == now) reason->SetActive(!now);
    if (now == shown_) return;
    shown_ = now;
    // Scaling the kept alpha rather than the current one stops repeated changes from compounding:
    // 0.8 goes to 0.32 and back to 0.8.
    for (size_t i = 0; i < graphics.size() && i < alphas_.size(); ++i)
        graphics[i]->color.w = alphas_[i] * (now ? 1.0f : dimmedAlpha);
}

void ContinueOffer::ReferencesOf(scene::References& refs) {
    refs(eventManager);
    refs(button);
    refs(graphics);
    refs(reason);
}
