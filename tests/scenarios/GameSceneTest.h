// GameSceneTest: the real game scene, headless, driven by clicks on its named controls.
//
// Every frame a test runs is watched by the liveness guard: a screen left unchanged for 30 s
// with nothing on it that could change it fails the test, naming what is on screen.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "autopilot/LivenessGuard.h"
#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/ui/Group.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"

namespace scenario {

inline constexpr double kFrame = 1.0 / 60.0;

// Feeds queued pointer steps, one a frame.
class Pointer : public input::Source {
  public:
    std::deque<std::function<void(input::Input&)>> steps;
    void Pump(input::Input& in, double) override {
        if (steps.empty()) return;
        steps.front()(in);
        steps.pop_front();
    }
};

// Queues a press and a release of the named control at its centre for the next two frames.
inline void QueueClick(platform::Engine& engine, Pointer& pointer, const char* name) {
    scene::SceneObject* o = engine.scene.Find(name);
    ASSERT_NE(o, nullptr) << name;
    glm::vec2 at;
    ASSERT_TRUE(engine.ui.ScreenCenterOf(*o, engine.scene, at)) << name;
    pointer.steps.push_back([at](input::Input& in) {
        in.MoveMouse(at);
        in.PressMouse(0);
    });
    pointer.steps.push_back([](input::Input& in) { in.ReleaseMouse(0); });
}

class GameSceneTest : public ::testing::Test {
  protected:
    platform::Engine engine{7};
    Pointer pointer;
    // Called after every frame a test runs, to watch what a frame-by-frame check needs.
    std::function<void()> afterFrame;
    autopilot::LivenessGuard guard{engine};

    void SetUp() override {
        static const content::LevelFile levels =
            *content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
        content::BuildGameScene(engine, levels);
        engine.inputSource = &pointer;
    }
    EventManager& flow() { return *engine.scene.FindObjectOfType<EventManager>(); }
    PlayerController& player() { return *engine.scene.FindObjectOfType<PlayerController>(); }
    ui::Group& Group(const char* name) { return *engine.scene.FindBehaviour<ui::Group>(name); }
    std::string Text(const char* name) { return engine.scene.FindBehaviour<ui::Text>(name)->text; }
    void Step() {
        engine.Frame(kFrame);
        if (guard.Watch()) ADD_FAILURE() << guard.lastStall();
        if (afterFrame) afterFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Step();
    }
    // Presses and releases the named control at its centre, as a player's finger would.
    void Click(const char* name) {
        QueueClick(engine, pointer, name);
        Frames(2);
    }
    // Runs until the predicate holds; false if it never did within the frames given.
    bool RunUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
};

}  // namespace scenario
