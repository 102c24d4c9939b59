// MeshCache: the GL buffers of every mesh drawn so far, uploaded again when the mesh changes.
//
// GlRenderer asks Get for each mesh it is about to draw (phase 8, GL thread). A mesh is uploaded
// the first time and again whenever its version() differs from the one uploaded; dynamic meshes
// get streaming buffers. Entries are keyed by the mesh's address but remember the mesh weakly,
// so a new mesh at a freed address is never drawn with the old one's buffers; Prune drops the
// entries of meshes that are gone. Vertex attributes: 0 position, 1 normal, 2 colour, 3 uv;
// missing normals or colours read as the context's current values (set by the renderer).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/Mesh.h"

namespace gl {

class MeshCache {
  public:
    struct Entry {
        std::weak_ptr<render::Mesh> mesh;
        unsigned vao = 0, vbo = 0, ibo = 0;
        uint64_t version = UINT64_MAX;
        int indexCount = 0;
        bool edges = false;  // every normal along an axis: a box-like mesh, drawn with edge lines
    };

    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // The current buffers of mesh, or nullptr when it has nothing to draw.
    const Entry* Get(const render::MeshRef& mesh);
    void Prune();
    int uploads() const { return uploads_; }

  private:
    void Upload(const render::Mesh& mesh, Entry& e);
    static void Release(Entry& e);

    std::unordered_map<const render::Mesh*, Entry> entries_;
    int uploads_ = 0;
};

}  // namespace gl
