// VertexList: the vertex groups of a mesh, and the two ways of building them.
//
// Two positions are coincident when their squared distance dx² + dy² + dz² (single precision)
// is below 0.00001 × 0.00001, that is, when they lie less than 0.00001 apart.
//
// Grouping walks the mesh's vertices from index 0 upward: a vertex coincident with some group's
// tVertex joins every such group (AddIndex, so one vertex may land in two groups whose
// positions lie between one and two tolerances apart); any other vertex starts a new group.
// Groups keep their order of creation.
//
//   Group          the way MeshDeformer builds them: a spatial hash of the groups' positions,
//                  with cells of cellSize, so each vertex is compared only with the groups in its
//                  own and the 26 neighbouring cells. Cost grows with the vertex count, not with
//                  vertices × groups.
//   GroupAllPairs  the same walk through Contains / TryAddIndex, comparing each vertex with
//                  every group found so far. It is the reference the tests and the benchmark hold
//                  Group to: both make exactly the same groups, in the same order.
// A position that is not finite is never coincident with anything, so it always starts a group.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "effects/Vertex.h"

class VertexList {
  public:
    // 9.9999994e-11, the single-precision product 0.00001f * 0.00001f.
    static constexpr float toleranceSquared = 0.00001f * 0.00001f;
    // Twice the tolerance, so that two coincident positions always fall in the same or in
    // neighbouring cells, whatever the rounding of the cell arithmetic.
    static constexpr double cellSize = 2.0 * 0.00001;

    std::vector<std::shared_ptr<Vertex>> vertices;

    static bool Coincident(const glm::vec3& a, const glm::vec3& b);

    void Add(std::shared_ptr<Vertex> vertex);
    // True when some group's tVertex is coincident with position (stops at the first).
    bool Contains(const glm::vec3& position) const;
    // AddIndex(index, normal) on every group whose tVertex is coincident with position.
    void TryAddIndex(const glm::vec3& position, const glm::vec3& normal, int32_t index);

    // normals may be empty (every normal is then 0) or hold one entry per position; a normals
    // array of any other length is treated as empty.
    static VertexList Group(std::span<const glm::vec3> positions,
                            std::span<const glm::vec3> normals);
    static VertexList GroupAllPairs(std::span<const glm::vec3> positions,
                                    std::span<const glm::vec3> normals);

    // "Length N  \n" followed by the text of every group.
    std::string ToString() const;
};
