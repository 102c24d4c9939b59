// Engine: the engine the game runs in, one of each subsystem, and the frame that drives them.
//
// A host (app/) creates one Engine, lets content/ build the scene into it, then calls Frame once
// per frame with the real time since the last one (headless: exactly 1/60 s) and Quit at the end.
// Behaviours reach the engine through Behaviour::engine(). Nothing here is global, so tests can
// build as many engines as they like in one process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/clock/Clock.h"
#include "platform/clock/Random.h"
#include "platform/clock/WallClock.h"
#include "platform/input/Input.h"
#include "platform/outside/Adverts.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/Consent.h"
#include "platform/outside/Notifications.h"
#include "platform/outside/Opener.h"
#include "platform/outside/ReviewService.h"
#include "platform/physics/World.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraList.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Scene.h"
#include "platform/sound/Mixer.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/EventSystem.h"

namespace platform {

class Engine {
  public:
    explicit Engine(uint64_t seed = 0);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // One frame, the eight phases in DESIGN's order. realSeconds is capped by the clock.
    void Frame(double realSeconds);
    // Application-quit hooks, once; the scene is torn down by the destructor.
    void Quit();
    // Replaces the settings store (before the scene is built); the analytics log and the
    // reminders move with it to the store's database, and the consent service (which keeps its
    // answers there) is dropped for the host to make anew.
    void UseSettings(std::unique_ptr<store::SettingsStore> store);

    // Declaration order is teardown order reversed: the scene goes first, while the subsystems
    // its behaviours unregister from still exist.
    clocks::Clock clock;
    clocks::Random random;
    // The device's date and time (reminders); tests set its source.
    clocks::WallClock wallClock;
    input::Input input;
    input::Source* inputSource = nullptr;  // a script, SDL or a replay; not owned
    routine::Scheduler routines;
    tween::Manager tweens;
    physics::World physics;
    sound::Mixer sound;
    // In memory until the host opens the data folder's store (UseSettings).
    std::unique_ptr<store::SettingsStore> settings = std::make_unique<store::SettingsStore>();
    // The player's data folder, set by the host before the scene is built; empty: none.
    std::filesystem::path dataFolder;
    // Writes to the settings' database; declared after it, so it goes first.
    std::unique_ptr<outside::Analytics> analytics;
    // Reminders, kept in the same database (by default only kept: the host adds the desktop).
    std::unique_ptr<outside::Notifications> notifications;
    // Set by the host (it writes to the database and puts its form in the scene); none: no
    // consent handling.
    std::unique_ptr<outside::ConsentService> consent;
    render::ShaderGlobals shaderGlobals;
    render::CameraList cameras;
    render::Renderer* renderer = nullptr;  // the GL backend, or none when headless; not owned
    ui::EventSystem ui;
    // Outside services, set by the host (headless: LocalAdverts, LocalReview, RecordingOpener).
    std::unique_ptr<outside::Adverts> adverts;
    std::unique_ptr<outside::ReviewService> review;
    std::unique_ptr<outside::Opener> opener;
    scene::Scene scene;

  private:
    void PhysicsSteps();
    void Render();
    bool quit_ = false;
};

}  // namespace platform
