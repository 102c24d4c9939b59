// Collider: joining and leaving the engine's physics world, and finding the collider's body.
#include "platform/physics/Collider.h"

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/World.h"

namespace physics {

// A copy is not in any world yet; it joins when its own OnEnable runs.
Collider::Collider(const Collider& other)
    : Behaviour(other), isTrigger(other.isTrigger), center(other.center) {}

Collider::~Collider() {
    if (world_) world_->Unregister(*this);
    if (parkedIn_) parkedIn_->Forget(*this);
}

Body* Collider::attachedBody() const {
    for (const scene::SceneObject* o = &object(); o; o = o->parent())
        for (const auto& b : o->behaviours())
            if (auto* body = dynamic_cast<Body*>(b.get()); body && body->registered()) return body;
    return nullptr;
}

void Collider::OnEnable() {
    platform::Engine* engine = object().scene().engine();
    if (!engine) {
        logging::Error("physics: collider on '" + object().name +
                       "' is in a scene without an engine; it takes no part in physics");
        return;
    }
    engine->physics.Register(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Unregister(*this);
}

}  // namespace physics
