// Picture: a frame read back from the renderer, with the look-ups the renderer tests share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"
#include "platform/render/gl/GlRenderer.h"

namespace gltest {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top-down

    static Picture Read(const gl::GlRenderer& r) {
        Picture p;
        p.rgba = r.ReadPixels(p.width, p.height);
        return p;
    }
    // x from the left, y from the top.
    glm::ivec4 At(int x, int y) const {
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    glm::ivec4 At(glm::ivec2 p) const { return At(p.x, p.y); }
    bool Inside(glm::ivec2 p) const { return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; }
    // Pixels in [x0, x1) x [y0, y1) (top-down rows) for which pred holds.
    template <class Pred>
    int Count(int x0, int y0, int x1, int y1, Pred pred) const {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
                if (pred(At(x, y))) ++n;
        return n;
    }
    template <class Pred>
    int Count(Pred pred) const {
        return Count(0, 0, width, height, pred);
    }
    bool operator==(const Picture&) const = default;
};

// Where a world point lands in a picture of size w x h (x from the left, y from the top).
inline glm::ivec2 PixelOf(const glm::mat4& viewProjection, const glm::vec3& world, int w, int h) {
    const glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(w)),
            static_cast<int>((0.5f - ndc.y * 0.5f) * static_cast<float>(h))};
}

inline bool Red(const glm::ivec4& c) {
    return c.x > 120 && c.y < 40 && c.z < 40;
}
inline bool Green(const glm::ivec4& c) {
    return c.y > 120 && c.x < 40 && c.z < 40;
}

// A unit square facing a camera that looks along +z, wound clockwise as seen from it. Its
// normals lean a little, so it is not taken for a box face (those get dark edge lines).
inline render::MeshRef FacingSquare() {
    auto mesh = std::make_shared<render::Mesh>("square");
    mesh->SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
    const glm::vec3 n = glm::normalize(glm::vec3(0.1f, 0.1f, -1.0f));
    mesh->SetNormals({n, n, n, n});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

inline std::string Describe(const glm::ivec4& c) {
    return "rgba(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) +
           ", " + std::to_string(c.w) + ")";
}

}  // namespace gltest
