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

// Hit tests and the renderer ask these for every element: nothing here allocates.
float Group::AlphaAt(const scene::SceneObject& object) {
    float a = 1.0f;
    for (const scene::SceneObject* o = &object; o; o = o->parent())
        o->ForEachBehaviour<Group>([&a](const Group& g) {
            if (g.enabled()) a *= Clamped(g.alpha);
        });
    return a;
}

bool Group::InteractableAt(const scene::SceneObject& object) {
    bool all = true;
    for (const scene::SceneObject* o = &object; o && all; o = o->parent())
        o->ForEachBehaviour<Group>([&all](const Group& g) {
            if (g.enabled() && !g.interactable) all = false;
        });
    return all;
}

bool Group::BlocksRaycastsAt(const scene::SceneObject& object) {
    bool all = true;
    for (const scene::SceneObject* o = &object; o && all; o = o->parent())
        o->ForEachBehaviour<Group>([&all](const Group& g) {
            if (g.enabled() && !g.blocksRaycasts) all = false;
        });
    return all;
}

}  // namespace ui
