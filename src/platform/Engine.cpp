// Engine: wires the subsystems together and runs the frame.
#include "platform/Engine.h"

#include "platform/outside/LocalAnalytics.h"
#include "platform/outside/LocalNotifications.h"

namespace platform {

Engine::Engine(uint64_t seed)
    : random(seed),
      routines([this] { return clock.frameCount(); }, [this] { return clock.time(); }),
      scene(this) {
    // A destroyed behaviour's routines stop, and tweens that move it, move its object or that it
    // owns are killed silently.
    scene.onBehaviourDestroyed.push_back([this](scene::Behaviour& b) {
        routines.StopAll(&b);
        tweens.KillTargetsOf(b);
    });
    scene.onObjectDestroyed.push_back([this](scene::SceneObject& o) { tweens.KillTargetsOf(o); });
    analytics = std::make_unique<outside::LocalAnalytics>(settings->database());
    notifications = std::make_unique<outside::LocalNotifications>(settings->database());
}

void Engine::UseSettings(std::unique_ptr<store::SettingsStore> store) {
    // Their statements and tables live on the old store's connection.
    consent.reset();
    notifications.reset();
    analytics.reset();
    settings = std::move(store);
    analytics = std::make_unique<outside::LocalAnalytics>(settings->database());
    notifications = std::make_unique<outside::LocalNotifications>(settings->database());
}

Engine::~Engine() {
    Quit();
}

void Engine::Frame(double realSeconds) {
    clock.BeginFrame(realSeconds);
    // 1. Input is sampled, and pointer presses reach the UI's buttons.
    input.BeginFrame();
    if (inputSource) inputSource->Pump(input, clock.unscaledTime());
    // Outside services hand their results to the game here, on the main thread.
    if (analytics) analytics->Pump();
    ui.Dispatch(input, scene);
    if (adverts) adverts->Pump(clock.unscaledTime());
    if (review) review->Pump(clock.unscaledTime());
    if (consent) consent->Pump(clock.unscaledTime());
    // 2. Physics steps: hooks, kinematic moves, overlaps and trigger events.
    PhysicsSteps();
    // 3. Start hooks of behaviours not yet started.
    scene.StartPending();
    // 4. Frame steps, in creation order.
    scene.UpdateAll();
    // 5. Timed routines resume.
    routines.Resume();
    // 6. Tweens advance.
    tweens.Advance(clock.deltaTime(), clock.unscaledDeltaTime());
    // 7. Deferred destroys.
    scene.FlushDestroys();
    // 8. Rendering: camera hooks around culling and drawing, then the UI.
    Render();
    // Headless, the sound's virtual clock follows real (unscaled) frame time: music plays on
    // through a pause.
    sound.Advance(clock.unscaledDeltaTime());
}

void Engine::PhysicsSteps() {
    for (int i = 0; i < clock.physicsSteps(); ++i) {
        clock.AdvanceFixedStep();
        scene.FixedUpdateAll();
        physics.Step(clocks::Clock::fixedDeltaTime);
    }
}

void Engine::Render() {
    render::RenderFrame(scene, cameras, renderer);
}

void Engine::Quit() {
    if (quit_) return;
    quit_ = true;
    scene.Quit();
}

}  // namespace platform
