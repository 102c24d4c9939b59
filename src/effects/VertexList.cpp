// VertexList: vertex groups, built with a spatial hash or, for reference, by scanning all pairs.
#include "effects/VertexList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

// Gathers mesh vertices lying at practically the same place into shared groups. Group finds
// candidates through a hash of grid cells, while GroupAllPairs scans the list itself. Both match
// against a group's tVertex, which joining never moves, so a group stays in the cell it was filed
// under for the whole walk.
struct Cell {
    int64_t x, y, z;
    bool operator==(const Cell&) const = default;
};

// The shifts between coordinates make their order count, and the last one folds high bits into the
// low ones. Unsigned arithmetic wraps harmlessly, and a collision costs only time because
// operator== decides.
struct CellHash {
    size_t operator()(const Cell& c) const {
        uint64_t h = static_cast<uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(c.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// Far beyond any coordinate whose neighbours could be coincident with it at float precision,
// and small enough that a neighbour (+-1) cannot overflow.
constexpr double kCellLimit = 4.0e18;

// Needs a finite v, since a NaN would pass through the clamp into the integer cast. Floor keeps
// the cells beside zero apart: -0.00001 gives -0.5 and cell -1, where truncation would put it in
// cell 0 with +0.00001.
int64_t CellIndex(float v) {
    const double c = std::floor(static_cast<double>(v) / VertexList::cellSize);
    return static_cast<int64_t>(std::clamp(c, -kCellLimit, kCellLimit));
}

bool Finite(const glm::vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

glm::vec3 NormalAt(std::span<const glm::vec3> normals, size_t i) {
    return i < normals.size() ? normals[i] : glm::vec3(0.0f);
}

std::span<const glm::vec3> UsableNormals(std::span<const glm::vec3> positions,
                                         std::span<const glm::vec3> normals) {
    return normals.size() == positions.size() ? normals : std::span<const glm::vec3>();
}

}  // namespace

bool VertexList::Coincident(const glm::vec3& a, const glm::vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < toleranceSquared;
}

void VertexList::Add(std::shared_ptr<Vertex> vertex) {
    vertices.push_back(std::move(vertex));
}

bool VertexList::Contains(const glm::vec3& position) const {
    for (const auto& v : vertices)
        if (Coincident(v->tVertex, position)) return true;
    return false;
}

void VertexList::TryAddIndex(const glm::vec3& position, const glm::vec3& normal, int32_t index) {
    for (const auto& v : vertices)
        if (Coincident(v->tVertex, position)) v->AddIndex(index, normal);
}

VertexList VertexList::GroupAllPairs(std::span<const glm::vec3> positions,
                                     std::span<const glm::vec3> normals) {
    normals = UsableNormals(positions, normals);
    VertexList list;
    for (size_t i = 0; i < positions.size(); ++i) {
        const glm::vec3& p = positions[i];
        const glm::vec3 n = NormalAt(normals, i);
        const auto index = static_cast<int32_t>(i);
        // Contains has to choose the branch because TryAddIndex does not report whether it found a
        // group.
        if (list.Contains(p))
            list.TryAddIndex(p, n, index);
        else
            list.Add(std::make_shared<Vertex>(p, n, index));
    }
    return list;
}

VertexList VertexList::Group(std::span<const glm::vec3> positions,
                             std::span<const glm::vec3> normals) {
    normals = UsableNormals(positions, normals);
    VertexList list;
    // Each cell holds a chain of group numbers: head by cell, then next by group.
    std::unordered_map<Cell, int, CellHash> head;
    // There are never more cells or groups than positions, so this reservation avoids rehashing
    // during the walk.
    head.reserve(positions.size());
    std::vector<int> next;
    next.reserve(positions.size());

    for (size_t i = 0; i < positions.size(); ++i) {
        const glm::vec3& p = positions[i];
        const glm::vec3 n = NormalAt(normals, i);
        const auto index = static_cast<int32_t>(i);
        const bool finite = Finite(p);
        bool joined = false;
        Cell c{0, 0, 0};
        if (finite) {
            c = {CellIndex(p.x), CellIndex(p.y), CellIndex(p.z)};
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy)
                    for (int64_t dz = -1; dz <= 1; ++dz) {
                        const auto found = head.find({c.x + dx, c.y + dy, c.z + dz});
                        if (found == head.end()) continue;
                        // The walk goes on after a match, as the vertex must join every coincident
                        // group just as in GroupAllPairs. Each group sits in one cell, so none
                        // gets the index twice.
                        for (int g = found->second; g >= 0; g = next[g]) {
                            Vertex& v = *list.vertices[g];
                            if (Coincident(v.tVertex, p)) {
                                v.AddIndex(index, n);
                                joined = true;
                            }
                        }
                    }
        }
        if (joined) continue;
        const int g = static_cast<int>(list.vertices.size());
        list.Add(std::make_shared<Vertex>(p, n, index));
        // Grows even for a non-finite position, which is never hashed, so that next stays indexed
        // by group number.
        next.push_back(-1);
        if (finite) {
            // A new group goes to the front of its cell's chain: if the head is 2 and g is 5,
            // next[5] becomes 2 and the head 5, giving 5, 2, -1.
            auto [slot, fresh] = head.try_emplace(c, g);
            if (!fresh) {
                next[g] = slot->second;
                slot->second = g;
            }
        }
    }
    return list;
}

std::string VertexList::ToString() const {
    std::string out = "Length " + std::to_string(vertices.size()) + "  \n";
    for (const auto& v : vertices)
        out += v->ToString();
    return out;
}
