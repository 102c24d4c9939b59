// bench_rendersound: mixer throughput, mesh normals, the rendering phase over a large scene.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/sound/SoundPlayer.h"

// Times four jobs on their own: mixing looping voices into a float buffer, recomputing the normals
// of a grid mesh, running the rendering phase with a null renderer, and stepping a full particle
// effect. Each benchmark builds its scene or data before its timed loop, so setup is not counted.
static void BM_MixDeviceBuffer(benchmark::State& state) {
    platform::Engine e(1);
    const int voices = static_cast<int>(state.range(0));
    for (int i = 0; i < voices; ++i) {
        // Even voices get 48000 and 1, odd ones 44100 and 2, so Arg(1) measures only the first
        // pairing while 8 and 32 split evenly.
        auto& p = e.scene.Create("p").AddBehaviour<sound::SoundPlayer>(
            sound::Clip::Sine("s", 440, 10.0, 0.1f, i % 2 ? 44100 : 48000, 1 + i % 2));
        // Looping keeps the voices playing however many buffers are mixed, which the item count
        // relies on.
        p.loop = true;
        p.Play();
    }
    std::vector<float> out(2 * 512);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        e.sound.Mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    // An item is one voice's share of one frame: 8 voices give 4096 per pass.
    state.SetItemsProcessed(state.iterations() * 512 * voices);
}
BENCHMARK(BM_MixDeviceBuffer)->Arg(1)->Arg(8)->Arg(32);

static void BM_RecalculateNormals(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));  // grid n x n
    render::Mesh m("grid");
    std::vector<glm::vec3> v;
    std::vector<uint32_t> t;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            v.push_back({float(x), float((x * y) % 3), float(y)});
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // With n = 64, the cell at x = 1, y = 1 has a = 66 and b = 131, the vertex one row on.
            uint32_t a = y * (n + 1) + x, b = a + n + 1;
            t.insert(t.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    m.SetVertices(v);
    m.SetTriangles(t);
    for (auto _ : state)
        m.RecalculateNormals();
    state.SetItemsProcessed(state.iterations() * 2 * n * n);
}
BENCHMARK(BM_RecalculateNormals)->Arg(64);

static void BM_RenderFrameHeadless(benchmark::State& state) {
    platform::Engine e(1);
    auto& cam = e.scene.Create("cam");
    cam.tag = "MainCamera";
    cam.AddBehaviour<render::Camera>();
    for (int i = 0; i < state.range(0); ++i)
        e.scene.Create("seg").AddBehaviour<render::MeshRenderer>();
    for (auto _ : state)
        render::RenderFrame(e.scene, e.cameras, nullptr);
}
BENCHMARK(BM_RenderFrameHeadless)->Arg(1000)->Arg(5000);

static void BM_ParticleUpdate(benchmark::State& state) {
    platform::Engine e(1);
    auto& fx = e.scene.Create("fx").AddBehaviour<render::ParticleEffect>();
    fx.maxParticles = 1000;
    // One 1/60 s frame at this rate asks for about 16,667 particles, far over the cap of 1000, and
    // the huge lifetime keeps them from expiring.
    fx.emissionRate = 1e6f;
    fx.lifetime = 1e9f;
    fx.Play();
    e.Frame(1.0 / 60);
    for (auto _ : state)
        e.Frame(1.0 / 60);
}
BENCHMARK(BM_ParticleUpdate);

BENCHMARK_MAIN();
