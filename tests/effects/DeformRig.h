// DeformRig: an engine with one deformed shape (and optionally a sampler without a source,
// whose shared array the test writes), for the deformer, sampler and follower tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "effects/MeshDeformer.h"
#include "effects/SimpleFFT.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

namespace deformtest {

constexpr double kFrame = 1.0 / 60.0;
inline const float kDt = static_cast<float>(kFrame);

// `count` separate points along x, `spacing` apart, each with the normal (0, 1, 0): one group
// per vertex, pushed straight up.
inline render::MeshRef PointsMesh(int count, float spacing = 0.5f) {
    auto mesh = std::make_shared<render::Mesh>("Points");
    std::vector<glm::vec3> v, n;
    for (int i = 0; i < count; ++i) {
        v.push_back({spacing * static_cast<float>(i), 0.0f, 0.0f});
        n.push_back({0.0f, 1.0f, 0.0f});
    }
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    return mesh;
}

// Collects log lines while it lives.
struct LogLines {
    std::vector<std::string> lines;
    LogLines() {
        logging::SetCapture([this](logging::Level, std::string_view l) { lines.emplace_back(l); });
    }
    ~LogLines() { logging::SetCapture(nullptr); }
    bool Has(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

struct DeformRig {
    platform::Engine engine;
    render::MeshRef source;
    SimpleFFT* fft = nullptr;
    scene::SceneObject* shape = nullptr;
    render::MeshRenderer* renderer = nullptr;
    MeshDeformer* deformer = nullptr;

    // Settings that make the amount plain: no random factor, targets every frame, no shuffle,
    // and easing that lands on the target in one frame.
    explicit DeformRig(render::MeshRef mesh, bool withSampler = false, uint64_t seed = 3)
        : engine(seed), source(std::move(mesh)) {
        // Without a source the sampler warns once and keeps its zero array for the test to fill.
        if (withSampler) fft = &engine.scene.Create("Sampler").AddBehaviour<SimpleFFT>();
        shape = &engine.scene.Create("Shape");
        renderer = &shape->AddBehaviour<render::MeshRenderer>(source,
                                                              std::make_shared<render::Material>());
        deformer = &shape->AddBehaviour<MeshDeformer>();
        deformer->randomPower = 0.0f;
        deformer->m_rate = 0.0f;
        deformer->shuffleVertices = false;
        deformer->speed = 60.0f;
        deformer->power = 1.0f;
    }
    void Frame(double seconds = kFrame) { engine.Frame(seconds); }
    void Frames(int n, double seconds = kFrame) {
        for (int i = 0; i < n; ++i)
            Frame(seconds);
    }
    // The sampler's shared array (after the first frame).
    std::vector<float>& spectrum() { return *fft->Spectrum(); }
    const std::vector<glm::vec3>& vertices() const { return deformer->mesh()->vertices(); }
};

}  // namespace deformtest
