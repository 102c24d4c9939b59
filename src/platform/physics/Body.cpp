// Body: kinematic move requests, and joining and leaving the engine's physics world.
#include "platform/physics/Body.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/World.h"

namespace physics {

// A copy starts with no world and no pending move; it joins when its own OnEnable runs.
Body::Body(const Body& other) : Behaviour(other) {}

// The world keeps plain pointers to its bodies, so one destroyed while registered must leave here,
// or the next step would follow a dangling pointer. After OnDisable world_ is already null.
Body::~Body() {
    if (world_) world_->Unregister(*this);
}

void Body::MovePosition(const glm::vec3& worldPosition) {
    if (!world_) return;
    if (!std::isfinite(worldPosition.x) || !std::isfinite(worldPosition.y) ||
        !std::isfinite(worldPosition.z)) {
        logging::Error("physics: MovePosition on '" + object().name +
                       "' with a position that is not finite; ignored");
        return;
    }
    pendingPosition_ = worldPosition;
    hasPendingPosition_ = true;
}

void Body::MoveRotation(const glm::quat& worldRotation) {
    if (!world_) return;
    const float length = glm::length(worldRotation);
    // A NaN or infinity in any component makes the length non-finite, so one test covers all four.
    // The lower bound keeps the division below away from zero.
    if (!std::isfinite(length) || length < 1e-6f) {
        logging::Error("physics: MoveRotation on '" + object().name +
                       "' with a rotation that is not finite or is zero; ignored");
        return;
    }
    // Scaled to unit length: w = 2 with x, y and z at 0 is kept as w = 1.
    pendingRotation_ = worldRotation / length;
    hasPendingRotation_ = true;
}

glm::vec3 Body::position() const {
    return transform().position();
}

glm::quat Body::rotation() const {
    return transform().rotation();
}

void Body::OnEnable() {
    platform::Engine* engine = object().scene().engine();
    if (!engine) {
        logging::Error("physics: body on '" + object().name +
                       "' is in a scene without an engine; it takes no part in physics");
        return;
    }
    // Moves the world's body generation on, so registered colliders look up their body again when
    // next read.
    engine->physics.Register(*this);
}

void Body::OnDisable() {
    if (world_) world_->Unregister(*this);
}

}  // namespace physics
