// bench_tunnel: a steady frame of the real game scene during a run at level 10, physics included,
// and the heap allocations such a frame makes (there should be none once the pool exists).
#include <benchmark/benchmark.h>

#include "CountingAllocator.h"

#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "player/ScoreManager.h"
#include "tunnel/TunnelManager.h"

namespace {

void BM_RunFrameAtLevel10(benchmark::State& state) {
    const auto levels =
        content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
    if (!levels) {
        state.SkipWithError(levels.error().c_str());
        return;
    }
    platform::Engine engine(10);
    engine.settings->SetInt("Level", 9);  // level 10 as the player counts
    content::BuildGameScene(engine, *levels);
    // Nobody steers: without its hit detector the run goes on, and the frame stays a running one.
    for (const auto& o : engine.scene.objects())
        if (o->name == "Hit Detector") o->SetActive(false);
    // The run starts as Play starts it, once the scene has had its first frame: the menu and
    // its character go, the run's music plays.
    engine.Frame(1.0 / 60.0);
    engine.scene.FindObjectOfType<EventManager>()->StartGame(false);
    // Scoring stays on, but the level stays 10: a level-up would add a pool and end the steady
    // state being measured.
    ScoreManager::levelUpRequiredScore = 1e9f;
    // A minute of play: every segment has been recycled with threats many times, and the pools
    // that reuse storage have reached their high-water marks.
    for (int i = 0; i < 3600; ++i)
        engine.Frame(1.0 / 60.0);

    long frames = 0;
    bench::allocations = 0;
    for (auto _ : state) {
        bench::counting = true;
        engine.Frame(1.0 / 60.0);
        bench::counting = false;
        ++frames;
    }
    const long allocations = bench::allocations.load();
    state.counters["allocs/frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["level"] = TunnelManager::currentLevel + 1;
    state.counters["objects"] = static_cast<double>(engine.scene.objects().size());
}
BENCHMARK(BM_RunFrameAtLevel10)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
