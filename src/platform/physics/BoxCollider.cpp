// BoxCollider: the world box from size and scale.
#include "platform/physics/BoxCollider.h"

namespace physics {

WorldShape BoxCollider::ShapeFor(const glm::vec3& scale) const {
    WorldShape s;
    s.kind = WorldShape::Kind::Box;
    s.halfExtents = glm::abs(size * scale) * 0.5f;
    return s;
}

}  // namespace physics
