// SphereCollider: a ball volume.
#pragma once

#include "platform/physics/Collider.h"

namespace physics {

class SphereCollider : public Collider {
  public:
    // In the object's local space. The world radius is radius × the largest absolute component
    // of the lossy scale, so the ball always covers the scaled object.
    float radius = 0.5f;

    WorldShape ShapeFor(const glm::vec3& scale) const override;

  private:
    Fields ShapeFields() const override { return {&radius, sizeof radius}; }
};

}  // namespace physics
