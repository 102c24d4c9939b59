// PlayOnScenario: the real scene with the local adverts and review sheet, and what a player does
// to get stuck or to go on: tap a control twice, be struck, play on from whatever is showing.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/GameScene.h"
#include "platform/outside/LocalAdverts.h"
#include "platform/outside/LocalReview.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Button.h"
#include "player/ScoreManager.h"
#include "player/ThreatDetectionController.h"
#include "scenarios/GameSceneTest.h"

namespace scenario {

class PlayOnScenario : public GameSceneTest {
  protected:
    void SetUp() override {
        engine.adverts = std::make_unique<outside::LocalAdverts>(engine.scene);
        engine.review = std::make_unique<outside::LocalReview>(engine.scene);
        GameSceneTest::SetUp();
    }
    outside::LocalAdverts& adverts() {
        return static_cast<outside::LocalAdverts&>(*engine.adverts);
    }
    outside::LocalReview& review() { return static_cast<outside::LocalReview&>(*engine.review); }

    // The screen is up and takes presses.
    bool Showing(const char* group) {
        const ui::Group& g = Group(group);
        return g.alpha == 1.0f && g.interactable;
    }
    // A run is on and moving: the player steers, the world is not frozen, time runs.
    bool Running() {
        return player().acceptInput && !EventManager::TunnelFlexStop &&
               engine.clock.timeScale == 1.0f;
    }
    // What a press at the control's centre would reach now, if it is that control.
    bool Pressable(const char* name) {
        scene::SceneObject* o = engine.scene.Find(name);
        glm::vec2 at;
        if (!o || !engine.ui.ScreenCenterOf(*o, engine.scene, at)) return false;
        const ui::Button* b = engine.ui.ButtonAt(at, engine.scene);
        return b && &b->object() == o;
    }

    // A threat comes down on the player: a threat-layer collider where the hit detector is,
    // seen by the next physics step.
    void DropThreatOnThePlayer() {
        scene::Transform* detector = player().transform().Find("Hit Detector");
        ASSERT_NE(detector, nullptr);
        scene::SceneObject& threat = engine.scene.Create("Dropped Threat");
        threat.SetLayer(content::kThreatLayer);
        threat.transform().SetPosition(detector->position());
        threat.AddBehaviour<physics::BoxCollider>();
    }
    // Starts a run from the main menu and strikes it; back when the game-over menu (or, on a
    // paced run, the interstitial) is up.
    void PlayAndStrike() {
        Click("PlayButton");
        ASSERT_TRUE(RunUntil([this] { return Showing("In Game UI"); }, 120));
        DropThreatOnThePlayer();
        ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 5));
        ASSERT_TRUE(RunUntil(
            [this] { return Showing("Game Over Menu") || adverts().showingCount() > 0; }, 200));
    }

    // Taps the control at its centre, and again at the same point `gap` frames after the first
    // release, as a finger tapping twice would.
    void DoublePress(const char* name, int gap) {
        scene::SceneObject* o = engine.scene.Find(name);
        ASSERT_NE(o, nullptr) << name;
        glm::vec2 at;
        ASSERT_TRUE(engine.ui.ScreenCenterOf(*o, engine.scene, at)) << name;
        const auto press = [at](input::Input& in) {
            in.MoveMouse(at);
            in.PressMouse(0);
        };
        const auto release = [](input::Input& in) { in.ReleaseMouse(0); };
        pointer.steps.push_back(press);
        pointer.steps.push_back(release);
        for (int i = 1; i < gap; ++i)
            pointer.steps.push_back([](input::Input&) {});
        pointer.steps.push_back(press);
        pointer.steps.push_back(release);
        Frames(static_cast<int>(pointer.steps.size()));
    }

    // From whatever is showing, presses what a player would to get a run going (closing a card,
    // resuming, restarting, going back, playing), then lets the run score. Fails, naming the
    // screen, when nothing on it leads on.
    void PlaysOnAndScores() {
        static const char* const waysOn[] = {
            "AdCloseButton",       "ReviewCloseButton",       "ResumeButton", "RestartButton",
            "LevelMenuBackButton", "CharacterMenuBackButton", "PlayButton",
        };
        for (int wait = 0; wait < 60 * 20 && !Running(); ++wait) {
            for (const char* way : waysOn)
                if (Pressable(way)) {
                    Click(way);
                    break;
                }
            Step();
        }
        ASSERT_TRUE(Running()) << "stuck: main menu " << Group("Main Menu UI").alpha
                               << ", game over " << Group("Game Over Menu").alpha << ", pause "
                               << Group("Game Pause UI").alpha << ", flash "
                               << Group("Game Over Flash").alpha << ", cards "
                               << adverts().showingCount() + (review().sheetOpen() ? 1 : 0);
        const int score = ScoreManager::score;
        EXPECT_TRUE(RunUntil([score] { return ScoreManager::score > score; }, 60 * 5));
    }
};

}  // namespace scenario
