// Group: effective alpha and flags along the parent chain.
#include "platform/ui/Group.h"

#include "platform/scene/SceneObject.h"

namespace ui {

float Group::Clamped(float a) {
    if (!(a > 0.0f)) return 0.0f;  // NaN included
    return a < 1.0f ? a : 1.0f;
}

float Group::EffectiveAlpha() const {
    return AlphaAt(object());
}

float Group::AlphaAt(const scene::SceneObject& object) {
    float a = 1.0f;
    for (const scene::SceneObject* o = &object; o; o = o->parent())
        for (const Group* g : o->GetBehaviours<Group>())
            if (g->enabled()) a *= Clamped(g->alpha);
    return a;
}

bool Group::InteractableAt(const scene::SceneObject& object) {
    for (const scene::SceneObject* o = &object; o; o = o->parent())
        for (const Group* g : o->GetBehaviours<Group>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

bool Group::BlocksRaycastsAt(const scene::SceneObject& object) {
    for (const scene::SceneObject* o = &object; o; o = o->parent())
        for (const Group* g : o->GetBehaviours<Group>())
            if (g->enabled() && !g->blocksRaycasts) return false;
    return true;
}

}  // namespace ui
