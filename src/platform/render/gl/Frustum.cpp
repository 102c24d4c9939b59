// Frustum: planes from a clip-space matrix and the box test.
#include "platform/render/gl/Frustum.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace gl {

Frustum::Frustum(const glm::mat4& m) {
    // Rows of the matrix: a point is inside when -w <= x, y, z <= w.
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes_[0] = r3 + r0;
    planes_[1] = r3 - r0;
    planes_[2] = r3 + r1;
    planes_[3] = r3 - r1;
    planes_[4] = r3 + r2;
    planes_[5] = r3 - r2;
}

bool Frustum::Sees(const render::Bounds& box) const {
    for (const glm::vec4& p : planes_) {
        const glm::vec3 n(p);
        // The box's corner farthest along the plane's normal.
        const float reach = glm::dot(glm::abs(n), box.extents);
        if (glm::dot(n, box.center) + p.w + reach < 0.0f) return false;
    }
    return true;
}

}  // namespace gl
