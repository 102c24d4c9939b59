// bench_frame: one engine frame with many behaviours, and the cost of finds.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Engine.h"

namespace {

// Built with append: gcc 12 warns falsely (-Wrestrict) on "literal" + std::string when inlined.
std::string Name(const char* prefix, int i) {
    std::string s(prefix);
    s.append(std::to_string(i));
    return s;
}

// The empty override still gives the engine an Update to call, so the figure is the cost of the
// frame and its calls, not of any work in them.
class Empty : public scene::Behaviour {
  public:
    void Update() override {}
};

// Overrides both callbacks, so a frame may tick it more than once; the writes to ticks give each
// call a little work.
class Counter : public scene::Behaviour {
  public:
    int ticks = 0;
    void Update() override { ++ticks; }
    void FixedUpdate() override { ++ticks; }
};

// Puts one B on each of n objects, n being the benchmark's Arg. The first frame runs before the
// loop, which keeps one-time work out of the timing.
template <class B>
void FrameWithBehaviours(benchmark::State& state) {
    platform::Engine engine(1);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        engine.scene.Create(Name("b", i)).AddBehaviour<B>();
    engine.Frame(1.0 / 60.0);  // starts
    for (auto _ : state)
        engine.Frame(1.0 / 60.0);
    // An item is one behaviour in one frame: 10 iterations with n = 1000 count as 10,000, however
    // many callbacks B has.
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FrameEmptyBehaviours(benchmark::State& state) {
    FrameWithBehaviours<Empty>(state);
}
BENCHMARK(BM_FrameEmptyBehaviours)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameCountingBehaviours(benchmark::State& state) {
    FrameWithBehaviours<Counter>(state);
}
BENCHMARK(BM_FrameCountingBehaviours)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FindByNameAmong1000(benchmark::State& state) {
    platform::Engine engine(1);
    for (int i = 0; i < 1000; ++i)
        engine.scene.Create(Name("o", i));
    // Has to match the last name the loop above makes, so it changes with the count of 1000. Built
    // here, the string costs the timed loop nothing.
    const std::string last = "o999";
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.scene.Find(last));
}
BENCHMARK(BM_FindByNameAmong1000)->Unit(benchmark::kMicrosecond);

void BM_InstantiateSegment(benchmark::State& state) {
    // A tunnel segment's shape: a root with 8 walls and 8 threats.
    platform::Engine engine(1);
    auto& segment = engine.scene.Create("segment");
    for (int i = 0; i < 16; ++i)
        engine.scene.Create("part", &segment).AddBehaviour<Empty>();
    for (auto _ : state) {
        // No frame runs in this loop, so the flush is called by hand; the time covers copying and
        // removal together.
        engine.scene.Destroy(engine.scene.Instantiate(segment));
        engine.scene.FlushDestroys();
    }
}
BENCHMARK(BM_InstantiateSegment)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
