// Meshes: box and sphere built with the winding the renderer expects (front faces clockwise).
#include "content/Meshes.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace content {

render::MeshRef BoxMesh(const std::string& name, const glm::vec3& size) {
    auto mesh = std::make_shared<render::Mesh>(name);
    std::vector<glm::vec3> v, n;
    std::vector<uint32_t> t;
    const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const glm::vec3& f : normals) {
        // Two axes across the face, chosen so that cross(u, w) points along the face normal.
        const glm::vec3 u = std::abs(f.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 w = glm::cross(f, u);
        const uint32_t base = static_cast<uint32_t>(v.size());
        const glm::vec3 c = f * 0.5f;
        v.push_back((c - u * 0.5f - w * 0.5f) * size);
        v.push_back((c + u * 0.5f - w * 0.5f) * size);
        v.push_back((c + u * 0.5f + w * 0.5f) * size);
        v.push_back((c - u * 0.5f + w * 0.5f) * size);
        for (int i = 0; i < 4; ++i)
            n.push_back(f);
        // cross(b - a, c - a) = cross(u, w) = f for (0, 1, 2): out of the front.
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            t.push_back(base + i);
    }
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetTriangles(std::move(t));
    return mesh;
}

render::MeshRef SphereMesh(const std::string& name, int rings, int segments) {
    auto mesh = std::make_shared<render::Mesh>(name);
    std::vector<glm::vec3> v, n;
    std::vector<uint32_t> t;
    for (int r = 0; r <= rings; ++r) {
        const float phi = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float theta =
                glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 p(std::sin(phi) * std::cos(theta), std::cos(phi),
                              std::sin(phi) * std::sin(theta));
            v.push_back(p * 0.5f);
            n.push_back(p);
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = static_cast<uint32_t>(r * row + s), b = a + 1,
                           c = static_cast<uint32_t>((r + 1) * row + s), d = c + 1;
            // Rows run from the top down and columns towards +z from +x: (a, b, c) faces out.
            for (uint32_t i : {a, b, c, b, d, c})
                t.push_back(i);
        }
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetTriangles(std::move(t));
    return mesh;
}

}  // namespace content
