// CapsuleCollider: the world capsule from radius, height, axis and scale.
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace physics {

WorldShape CapsuleCollider::ShapeFor(const glm::vec3& scale) const {
    WorldShape s;
    s.kind = WorldShape::Kind::Capsule;
    // Checked before direction indexes the scale below; the world logs the problem and leaves the
    // collider out.
    if (direction < 0 || direction > 2) {
        s.problem = "capsule direction must be 0 (x), 1 (y) or 2 (z)";
        return s;
    }
    s.axis = direction;
    const glm::vec3 a = glm::abs(scale);
    const float across = std::max(a[(direction + 1) % 3], a[(direction + 2) % 3]);
    s.radius = std::abs(radius) * across;
    const float length = std::abs(height) * a[direction];
    // With radius 0.5, height 2 and scale (1, 3, 2) along y: radius 1, length 6, halfHeight 3 - 1
    // = 2.
    s.halfHeight = std::max(0.0f, 0.5f * length - s.radius);
    return s;
}

}  // namespace physics
