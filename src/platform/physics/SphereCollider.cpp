// SphereCollider: the world ball from radius and scale.
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace physics {

WorldShape SphereCollider::ShapeFor(const glm::vec3& scale) const {
    WorldShape s;
    s.kind = WorldShape::Kind::Sphere;
    const glm::vec3 a = glm::abs(scale);
    s.radius = std::abs(radius) * std::max({a.x, a.y, a.z});
    return s;
}

}  // namespace physics
