// bench_routines: resuming many timed routines in one frame's routine phase.
#include <benchmark/benchmark.h>

#include "platform/Engine.h"

namespace {

// Measures three routine costs: resuming routines that wake every frame, running frames while
// routines wait on a timer, and starting routines that end at once. The first two share one
// template, which starts n endless routines on a single owner and then times whole engine frames.
routine::Routine Forever(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await routine::NextFrame{};
    }
}

routine::Routine Sleeper(int* ticks) {
    for (;;) {
        ++*ticks;
        // At 60 frames a second this wait spans about 15 frames, so most timed frames find the
        // routines still waiting.
        co_await routine::Seconds{0.25f};
    }
}

template <routine::Routine (*Make)(int*)>
void Routines(benchmark::State& state) {
    platform::Engine engine(1);
    auto& owner = engine.scene.Create("owner").AddBehaviour<scene::Behaviour>();
    int ticks = 0;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        owner.StartRoutine(Make(&ticks));
    for (auto _ : state)
        engine.Frame(1.0 / 60.0);
    benchmark::DoNotOptimize(ticks);
    // Counts each routine once per frame, whether or not it resumed.
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Resume10000NextFrame(benchmark::State& state) {
    Routines<Forever>(state);
}
BENCHMARK(BM_Resume10000NextFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Frame10000SecondsWaits(benchmark::State& state) {
    Routines<Sleeper>(state);
}
BENCHMARK(BM_Frame10000SecondsWaits)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StartAndFinish(benchmark::State& state) {
    platform::Engine engine(1);
    auto& owner = engine.scene.Create("owner").AddBehaviour<scene::Behaviour>();
    int ticks = 0;
    auto once = [](int* t) -> routine::Routine {
        ++*t;
        co_return;
    };
    // The body never suspends, and no engine frame runs in this loop.
    for (auto _ : state)
        owner.StartRoutine(once(&ticks));
    benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_StartAndFinish);

}  // namespace

BENCHMARK_MAIN();
