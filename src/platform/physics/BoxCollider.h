// BoxCollider: a box volume, its edges along the object's own axes.
#pragma once

#include "platform/physics/Collider.h"

namespace physics {

class BoxCollider : public Collider {
  public:
    // Edge lengths in the object's local space. The world box is size × lossy scale (signs
    // ignored).
    glm::vec3 size{1.0f};

    WorldShape ShapeFor(const glm::vec3& scale) const override;

  private:
    Fields ShapeFields() const override { return {&size, sizeof size}; }
};

}  // namespace physics
