// MeshCache: uploading mesh arrays into one vertex buffer and one index buffer per mesh.
#include "platform/render/gl/MeshCache.h"

#include "platform/render/gl/GlApi.h"

#include <cmath>
#include <cstddef>

namespace gl {

namespace {

// Compares owners, not addresses, and works on an expired pointer too. A new mesh at a dead one's
// address therefore counts as different.
bool SameOwner(const std::weak_ptr<render::Mesh>& a, const render::MeshRef& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

// A unit normal lies along an axis when its largest component is about 1: (0, -1, 0) passes, (0,
// 0.7, 0.7) does not. One slanted normal, or no normals at all, makes the answer false.
bool AxisAligned(const std::vector<glm::vec3>& normals) {
    if (normals.empty()) return false;
    for (const glm::vec3& n : normals) {
        const glm::vec3 a = glm::abs(n);
        if (std::fmax(a.x, std::fmax(a.y, a.z)) < 0.999f) return false;
    }
    return true;
}

}  // namespace

MeshCache::~MeshCache() {
    for (auto& [mesh, e] : entries_)
        Release(e);
}

// Zeroing the names makes a second Release harmless and tells Upload to create new ones.
void MeshCache::Release(Entry& e) {
    if (e.vao) glDeleteVertexArrays(1, &e.vao);
    if (e.vbo) glDeleteBuffers(1, &e.vbo);
    if (e.ibo) glDeleteBuffers(1, &e.ibo);
    e.vao = e.vbo = e.ibo = 0;
}

// The entry belongs to the cache, and Prune may erase it, so the pointer is not to be kept past
// that.
const MeshCache::Entry* MeshCache::Get(const render::MeshRef& mesh) {
    if (!mesh || mesh->vertexCount() == 0 || mesh->triangleCount() == 0) return nullptr;
    Entry& e = entries_[mesh.get()];
    // Entries are keyed by address, which a new mesh can inherit. The old buffers are released
    // before the entry is overwritten, or their names would be lost.
    if (!SameOwner(e.mesh, mesh)) {
        Release(e);
        e = Entry{};
        e.mesh = mesh;
    }
    if (e.version != mesh->version()) Upload(*mesh, e);
    return &e;
}

void MeshCache::Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.mesh.expired()) {
            Release(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// Lays the arrays end to end in one buffer. With 24 vertices and all four arrays, positions start
// at 0, normals at 288, colours at 576 and uvs at 960, 1152 bytes in all.
void MeshCache::Upload(const render::Mesh& mesh, Entry& e) {
    if (!e.vao) {
        glGenVertexArrays(1, &e.vao);
        glGenBuffers(1, &e.vbo);
        glGenBuffers(1, &e.ibo);
    }
    const GLenum usage = mesh.isDynamic() ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    const size_t n = static_cast<size_t>(mesh.vertexCount());
    const size_t positions = n * sizeof(glm::vec3);
    const size_t normals = mesh.normals().size() * sizeof(glm::vec3);
    const size_t colors = mesh.colors().size() * sizeof(glm::vec4);
    const size_t uvs = mesh.uv().size() * sizeof(glm::vec2);

    glBindVertexArray(e.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions + normals + colors + uvs),
                 nullptr, usage);
    size_t at = 0;
    auto part = [&](GLuint index, const void* data, size_t bytes, GLint components) {
        // The vertex array remembers what was enabled, so an array the mesh no longer has must be
        // switched off. The draw then reads the constant set in DrawGroups.
        if (bytes == 0) {
            glDisableVertexAttribArray(index);
            return;
        }
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                        data);
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, 0,
                              reinterpret_cast<const void*>(at));
        at += bytes;
    };
    part(0, mesh.vertices().data(), positions, 3);
    part(1, mesh.normals().data(), normals, 3);
    part(2, mesh.colors().data(), colors, 4);
    part(3, mesh.uv().data(), uvs, 2);

    // The index buffer's binding is stored in the vertex array, so this has to happen while that
    // is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.triangles().size() * sizeof(uint32_t)),
                 mesh.triangles().data(), usage);
    glBindVertexArray(0);

    // Counts indices, not triangles: 12 triangles give 36.
    e.indexCount = static_cast<int>(mesh.triangles().size());
    e.edges = AxisAligned(mesh.normals());
    e.version = mesh.version();
    ++uploads_;
}

}  // namespace gl
