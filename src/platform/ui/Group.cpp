// Group: effective alpha along the parent chain.
#include "platform/ui/Group.h"

#include "platform/scene/SceneObject.h"

namespace ui {

float Group::EffectiveAlpha() const {
    float a = 1.0f;
    for (const scene::SceneObject* o = &object(); o; o = o->parent())
        if (const auto* g = o->GetBehaviour<Group>()) a *= g->alpha;
    return a;
}

}  // namespace ui
