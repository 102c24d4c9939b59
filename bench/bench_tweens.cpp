// bench_tweens: one frame's advance of 10,000 playing tweens, and what tweens cost around it.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Group.h"

namespace {

// Times the tween system alone, by calling Advance directly instead of running whole engine
// frames. Three benchmarks advance 10,000 endless tweens or sequences: one kind of move, a mix of
// properties, and multi-step sequences. The other two cover the costs around that: adding a short
// tween every frame, and looking up the tweens of one object. The engine and its objects are built
// before each timed loop, and the fixed 1/60 s step keeps passes comparable.
constexpr int count = 10000;
constexpr float frame = 1.0f / 60.0f;

std::vector<scene::SceneObject*> Objects(platform::Engine& engine, int n) {
    std::vector<scene::SceneObject*> out;
    for (int i = 0; i < n; ++i)
        out.push_back(&engine.scene.Create("Piece " + std::to_string(i)));
    return out;
}

// 10,000 objects, each with a local position tween that loops for ever.
void BM_Advance10kLocalMoves(benchmark::State& state) {
    platform::Engine engine;
    // Endless loops keep the load constant: a single 1 s pass would be over after about 60
    // advances, leaving the rest of the run with nothing to move.
    for (scene::SceneObject* o : Objects(engine, count))
        engine.tweens.Play(tween::LocalMove(o->transform(), {1, 2, 3}, 1.0f).SetLoops(-1));
    for (auto _ : state) {
        engine.tweens.Advance(frame, frame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Advance10kLocalMoves)->Unit(benchmark::kMicrosecond);

// Every kind of property, eases mixed, one in ten tweens unscaled.
void BM_Advance10kMixed(benchmark::State& state) {
    platform::Engine engine;
    auto material = std::make_shared<render::Material>();
    const tween::Ease eases[] = {tween::Ease::OutQuad, tween::Ease::Linear, tween::Ease::InOutSine,
                                 tween::Ease::OutBack};
    std::vector<scene::SceneObject*> objects = Objects(engine, count);
    for (int i = 0; i < count; ++i) {
        scene::SceneObject& o = *objects[i];
        scene::Transform& t = o.transform();
        tween::Tween tw;
        // Each kind gets 1250 of the 10,000 tweens. The kinds that need a group, graphic or camera
        // add one to their own object here, outside the timed loop.
        switch (i % 8) {
            case 0:
                tw = tween::LocalMove(t, {1, 2, 3}, 1.0f);
                break;
            case 1:
                tw = tween::LocalMoveX(t, 4, 1.0f);
                break;
            case 2:
                tw = tween::LocalScale(t, {2, 1, 2}, 1.0f);
                break;
            case 3:
                tw = tween::LocalRotateEuler(t, {11, 20, -11}, 1.0f);
                break;
            case 4:
                tw = tween::Fade(o.AddBehaviour<ui::Group>(), 0, 1.0f);
                break;
            case 5:
                tw = tween::Color(o.AddBehaviour<ui::Graphic>(), {1, 0, 0, 1}, 1.0f);
                break;
            case 6:
                // These 1250 tweens all target the one shared material, unlike the other cases,
                // which each work on their own object.
                tw = tween::Color(material, {0, 1, 0, 1}, 1.0f);
                break;
            case 7:
                tw = tween::FieldOfView(o.AddBehaviour<render::Camera>(), 90, 1.0f);
                break;
        }
        // Since 4 divides 8, each kind keeps one ease: cases 0 and 4 use OutQuad, cases 3 and 7
        // OutBack. Unscaled tweens fall only on even cases, as i = 0, 10, 20, 30 gives cases 0, 2,
        // 4, 6.
        engine.tweens.Play(tw.SetEase(eases[i % 4]).SetLoops(-1).SetUnscaled(i % 10 == 0));
    }
    for (auto _ : state) {
        engine.tweens.Advance(frame, frame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Advance10kMixed)->Unit(benchmark::kMicrosecond);

// The crazy-mode slide: one looping three-step sequence per wall piece, 10,000 pieces.
void BM_Advance10kSequences(benchmark::State& state) {
    platform::Engine engine;
    for (scene::SceneObject* o : Objects(engine, count)) {
        scene::Transform& t = o->transform();
        // The zero-length first step puts the piece at z = 0, then z goes to 0.6 and back in 1 s
        // each, so one loop lasts 2 s, or 120 advances.
        engine.tweens.Sequence()
            .Append(tween::LocalMove(t, {0, -2.41f, 0}, 0.0f))
            .Append(tween::LocalMove(t, {0, -2.41f, 0.6f}, 1.0f))
            .Append(tween::LocalMove(t, {0, -2.41f, 0}, 1.0f))
            .SetLoops(-1)
            .SetRecyclable();
    }
    for (auto _ : state) {
        engine.tweens.Advance(frame, frame);
        benchmark::ClobberMemory();
    }
    // An item here is a whole sequence, not one of its three steps.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Advance10kSequences)->Unit(benchmark::kMicrosecond);

// The tilt while steering: a new 0.3 s rotation tween every frame on one object, about 18 alive.
void BM_PlayOneTiltAFrame(benchmark::State& state) {
    platform::Engine engine;
    scene::Transform& model = engine.scene.Create("Model").transform();
    for (auto _ : state) {
        // Creating the tween is timed along with the advance. Nothing is warmed up first, so the
        // number alive climbs over the opening passes before it levels off.
        engine.tweens.Play(tween::LocalRotateEuler(model, {11, 20, -11}, 0.3f));
        engine.tweens.Advance(frame, frame);
    }
}
BENCHMARK(BM_PlayOneTiltAFrame);

// Destroying one object among 10,000 tweened ones: finding its tweens must not scan them all.
void BM_KillTargetsOfOneAmong10k(benchmark::State& state) {
    platform::Engine engine;
    std::vector<scene::SceneObject*> objects = Objects(engine, count);
    for (scene::SceneObject* o : objects)
        engine.tweens.Play(tween::LocalMove(o->transform(), {1, 2, 3}, 1.0f).SetLoops(-1));
    // The target has no tweens of its own, so every pass leaves the 10,000 others in place and
    // repeats the same lookup. Killing a tweened object's tweens would have work to do only on the
    // first pass.
    scene::SceneObject& untweened = engine.scene.Create("Untweened");
    for (auto _ : state)
        engine.tweens.KillTargetsOf(untweened);
}
BENCHMARK(BM_KillTargetsOfOneAmong10k);

}  // namespace

BENCHMARK_MAIN();
