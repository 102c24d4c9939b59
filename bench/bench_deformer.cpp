// bench_deformer: grouping a mesh's vertices (the spatial hash against the all-pairs scan) and
// one frame of a deformer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "content/Pulse.h"
#include "effects/MeshDeformer.h"
#include "effects/VertexList.h"
#include "platform/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

namespace {

// A rippled sheet of 125 x 100 quads, four own vertices each (flat shading): 50,000 vertices
// that meet in 12,726 corners, as a hard-edged mesh keeps them.
struct Sheet {
    std::vector<glm::vec3> positions, normals;
    Sheet() {
        constexpr int columns = 125, rows = 100;
        auto at = [](int x, int y) {
            const float fx = static_cast<float>(x) * 0.1f, fy = static_cast<float>(y) * 0.1f;
            return glm::vec3(fx, fy, 0.3f * std::sin(fx) * std::cos(fy));
        };
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
                    positions.push_back(at(x + dx, y + dy));
                    normals.push_back({0.0f, 0.0f, 1.0f});
                }
    }
};

const Sheet& TheSheet() {
    static const Sheet sheet;
    return sheet;
}

bool Same(const VertexList& a, const VertexList& b) {
    if (a.vertices.size() != b.vertices.size()) return false;
    for (size_t g = 0; g < a.vertices.size(); ++g) {
        const Vertex& x = *a.vertices[g];
        const Vertex& y = *b.vertices[g];
        if (x.indices != y.indices || std::memcmp(&x.oVertex, &y.oVertex, sizeof x.oVertex) != 0 ||
            std::memcmp(&x.normal, &y.normal, sizeof x.normal) != 0)
            return false;
    }
    return true;
}

using GroupFn = VertexList (*)(std::span<const glm::vec3>, std::span<const glm::vec3>);

void Grouping(benchmark::State& state, GroupFn group) {
    const Sheet& s = TheSheet();
    size_t groups = 0;
    for (auto _ : state) {
        VertexList list = group(s.positions, s.normals);
        groups = list.vertices.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["vertices"] = static_cast<double>(s.positions.size());
    state.counters["groups"] = static_cast<double>(groups);
}

void BM_GroupSpatialHash(benchmark::State& state) {
    Grouping(state, &VertexList::Group);
    // Checked once, outside the timing: the hash makes exactly the scan's groups.
    const Sheet& s = TheSheet();
    if (!Same(VertexList::Group(s.positions, s.normals),
              VertexList::GroupAllPairs(s.positions, s.normals)))
        state.SkipWithError("the hashed groups differ from the all-pairs groups");
}
BENCHMARK(BM_GroupSpatialHash)->Unit(benchmark::kMillisecond);

void BM_GroupAllPairs(benchmark::State& state) {
    Grouping(state, &VertexList::GroupAllPairs);
}
BENCHMARK(BM_GroupAllPairs)->Unit(benchmark::kMillisecond)->Iterations(3);

// One engine frame with a solid deformer on the menu's icosphere (3,840 vertices, 642 groups),
// recomputing its targets every frame (the worst case; by default every 0.1 s).
void BM_DeformerFrame(benchmark::State& state) {
    platform::Engine engine(1);
    scene::SceneObject& o = engine.scene.Create("Shape");
    o.AddBehaviour<render::MeshRenderer>(content::IcosphereMesh("Ico", 3),
                                         std::make_shared<render::Material>());
    auto& deformer = o.AddBehaviour<MeshDeformer>();
    deformer.m_rate = 0.0f;
    deformer.deformationType = state.range(0) ? DefromationType::Fractured : DefromationType::Solid;
    engine.Frame(1.0 / 60.0);
    for (auto _ : state)
        engine.Frame(1.0 / 60.0);
    state.SetLabel(state.range(0) ? "fractured" : "solid");
}
BENCHMARK(BM_DeformerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
