// Bounds: an axis-aligned box (centre and half-extents), for meshes and culling.
//
// A value type. The box of no points is the zero box at the origin; Encapsulate grows a box to
// take in a point or another box. Transformed gives the box that holds this one after a matrix
// (exact for the corners, so it may be larger than the tightest box of the moved shape).
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace render {

class Bounds {
  public:
    Bounds() = default;
    Bounds(const glm::vec3& centre, const glm::vec3& size) : center(centre), extents(size * 0.5f) {}

    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  // half the size on each axis, never negative

    glm::vec3 size() const { return extents * 2.0f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    void SetMinMax(const glm::vec3& min, const glm::vec3& max);

    void Encapsulate(const glm::vec3& point);
    void Encapsulate(const Bounds& other);
    // Points on the faces count as inside.
    bool Contains(const glm::vec3& point) const;
    bool Intersects(const Bounds& other) const;

    Bounds Transformed(const glm::mat4& matrix) const;
};

}  // namespace render
