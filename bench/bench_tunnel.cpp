// bench_tunnel: a steady frame of the real game scene during a run, physics included, and the
// heap allocations such a frame makes (there should be none once the pools exist): at level 10,
// and at every level of both modes (scripts/bench takes the worst of those).
#include <benchmark/benchmark.h>

#include <memory>

#include "CountingAllocator.h"
#include "Spread.h"
#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "effects/AnimateTunnelManager.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "player/ScoreManager.h"
#include "tunnel/TunnelManager.h"

namespace {

// A run at one level and mode, a minute in. Kept between the repetitions of one benchmark, so
// each repetition measures the same steady run rather than building it again.
struct Run {
    int level = 0;  // as the player counts
    bool crazy = false;
    std::unique_ptr<platform::Engine> engine;
};

const content::LevelFile* Levels(benchmark::State& state) {
    static const auto levels =
        content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
    if (!levels) {
        state.SkipWithError(levels.error().c_str());
        return nullptr;
    }
    return &*levels;
}

Run run;

platform::Engine* SteadyRun(benchmark::State& state, int level, bool crazy) {
    if (run.engine && run.level == level && run.crazy == crazy) return run.engine.get();
    run.engine.reset();
    const content::LevelFile* levels = Levels(state);
    if (!levels) return nullptr;
    run.level = level;
    run.crazy = crazy;
    run.engine = std::make_unique<platform::Engine>(10);
    platform::Engine& engine = *run.engine;
    engine.settings->SetInt("Level", level - 1);
    engine.settings->SetInt("CrazyMode", crazy ? 1 : 0);
    content::BuildGameScene(engine, *levels);
    // Nobody steers: without its hit detector the run goes on, and the frame stays a running one.
    for (const auto& o : engine.scene.objects())
        if (o->name == "Hit Detector") o->SetActive(false);
    // The run starts as Play starts it, once the scene has had its first frame: the menu and
    // its character go, the run's music plays.
    engine.Frame(1.0 / 60.0);
    engine.scene.FindObjectOfType<EventManager>()->StartGame(false);
    // Scoring stays on, but the level stays: a level-up would add a pool and end the steady
    // state being measured.
    ScoreManager::levelUpRequiredScore = 1e9f;
    // A minute of play: every segment has been recycled with threats many times, and the pools
    // that reuse storage have reached their high-water marks.
    for (int i = 0; i < 3600; ++i)
        engine.Frame(1.0 / 60.0);
    return &engine;
}

void MeasureRun(benchmark::State& state, int level, bool crazy) {
    platform::Engine* engine = SteadyRun(state, level, crazy);
    if (!engine) return;
    long frames = 0;
    bench::allocations = 0;
    for (auto _ : state) {
        bench::counting = true;
        engine->Frame(1.0 / 60.0);
        bench::counting = false;
        ++frames;
    }
    const long allocations = bench::allocations.load();
    state.counters["allocs/frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["level"] = TunnelManager::currentLevel + 1;
    state.counters["crazy"] = AnimateTunnelManager::IsCrazyMode ? 1 : 0;
    state.counters["objects"] = static_cast<double>(engine->scene.objects().size());
}

void BM_RunFrameAtLevel10(benchmark::State& state) {
    MeasureRun(state, 10, false);
}
BENCHMARK(BM_RunFrameAtLevel10)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->Apply(bench::WithSpread);

// Every level of both modes: range(0) the level as the player counts it, range(1) crazy mode.
void BM_RunFrame(benchmark::State& state) {
    MeasureRun(state, static_cast<int>(state.range(0)), state.range(1) != 0);
}
BENCHMARK(BM_RunFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 40, 1), {0, 1}})
    ->ArgNames({"level", "crazy"})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.1)
    ->Repetitions(3)
    ->Apply(bench::WithSpread);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The last run goes before the program's other statics do.
    run.engine.reset();
    return 0;
}
