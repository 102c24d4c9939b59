// Bounds: box arithmetic.
#include "platform/render/Bounds.h"

#include <glm/common.hpp>

namespace render {

void Bounds::SetMinMax(const glm::vec3& lo, const glm::vec3& hi) {
    // Sorting each axis lets callers pass any two opposite corners and keeps extents from going
    // negative: 4 and 1 give centre 2.5 and extent 1.5.
    const glm::vec3 a = glm::min(lo, hi), b = glm::max(lo, hi);
    center = (a + b) * 0.5f;
    extents = (b - a) * 0.5f;
}

// Growing a default box keeps the origin in it: taking in (4, 0, 0) gives centre x 2 and extent x
// 2.
void Bounds::Encapsulate(const glm::vec3& point) {
    SetMinMax(glm::min(min(), point), glm::max(max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
    SetMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
}

bool Bounds::Contains(const glm::vec3& p) const {
    const glm::vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    const glm::vec3 d = glm::abs(center - o.center), r = extents + o.extents;
    return d.x <= r.x && d.y <= r.y && d.z <= r.z;
}

Bounds Bounds::Transformed(const glm::mat4& m) const {
    // Centre moves with the full matrix; each half-extent spreads over the axes by |M|.
    Bounds out;
    out.center = glm::vec3(m * glm::vec4(center, 1.0f));
    // m[axis] is a column, the image of that axis. A quarter turn about z takes extents (1, 2, 0)
    // to (2, 1, 0).
    for (int axis = 0; axis < 3; ++axis)
        out.extents += glm::abs(glm::vec3(m[axis])) * extents[axis];
    return out;
}

}  // namespace render
