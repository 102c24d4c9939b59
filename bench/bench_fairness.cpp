// bench_fairness: what the fairness check costs: recording a run of the real scene at the top
// speed, and searching every way through it, with and without keeping the best path's presses.
#include <benchmark/benchmark.h>

#include <string>

#include "content/LevelFile.h"
#include "fairness/PathSearch.h"
#include "fairness/RunRecorder.h"

namespace {

const content::LevelFile* Levels() {
    static const auto levels =
        content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
    return levels ? &*levels : nullptr;
}

// Level 34, where segments pass twelve and a half times a second.
constexpr fairness::RunSetup kRun{33, false, 7, 200};

void BM_RecordRun(benchmark::State& state) {
    if (!Levels()) return state.SkipWithError("assets/levels.toml does not load");
    int steps = 0;
    for (auto _ : state) {
        const fairness::Recording run = fairness::RecordRun(*Levels(), kRun);
        steps = run.steps();
        benchmark::DoNotOptimize(run.obstacles.data());
    }
    state.counters["steps"] = steps;
}
BENCHMARK(BM_RecordRun)->Unit(benchmark::kMillisecond);

void BM_BestPath(benchmark::State& state) {
    if (!Levels()) return state.SkipWithError("assets/levels.toml does not load");
    const fairness::Recording run = fairness::RecordRun(*Levels(), kRun);
    fairness::Steering steering;
    steering.keepPresses = state.range(0) != 0;
    fairness::Path path;
    for (auto _ : state) {
        path = fairness::BestPath(run, steering);
        benchmark::DoNotOptimize(path.margin);
    }
    state.counters["steps"] = run.steps();
    state.counters["margin"] = path.margin;
    state.counters["presses"] = static_cast<double>(path.presses.size());
}
BENCHMARK(BM_BestPath)->Arg(0)->Arg(1)->ArgNames({"keepPresses"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
