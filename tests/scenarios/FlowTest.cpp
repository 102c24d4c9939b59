// FlowTest: the run's states on the real scene, driven by clicks on the named controls.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/ui/Group.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"
#include "player/ScoreManager.h"
#include "tunnel/TunnelManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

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

class FlowTest : public ::testing::Test {
  protected:
    platform::Engine engine{7};
    Pointer pointer;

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
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kFrame);
    }
    // Presses and releases the named control at its centre, as a player's finger would.
    void Click(const char* name) {
        scene::SceneObject* o = engine.scene.Find(name);
        ASSERT_NE(o, nullptr) << name;
        glm::vec2 at;
        ASSERT_TRUE(engine.ui.ScreenCenterOf(*o, engine.scene, at)) << name;
        pointer.steps.push_back([at](input::Input& in) {
            in.MoveMouse(at);
            in.PressMouse(0);
        });
        pointer.steps.push_back([](input::Input& in) { in.ReleaseMouse(0); });
        Frames(2);
    }
    // Runs until the predicate holds; false if it never did within the frames given.
    bool RunUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            engine.Frame(kFrame);
        }
        return done();
    }
};

TEST_F(FlowTest, TheGameOpensOnTheMainMenuWithTheWorldRunningEmpty) {
    EXPECT_EQ(Group("Main Menu UI").alpha, 1.0f);
    EXPECT_EQ(Group("In Game UI").alpha, 0.0f);
    EXPECT_EQ(Text("Current Level Text"), "Level: 1");
    EXPECT_FALSE(player().acceptInput);
    EXPECT_FALSE(TunnelManager::generateThreats);
    EXPECT_EQ(flow().gameNumber, 1);
}

TEST_F(FlowTest, PlayStartsARunByTheSpeedRule) {
    Click("PlayButton");
    EXPECT_TRUE(player().acceptInput);
    EXPECT_TRUE(TunnelManager::generateThreats);
    EXPECT_TRUE(ScoreManager::calculateScore);
    EXPECT_FLOAT_EQ(player().speed, 15.0f);
    EXPECT_FLOAT_EQ(player().rotationSpeed, 15.0f);
    EXPECT_EQ(Text("LevelText"), "1");
    EXPECT_EQ(Text("SpeedText"), "15");
    EXPECT_EQ(flow().gameNumber, 2);
    EXPECT_EQ(engine.settings->GetInt("PlayCount", 0), 1);
    // The menu fades out at once, the display in after fadeSpeed.
    Frames(80);
    EXPECT_EQ(Group("Main Menu UI").alpha, 0.0f);
    EXPECT_EQ(Group("In Game UI").alpha, 1.0f);
}

TEST_F(FlowTest, PauseStopsTimeAndResumeGoesOn) {
    Click("PlayButton");
    Frames(80);
    Click("PauseButton");
    const float z = player().transform().position().z;
    EXPECT_TRUE(EventManager::TunnelFlexStop);
    EXPECT_EQ(engine.clock.timeScale, 0.0f);
    EXPECT_EQ(Group("Game Pause UI").alpha, 1.0f);
    Frames(30);
    EXPECT_FLOAT_EQ(player().transform().position().z, z);
    Click("ResumeButton");
    EXPECT_FALSE(EventManager::TunnelFlexStop);
    EXPECT_EQ(engine.clock.timeScale, 1.0f);
    EXPECT_EQ(Group("Game Pause UI").alpha, 0.0f);
    Frames(10);
    EXPECT_GT(player().transform().position().z, z);
}

TEST_F(FlowTest, AHitOpensTheGameOverMenuAndRestartFinalisesTheScore) {
    Click("PlayButton");
    // Nobody steers: a threat in the bottom slot ends the run soon enough.
    ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
    EXPECT_FALSE(player().acceptInput);  // gameNumber 2: the menu at once
    EXPECT_FALSE(TunnelManager::generateThreats);
    const int score = ScoreManager::score;
    EXPECT_EQ(Text("GameIOverScoreText"), "Score: " + std::to_string(score));
    EXPECT_EQ(Text("GameOverHightScoreText"), "Best: 0");
    Frames(60);
    EXPECT_EQ(Group("Game Over Menu").alpha, 1.0f);

    // A pause is refused while the world is frozen.
    flow().GamePlayPauseUI(true);
    EXPECT_EQ(engine.clock.timeScale, 1.0f);

    Click("RestartButton");
    ASSERT_TRUE(RunUntil([this] { return player().acceptInput; }, 200));
    EXPECT_EQ(flow().gameNumber, 3);
    EXPECT_EQ(Text("LastScoreText"), "Last: " + std::to_string(score));
    EXPECT_EQ(ScoreManager::score, 0);
    EXPECT_EQ(engine.settings->GetInt("BestScore", 0), score);
}

TEST_F(FlowTest, EveryThirdRunWaitsASecondBeforeTheGameOverMenu) {
    flow().gameNumber = 2;  // the run started next is the third
    Click("PlayButton");
    ASSERT_EQ(flow().gameNumber, 3);
    ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
    EXPECT_TRUE(player().acceptInput);  // struck, but the menu waits
    Frames(59);
    EXPECT_TRUE(player().acceptInput);
    Frames(2);
    EXPECT_FALSE(player().acceptInput);
}

TEST_F(FlowTest, TheMenuButtonEndsTheRunAndThePlayerTravelsOnAtEight) {
    Click("PlayButton");
    ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
    Frames(60);
    Click("GameOverMainMenuButton");
    EXPECT_FALSE(EventManager::TunnelFlexStop);
    EXPECT_FLOAT_EQ(player().speed, 8.0f);
    Frames(120);
    EXPECT_EQ(Group("Main Menu UI").alpha, 1.0f);
    EXPECT_EQ(Group("Game Over Menu").alpha, 0.0f);
    EXPECT_EQ(Group("In Game UI").alpha, 0.0f);
    const float z = player().transform().position().z;
    Frames(60);
    EXPECT_NEAR(player().transform().position().z - z, 8.0f, 0.3f);
}

TEST_F(FlowTest, LeavingAPausedRunDropsItsScore) {
    Click("PlayButton");
    Frames(80);
    ScoreManager::score = 12;
    Click("PauseButton");
    Click("PauseMainMenuButton");
    EXPECT_EQ(ScoreManager::score, 0);
    EXPECT_EQ(engine.clock.timeScale, 1.0f);
    EXPECT_FALSE(player().acceptInput);
    Frames(120);
    EXPECT_EQ(Text("LastScoreText"), "Last: 0");
    EXPECT_EQ(engine.settings->GetInt("BestScore", 0), 0);
    EXPECT_EQ(Group("Main Menu UI").alpha, 1.0f);
}

}  // namespace
