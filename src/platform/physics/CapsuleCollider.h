// CapsuleCollider: a cylinder with half-ball caps, along one of the object's own axes.
#pragma once

#include "platform/physics/Collider.h"

namespace physics {

class CapsuleCollider : public Collider {
  public:
    // In the object's local space. height is the full length, caps included; a height below
    // 2 × radius makes a ball. In the world the radius scales with the larger absolute scale of
    // the two axes across the capsule, the height with the absolute scale along it.
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // the axis it lies along: 0 x, 1 y, 2 z

    WorldShape ShapeFor(const glm::vec3& scale) const override;

  private:
    // radius, height and direction, declared together.
    Fields ShapeFields() const override {
        return {&radius, static_cast<size_t>(reinterpret_cast<const char*>(&direction + 1) -
                                             reinterpret_cast<const char*>(&radius))};
    }
};

}  // namespace physics
