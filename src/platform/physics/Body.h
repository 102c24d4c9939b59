// Body: a kinematic body that carries its colliders and makes them able to trigger.
//
// A body moves only through MovePosition and MoveRotation. Both are requests: the physics world
// applies them at its next step, after every FixedUpdate and before overlaps are computed, by
// writing the object's world position and rotation. Until then the transform is unchanged, and a
// second request before the step replaces the first. Requests made while the body is not enabled
// and active are dropped, as are requests pending when it stops being so.
//
// The body's colliders are the colliders on its object and its descendants that have no nearer
// enabled body. Trigger pairs need a body on at least one side; two colliders of the same body
// never pair. Trigger events of a body's collider reach the collider's object and, when that is
// another object, the body's object too.
//
// A copy (Instantiate) starts with no pending move.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Behaviour.h"

namespace physics {

class World;

class Body : public scene::Behaviour {
  public:
    Body() = default;
    Body(const Body& other);
    ~Body() override;

    void MovePosition(const glm::vec3& worldPosition);
    void MoveRotation(const glm::quat& worldRotation);

    // The object's world position and rotation now (a pending move is not yet in them).
    glm::vec3 position() const;
    glm::quat rotation() const;

    bool registered() const { return world_ != nullptr; }

    void OnEnable() final;
    void OnDisable() final;

  private:
    friend class World;
    World* world_ = nullptr;
    uint64_t serial_ = 0;
    glm::vec3 pendingPosition_{0.0f};
    glm::quat pendingRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool hasPendingPosition_ = false;
    bool hasPendingRotation_ = false;
};

}  // namespace physics
