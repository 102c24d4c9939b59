// AutopilotTest: the autopilot plays the real scene through clicks and keys alone, past the cards
// and sheets that come over the game.
#include "autopilot/Autopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "autopilot/LivenessGuard.h"
#include "autopilot/Screens.h"
#include "content/GameScene.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/outside/LocalAdverts.h"
#include "platform/outside/LocalReview.h"
#include "player/PlayerController.h"
#include "player/ThreatDetectionController.h"
#include "tunnel/TunnelSegment.h"

namespace {

// The game as the program runs it: local adverts and review sheet, the autopilot at the controls
// (unless blindfolded), the liveness guard watching.
class AutopilotGame : public ::testing::Test {
  protected:
    void Build(int storedLevel, int storedPlayCount) {
        engine.settings->SetInt("Level", storedLevel);
        engine.settings->SetInt("PlayCount", storedPlayCount);
        engine.adverts = std::make_unique<outside::LocalAdverts>(engine.scene);
        engine.review = std::make_unique<outside::LocalReview>(engine.scene);
        const auto levels =
            content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
        ASSERT_TRUE(levels) << levels.error();
        content::BuildGameScene(engine, *levels);
        player = engine.scene.FindObjectOfType<PlayerController>();
        engine.inputSource = &eyes;
    }
    bool InPlay() const { return player->acceptInput && !EventManager::TunnelFlexStop; }
    // Runs until done holds, noting each new screen on top and each control pressed.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < seconds * 60; ++i) {
            engine.Frame(1.0 / 60.0);
            if (guard.Watch()) ADD_FAILURE() << guard.lastStall();
            screens.Read();
            if (tops.empty() || tops.back() != screens.topName())
                tops.emplace_back(screens.topName());
            if (pilot.clicks() != clicks) {
                clicks = pilot.clicks();
                presses.push_back(pilot.lastPressed());
            }
            if (done()) return true;
        }
        return false;
    }
    bool Saw(const std::vector<std::string>& list, const std::string& name) const {
        return std::find(list.begin(), list.end(), name) != list.end();
    }

    platform::Engine engine{5};
    autopilot::Autopilot pilot{engine};
    autopilot::LivenessGuard guard{engine};
    autopilot::Screens screens{engine};
    PlayerController* player = nullptr;
    // The autopilot's input, or none while blindfolded.
    struct Eyes : input::Source {
        explicit Eyes(autopilot::Autopilot& p) : pilot(p) {}
        autopilot::Autopilot& pilot;
        bool blind = false;
        void Pump(input::Input& in, double t) override {
            if (!blind) pilot.Pump(in, t);
        }
    } eyes{pilot};
    std::vector<std::string> tops, presses;
    int clicks = 0;
};

TEST_F(AutopilotGame, StartsRunsFromTheMenuAndSteersPastThreats) {
    Build(0, 0);
    RunUntil([] { return false; }, 60);
    auto* flow = engine.scene.FindObjectOfType<EventManager>();
    EXPECT_GE(flow->gameNumber, 2) << "it pressed Play";
    EXPECT_EQ(presses.front(), "PlayButton");
    EXPECT_GE(pilot.steps(), 1) << "it steered";  // the first levels have few threats
    // A minute of play at 15 units a second passes some 400 segments; a pilot that did not
    // dodge would have been struck within the first few hundred.
    EXPECT_GT(TunnelSegment::passedCount, 300);
    EXPECT_LE(ThreatDetectionController::hitCount, 1);
    EXPECT_EQ(guard.stalls(), 0);
}

TEST_F(AutopilotGame, PassesTheRatingSheetAndAnAdvertCard) {
    // A player on their fourth run whose last run beat the best: the rating sheet comes as the
    // next run starts. Level 11 is crowded enough to be struck soon without steering.
    Build(10, 3);
    EventManager::lastPlayBestScore = true;
    ASSERT_TRUE(RunUntil(
        [&] {
            return Saw(tops, "ReviewSheet") && !screens.ControlNamed("ReviewCloseButton") &&
                   InPlay();
        },
        20))
        << "the sheet was passed and the run went on";
    EXPECT_TRUE(Saw(presses, "ReviewCloseButton"));

    // Blindfolded, the player is struck; then the autopilot continues through a rewarded advert.
    eyes.blind = true;
    ASSERT_TRUE(RunUntil([&] { return !player->acceptInput; }, 60)) << "struck";
    eyes.blind = false;
    ASSERT_TRUE(RunUntil(
        [&] { return Saw(tops, "AdCard") && screens.topName() != "AdCard" && InPlay(); }, 30))
        << "the advert was closed and the run went on";
    EXPECT_TRUE(Saw(presses, "ContinueButton"));
    EXPECT_TRUE(Saw(presses, "AdCloseButton"));
    EXPECT_EQ(guard.stalls(), 0);
    // It never pressed anything but what was on screen to be pressed.
    for (const std::string& p : presses)
        EXPECT_TRUE(p == "PlayButton" || p == "ReviewCloseButton" || p == "ResumeButton" ||
                    p == "ContinueButton" || p == "AdCloseButton")
            << p;
}

}  // namespace
