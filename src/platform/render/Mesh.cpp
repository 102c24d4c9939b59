// Mesh: validated setters, bounds and smooth normals.
#include "platform/render/Mesh.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "platform/log/Log.h"

namespace render {

namespace {

void Refuse(const std::string& mesh, const std::string& why) {
    logging::Error("mesh '" + mesh + "': " + why + "; left unchanged");
}

}  // namespace

// An empty attribute passes whatever the vertex count, which is how a caller removes one. The
// check is against the present vertices, so those have to be set before the attributes that go
// with them.
template <class T>
bool Mesh::MatchesVertices(const std::vector<T>& attribute, const char* what) const {
    if (attribute.empty() || attribute.size() == vertices_.size()) return true;
    Refuse(name, std::string(what) + " has " + std::to_string(attribute.size()) + " entries for " +
                     std::to_string(vertices_.size()) + " vertices");
    return false;
}

// Compares with the cached highest index instead of scanning the triangles: with highestIndex_ at
// 7, a count of 8 fits and 7 is refused. The empty test comes first because Clear() leaves
// highestIndex_ as it was.
bool Mesh::FitsTriangles(size_t count) const {
    if (triangles_.empty() || highestIndex_ < count) return true;
    Refuse(name, std::to_string(count) + " vertices, but the triangles use index " +
                     std::to_string(highestIndex_) + " (Clear the mesh before shrinking it)");
    return false;
}

bool Mesh::SetVertices(std::vector<glm::vec3> vertices) {
    if (!FitsTriangles(vertices.size())) return false;
    vertices_ = std::move(vertices);
    DropUnmatched();
    return true;
}

bool Mesh::AssignVertices(std::span<const glm::vec3> vertices) {
    if (!FitsTriangles(vertices.size())) return false;
    vertices_.assign(vertices.begin(), vertices.end());
    DropUnmatched();
    return true;
}

std::span<glm::vec3> Mesh::EditVertices() {
    boundsStale_ = true;
    ++version_;
    return vertices_;
}

// Runs after the new vertices are in place, since it compares with their count. Attributes of
// equal size are kept, so moving a mesh's points leaves its old normals until they are set or
// recalculated.
void Mesh::DropUnmatched() {
    const size_t n = vertices_.size();
    if (normals_.size() != n) normals_.clear();
    if (uv_.size() != n) uv_.clear();
    if (colors_.size() != n) colors_.clear();
    boundsStale_ = true;
    ++version_;
}

bool Mesh::SetNormals(std::vector<glm::vec3> normals) {
    if (!MatchesVertices(normals, "normals")) return false;
    normals_ = std::move(normals);
    ++version_;
    return true;
}

bool Mesh::SetUV(std::vector<glm::vec2> uv) {
    if (!MatchesVertices(uv, "uv")) return false;
    uv_ = std::move(uv);
    ++version_;
    return true;
}

bool Mesh::SetColors(std::vector<glm::vec4> colors) {
    if (!MatchesVertices(colors, "colors")) return false;
    colors_ = std::move(colors);
    ++version_;
    return true;
}

bool Mesh::SetTriangles(std::vector<uint32_t> triangles) {
    if (triangles.size() % 3 != 0) {
        Refuse(name, std::to_string(triangles.size()) + " triangle indices is not a multiple of 3");
        return false;
    }
    // Every index is checked before anything is stored, so a refusal leaves the old triangles
    // whole. RecalculateNormals() indexes vertices_ with them unchecked, relying on this loop and
    // on FitsTriangles().
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (triangles[i] >= vertices_.size()) {
            Refuse(name, "triangle index " + std::to_string(triangles[i]) + " at position " +
                             std::to_string(i) + " is out of range for " +
                             std::to_string(vertices_.size()) + " vertices");
            return false;
        }
    }
    triangles_ = std::move(triangles);
    highestIndex_ =
        triangles_.empty() ? 0 : *std::max_element(triangles_.begin(), triangles_.end());
    ++version_;
    return true;
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    triangles_.clear();
    bounds_ = Bounds();
    boundsStale_ = false;
    ++version_;
}

void Mesh::SetBounds(const Bounds& bounds) {
    bounds_ = bounds;
    // Clearing the flag makes the override hold; with it set, bounds() would compute over the
    // given box.
    boundsStale_ = false;
    ++version_;
}

const Bounds& Mesh::bounds() const {
    if (boundsStale_) ComputeBounds();
    return bounds_;
}

// Computes even when the bounds are not stale, which is how a box given to SetBounds() gets
// replaced.
void Mesh::RecalculateBounds() {
    ComputeBounds();
    ++version_;
}

// Const because bounds() calls it while reading: it writes only the mutable cache and leaves
// version_ alone.
void Mesh::ComputeBounds() const {
    boundsStale_ = false;
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starts from the first vertex, not from zero, so a mesh away from the origin gets a box that
    // does not reach back to it.
    glm::vec3 lo = vertices_[0], hi = vertices_[0];
    for (const glm::vec3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> sum(vertices_.size(), glm::vec3(0.0f));
    for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        const uint32_t ia = triangles_[t], ib = triangles_[t + 1], ic = triangles_[t + 2];
        const glm::vec3& a = vertices_[ia];
        // The unnormalised cross product is twice the area: larger faces weigh more.
        const glm::vec3 n = glm::cross(vertices_[ib] - a, vertices_[ic] - a);
        sum[ia] += n;
        sum[ib] += n;
        sum[ic] += n;
    }
    for (glm::vec3& n : sum) {
        const float len = glm::length(n);
        // Opposite faces can cancel out and unused vertices sum to nothing, so the length is
        // tested before dividing.
        n = len > 1e-20f ? n / len : glm::vec3(0.0f);
    }
    normals_ = std::move(sum);
    ++version_;
}

void Mesh::MarkDynamic() {
    dynamic_ = true;
    ++version_;
}

}  // namespace render
