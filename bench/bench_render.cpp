// bench_render: CPU time to build and submit one frame of the real scene (world + UI) through
// the GL renderer, on a hidden offscreen window.
//
// The GPU's side is kept out: after each frame the benchmark waits for GL to finish with the
// clock stopped. Under a software driver (llvmpipe) the driver's own vertex work still runs
// inside the draw calls and so counts here; on a GPU it does not.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Spread.h"
#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

// A hidden window with a GL 3.3 core context, else GLES 3.0; false if neither can be made.
bool MakeContext(bool& gles) {
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    for (bool es : {false, true}) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_Window* w =
            SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!w) continue;
        if (SDL_GL_CreateContext(w)) {
            gles = es;
            return true;
        }
        SDL_DestroyWindow(w);
    }
    return false;
}

// Presses the named control at its centre over two frames.
class Press : public input::Source {
  public:
    glm::vec2 at{0.0f};
    int step = -1;
    void Pump(input::Input& in, double) override {
        if (step == 0) {
            in.MoveMouse(at);
            in.PressMouse(0);
        } else if (step == 1) {
            in.ReleaseMouse(0);
        }
        if (step >= 0 && step < 2) ++step;
    }
};

// The scene after pressing the named control and running the given frames; null (and the
// benchmark skipped) when there is no context or no such control.
struct Stage {
    gl::GlRenderer renderer;
    platform::Engine engine{3};
    Press press;
};

std::unique_ptr<Stage> Prepare(benchmark::State& state, int level, const char* control, int frames,
                               int samples = 0) {
    static bool gles = false;
    static const bool haveContext = MakeContext(gles);
    if (!haveContext) {
        state.SkipWithError(("no GL context: " + std::string(SDL_GetError())).c_str());
        return nullptr;
    }
    auto stage = std::make_unique<Stage>();
    std::string error;
    if (!stage->renderer.Init({std::string(OCTAROLL_SOURCE_DIR) + "/assets/shaders", gles, samples},
                              error)) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    stage->renderer.SetDrawableSize(kWidth, kHeight);

    static const content::LevelFile levels =
        *content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
    platform::Engine& engine = stage->engine;
    engine.settings->SetInt("Level", level);
    content::BuildGameScene(engine, levels);
    engine.inputSource = &stage->press;
    scene::SceneObject* button = engine.scene.Find(control);
    if (!button || !engine.ui.ScreenCenterOf(*button, engine.scene, stage->press.at)) {
        state.SkipWithError((std::string("no ") + control + " to press").c_str());
        return nullptr;
    }
    stage->press.step = 0;
    for (int i = 0; i < frames; ++i)
        engine.Frame(1.0 / 60.0);
    return stage;
}

void Measure(benchmark::State& state, Stage& stage) {
    platform::Engine& engine = stage.engine;
    int renderers = 0;
    for (const auto& o : engine.scene.objects())
        if (o->activeInHierarchy())
            for (auto* r : o->GetBehaviours<render::MeshRenderer>())
                if (r->enabled()) ++renderers;

    for (auto _ : state) {
        render::RenderFrame(engine.scene, engine.cameras, &stage.renderer);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["drawCalls"] = stage.renderer.drawCalls();
    state.counters["renderers"] = renderers;
    state.counters["objects"] = static_cast<double>(engine.scene.objects().size());
}

// Four seconds into a run that started on level 10: the recycled segments carry threats.
void RenderFrameAtLevel10(benchmark::State& state) {
    if (auto stage = Prepare(state, 9, "PlayButton", 240)) Measure(state, *stage);
}
BENCHMARK(RenderFrameAtLevel10)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same through the renderer's own four-sample framebuffer, resolved onto the screen (what a
// window without multisampling of its own gets).
void RenderFrameAtLevel10FourSamples(benchmark::State& state) {
    if (auto stage = Prepare(state, 9, "PlayButton", 240, 4)) Measure(state, *stage);
}
BENCHMARK(RenderFrameAtLevel10FourSamples)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The riders' menu: seven cards, each a camera drawing its turning rider into the card's
// picture, over the tunnel (which the menu's backdrop hides).
void RenderFrameRidersMenu(benchmark::State& state) {
    if (auto stage = Prepare(state, 9, "CharacterMenuButton", 120)) Measure(state, *stage);
}
BENCHMARK(RenderFrameRidersMenu)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The level menu open over the tunnel: forty buttons, each a panel and a label.
void RenderFrameLevelMenu(benchmark::State& state) {
    if (auto stage = Prepare(state, 9, "LevelMenuButton", 120)) Measure(state, *stage);
}
BENCHMARK(RenderFrameLevelMenu)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Apply(bench::WithSpread);

}  // namespace

BENCHMARK_MAIN();
