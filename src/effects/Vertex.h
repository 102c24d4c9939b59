// Vertex: one group of coincident mesh vertices that a solid MeshDeformer moves as one.
//
// Built by VertexList while MeshDeformer::ResetMesh groups the mesh; shared by pointer between
// the list and the deformer's group array, so a target written through one is seen by the other.
// normal is a running pair-wise average of the normals added, never renormalised: first, then
// (first + second) / 2, then ((first + second) / 2 + third) / 2, and so on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

class Vertex {
  public:
    Vertex(const glm::vec3& position, const glm::vec3& normal, int32_t index);

    glm::vec3 tVertex;  // deformed position (target); the rest position until first deformed
    glm::vec3 oVertex;  // rest position
    glm::vec3 normal;
    std::vector<int32_t> indices;  // mesh vertex indices, in the order added

    void AddIndex(int32_t index, const glm::vec3& addedNormal);

    // "@ Vertex: (x.xx, y.yy, z.zz)\n Indices: 0 5 9 " (tVertex, two decimals, any locale).
    std::string ToString() const;
};
