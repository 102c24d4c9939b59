// bench_autopilot: a steady frame of a run the autopilot plays, watched by the liveness guard, and
// the heap allocations such a frame makes, the autopilot's and the guard's part apart (that part
// makes none), for the perfect pilot and for the person the difficulty chart plays; and a read
// of the screens.
#include <benchmark/benchmark.h>

#include "CountingAllocator.h"

#include "autopilot/Autopilot.h"
#include "autopilot/LivenessGuard.h"
#include "autopilot/Screens.h"
#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/outside/LocalAdverts.h"
#include "platform/outside/LocalReview.h"
#include "player/PlayerController.h"
#include "player/ScoreManager.h"
#include "tunnel/TunnelManager.h"

namespace {

// Counts what the guard and the autopilot allocate in their part of the frame (phase 1), apart
// from the rest of the frame.
long g_pilotAllocations = 0;
struct Counted : input::Source {
    input::Source* inner = nullptr;
    void Pump(input::Input& in, double t) override {
        const long before = bench::allocations.load();
        inner->Pump(in, t);
        g_pilotAllocations += bench::allocations.load() - before;
    }
};

// The program's own wiring: local adverts and review, the guard around the autopilot.
struct Game {
    platform::Engine engine{10};
    std::unique_ptr<autopilot::Autopilot> pilot;
    std::unique_ptr<autopilot::LivenessGuard> guard;
    Counted counted;

    bool Build(benchmark::State& state, int storedLevel,
               const autopilot::Skill& skill = autopilot::Skill::perfect) {
        const auto levels =
            content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
        if (!levels) {
            state.SkipWithError(levels.error().c_str());
            return false;
        }
        engine.settings->SetInt("Level", storedLevel);
        engine.adverts = std::make_unique<outside::LocalAdverts>(engine.scene);
        engine.review = std::make_unique<outside::LocalReview>(engine.scene);
        content::BuildGameScene(engine, *levels);
        pilot = std::make_unique<autopilot::Autopilot>(engine, skill);
        guard = std::make_unique<autopilot::LivenessGuard>(engine);
        guard->watched = pilot.get();
        counted.inner = guard.get();
        engine.inputSource = &counted;
        return true;
    }
    bool RunInPlay() {
        const auto* player = engine.scene.FindObjectOfType<PlayerController>();
        return player && player->acceptInput && !EventManager::TunnelFlexStop;
    }
};

void RunFrame(benchmark::State& state, const autopilot::Skill& skill) {
    Game game;
    if (!game.Build(state, 9, skill)) return;  // level 10 as the player counts
    platform::Engine& engine = game.engine;
    // The autopilot steers for real, but nothing it misses ends the run, and the level stays:
    // a hit or a level-up would end the steady state being measured.
    for (const auto& o : engine.scene.objects())
        if (o->name == "Hit Detector") o->SetActive(false);
    ScoreManager::levelUpRequiredScore = 1e9f;
    // The autopilot presses Play itself; then a minute of play, so that every pool and list has
    // reached its high-water mark.
    for (int i = 0; i < 3600 || !game.RunInPlay(); ++i) {
        engine.Frame(1.0 / 60.0);
        if (i > 7200) {
            state.SkipWithError("the autopilot never started a run");
            return;
        }
    }

    long frames = 0;
    const int steps = game.pilot->steps();
    bench::allocations = 0;
    g_pilotAllocations = 0;
    for (auto _ : state) {
        bench::counting = true;
        engine.Frame(1.0 / 60.0);
        bench::counting = false;
        ++frames;
    }
    if (!game.RunInPlay()) state.SkipWithError("the run stopped while being measured");
    const long allocations = bench::allocations.load();
    state.counters["allocs/frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["allocs"] = static_cast<double>(allocations);
    // Of those, what the guard and the autopilot made.
    state.counters["pilot_allocs"] = static_cast<double>(g_pilotAllocations);
    state.counters["steps"] = game.pilot->steps() - steps;
    state.counters["stalls"] = game.guard->stalls();
}
void BM_AutopilotRunFrame(benchmark::State& state) {
    RunFrame(state, autopilot::Skill::perfect);
}
BENCHMARK(BM_AutopilotRunFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3600)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);

// The person keeps a quarter of a second of what it saw.
void BM_AutopilotRunFramePerson(benchmark::State& state) {
    RunFrame(state, autopilot::Skill::person);
}
BENCHMARK(BM_AutopilotRunFramePerson)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3600)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);

// One read of what is on screen, over the game-over menu and the run under it.
void BM_ScreensReadGameOver(benchmark::State& state) {
    Game game;
    if (!game.Build(state, 0)) return;
    platform::Engine& engine = game.engine;
    engine.Frame(1.0 / 60.0);
    auto* flow = engine.scene.FindObjectOfType<EventManager>();
    flow->StartGame(false);
    for (int i = 0; i < 120; ++i)
        engine.Frame(1.0 / 60.0);
    flow->GameOverMenu();
    engine.inputSource = nullptr;  // nobody presses anything
    for (int i = 0; i < 120; ++i)
        engine.Frame(1.0 / 60.0);
    autopilot::Screens screens(engine);
    screens.Read();
    bench::allocations = 0;
    for (auto _ : state) {
        bench::counting = true;
        screens.Read();
        bench::counting = false;
        benchmark::DoNotOptimize(screens.fingerprint());
    }
    state.counters["allocs"] = static_cast<double>(bench::allocations.load());
    state.counters["controls"] = static_cast<double>(screens.controls().size());
    state.SetLabel(std::string(screens.topName()));
}
BENCHMARK(BM_ScreensReadGameOver)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
