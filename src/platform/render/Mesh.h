// Mesh: triangles with per-vertex positions, normals, texture coordinates and colours.
//
// Meshes are assets, held by shared_ptr (MeshRef): every renderer that shows a mesh shows the
// same object. Content and behaviours build them on the main thread; the renderer reads them
// while drawing (phase 8) and uploads again whenever version() differs from what it uploaded.
//
// Contract:
//   - Every change (Set*, Clear, Recalculate*, MarkDynamic) bumps version().
//   - normals, uv and colors are empty or hold one entry per vertex. SetVertices with a new count
//     drops the ones that no longer match (set them again afterwards).
//   - triangles hold three indices per triangle, each below vertexCount(). Input that breaks
//     this is refused with one error line naming the mesh, and the mesh stays as it was.
//   - bounds() are those of the vertices as they are when asked: a write of the vertices only
//     marks them stale, and the next bounds() computes them once (a mesh reshaped every frame and
//     drawn once pays one pass, and nothing when nobody asks). SetBounds overrides them until the
//     next write of the vertices or RecalculateBounds.
//   - Winding: a triangle's front is the side from which a, b, c run clockwise (our world is
//     left-handed: +x right, +y up, +z forward). Its face normal is normalize(cross(b - a, c - a)),
//     which points out of the front. The GL backend draws with glFrontFace(GL_CW).
//   - MarkDynamic is a hint that the mesh changes often (the backend picks a streaming buffer).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Bounds.h"

namespace render {

class Mesh {
  public:
    Mesh() = default;
    explicit Mesh(std::string name) : name(std::move(name)) {}

    std::string name;

    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    const std::vector<glm::vec3>& normals() const { return normals_; }
    const std::vector<glm::vec2>& uv() const { return uv_; }
    const std::vector<glm::vec4>& colors() const { return colors_; }
    const std::vector<uint32_t>& triangles() const { return triangles_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }

    // Each returns false (and logs why) when the input is refused.
    bool SetVertices(std::vector<glm::vec3> vertices);
    // The same, copied into the storage the mesh already has: a mesh reshaped every frame
    // allocates nothing.
    bool AssignVertices(std::span<const glm::vec3> vertices);
    // The vertices to change in place (their count stays): counts as a write (a new version,
    // the bounds stale) when called. Write them before the renderer next reads the mesh.
    std::span<glm::vec3> EditVertices();
    bool SetNormals(std::vector<glm::vec3> normals);
    bool SetUV(std::vector<glm::vec2> uv);
    bool SetColors(std::vector<glm::vec4> colors);
    bool SetTriangles(std::vector<uint32_t> triangles);
    // Empties every array; name and the dynamic hint stay.
    void Clear();

    const Bounds& bounds() const;
    void SetBounds(const Bounds& bounds);
    void RecalculateBounds();
    // Smooth normals: each vertex gets the area-weighted sum of the face normals of the
    // triangles that use it, normalised. A vertex on no triangle of non-zero area gets (0, 0, 0).
    void RecalculateNormals();

    void MarkDynamic();
    bool isDynamic() const { return dynamic_; }

    uint64_t version() const { return version_; }

  private:
    bool FitsTriangles(size_t count) const;
    // Attributes that no longer match the vertex count go; the bounds follow the vertices.
    void DropUnmatched();
    void ComputeBounds() const;
    template <class T>
    bool MatchesVertices(const std::vector<T>& attribute, const char* what) const;

    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec3> normals_;
    std::vector<glm::vec2> uv_;
    std::vector<glm::vec4> colors_;
    std::vector<uint32_t> triangles_;
    uint32_t highestIndex_ = 0;  // of triangles_, when there are any
    // Cached: computed by bounds() when the vertices have changed since (boundsStale_).
    mutable Bounds bounds_;
    mutable bool boundsStale_ = false;
    bool dynamic_ = false;
    uint64_t version_ = 0;
};

using MeshRef = std::shared_ptr<Mesh>;

}  // namespace render
