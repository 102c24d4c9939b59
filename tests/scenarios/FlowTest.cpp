// FlowTest: the run's states on the real scene, driven by clicks on the named controls.
#include <gtest/gtest.h>

#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/outside/LocalAdverts.h"
#include "platform/outside/LocalAnalytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/PlayerController.h"
#include "player/ScoreManager.h"
#include "scenarios/GameSceneTest.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace {

using scenario::kFrame;

// Clicks drive a seeded engine through a run's states, and the tests then read what the player
// would see (group alphas, texts) beside the stored settings and the static fields of
// EventManager, TunnelManager and ScoreManager. A Click itself runs two frames, press then
// release, so the game has already moved on when it returns. A hit is awaited by running until
// TunnelFlexStop is set, for at most 7200 frames, two minutes of play. The fixtures derived from
// this one put an advert service into the engine before the scene is built, and follow the same
// path with adverts in it.
class FlowTest : public scenario::GameSceneTest {};

TEST_F(FlowTest, TheGameOpensOnTheMainMenuWithTheWorldRunningEmpty) {
    EXPECT_EQ(Group("Main Menu UI").alpha, 1.0f);
    EXPECT_EQ(Group("In Game UI").alpha, 0.0f);
    EXPECT_EQ(Text("Current Level Text"), "Level: 1");
    EXPECT_FALSE(player().acceptInput);
    EXPECT_FALSE(TunnelManager::generateThreats);
    // The number starts at 1 and each start raises it, so the first run is number 2 while
    // PlayCount is 1.
    EXPECT_EQ(flow().gameNumber, 1);
}

TEST_F(FlowTest, PlayStartsARunByTheSpeedRule) {
    Click("PlayButton");
    EXPECT_TRUE(player().acceptInput);
    EXPECT_TRUE(TunnelManager::generateThreats);
    EXPECT_TRUE(ScoreManager::calculateScore);
    // At level index 0 the speed is 0 / 3 + 15 = 15, and the turn is 15 / 3 + 10 = 15 with no
    // rider's bonus.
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
    // Read after the click's two frames, when the pause already holds; a value taken before the
    // click would include the last movement.
    const float z = player().transform().position().z;
    EXPECT_TRUE(EventManager::TunnelFlexStop);
    EXPECT_EQ(engine.clock.timeScale, 0.0f);
    EXPECT_EQ(Group("Game Pause UI").alpha, 1.0f);
    // The engine still gets full 1/60 s frames here; the zero time scale alone must keep the
    // player in place.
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
    // Kept now because the restart sets the score back to 0, and the last and best scores are
    // compared with it afterwards.
    const int score = ScoreManager::score;
    EXPECT_EQ(Text("GameIOverScoreText"), "Score: " + std::to_string(score));
    // The best score is still the stored one: this run's score is written only when the run is
    // finalised by the restart.
    EXPECT_EQ(Text("GameOverHightScoreText"), "Best: 0");
    Frames(60);
    EXPECT_EQ(Group("Game Over Menu").alpha, 1.0f);

    // A pause is refused while the world is frozen.
    flow().GamePlayPauseUI(true);
    // The game-over freeze works through TunnelFlexStop and leaves the clock at 1, so a 0 here
    // would mean the pause was accepted.
    EXPECT_EQ(engine.clock.timeScale, 1.0f);

    Click("RestartButton");
    ASSERT_TRUE(RunUntil([this] { return player().acceptInput; }, 200));
    EXPECT_EQ(flow().gameNumber, 3);
    EXPECT_EQ(Text("LastScoreText"), "Last: " + std::to_string(score));
    EXPECT_EQ(ScoreManager::score, 0);
    // The settings began without a best score, so whatever this run scored becomes the best.
    EXPECT_EQ(engine.settings->GetInt("BestScore", 0), score);
}

TEST_F(FlowTest, EveryThirdRunWaitsASecondBeforeTheGameOverMenu) {
    // Set before the click because Play raises the number by one, and the raised number decides
    // the pacing.
    flow().gameNumber = 2;  // the run started next is the third
    Click("PlayButton");
    ASSERT_EQ(flow().gameNumber, 3);
    ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
    EXPECT_TRUE(player().acceptInput);  // struck, but the menu waits
    // RunUntil returns right after the frame of the hit, so the count starts there: 59 frames are
    // 0.98 s, still waiting, and two more make 1.02 s, past the second.
    Frames(59);
    EXPECT_TRUE(player().acceptInput);
    Frames(2);
    EXPECT_FALSE(player().acceptInput);
}

TEST_F(FlowTest, TheMenuButtonEndsTheRunAndThePlayerTravelsOnAtEight) {
    Click("PlayButton");
    ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
    // Gives the game-over menu time to fade in, so that its button takes the press.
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
    // Sixty frames are one second, so speed 8 covers about 8 units. One frame is 0.13 units, and
    // the tolerance allows for roughly two of them.
    EXPECT_NEAR(player().transform().position().z - z, 8.0f, 0.3f);
}

TEST_F(FlowTest, LeavingAPausedRunDropsItsScore) {
    Click("PlayButton");
    Frames(80);
    // A score set by hand, so there is something to lose: had the run been finalised, 12 would
    // show up as both the last and the best score.
    ScoreManager::score = 12;
    Click("PauseButton");
    Click("PauseMainMenuButton");
    EXPECT_EQ(ScoreManager::score, 0);
    // Leaving must also undo the pause's zero time scale, or the menu would open on a stopped
    // world.
    EXPECT_EQ(engine.clock.timeScale, 1.0f);
    EXPECT_FALSE(player().acceptInput);
    Frames(120);
    EXPECT_EQ(Text("LastScoreText"), "Last: 0");
    EXPECT_EQ(engine.settings->GetInt("BestScore", 0), 0);
    EXPECT_EQ(Group("Main Menu UI").alpha, 1.0f);
}

}  // namespace

namespace {

// The same scene with the local adverts and analytics a real launch has.
class AdvertFlowTest : public FlowTest {
  protected:
    // The order matters: the base SetUp builds the scene, and the advert service has to be in the
    // engine by then.
    void SetUp() override {
        engine.adverts = std::make_unique<outside::LocalAdverts>(engine.scene);
        FlowTest::SetUp();
    }
    // The cast is unchecked and relies on SetUp having installed a LocalAdverts.
    outside::LocalAdverts& adverts() {
        return static_cast<outside::LocalAdverts&>(*engine.adverts);
    }
    // Waits for the menu to take presses, not just for the hit, since a paced run puts a second
    // and perhaps an advert between the two. A failed ASSERT leaves only this helper, and the
    // calling test carries on.
    void StrikeAndWaitForTheMenu() {
        ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
        ASSERT_TRUE(RunUntil([this] { return Group("Game Over Menu").interactable; }, 300));
    }
};

TEST_F(AdvertFlowTest, ARewardedAdvertContinuesTheRunAfterACountdown) {
    Click("PlayButton");
    StrikeAndWaitForTheMenu();
    const int score = ScoreManager::score;
    const int runs = flow().gameNumber;

    Click("ContinueButton");
    ASSERT_EQ(adverts().showingCount(), 1);
    // The close control refuses until the reward's countdown has run out.
    Click("AdCloseButton");
    EXPECT_EQ(adverts().showingCount(), 1);
    // 200 frames are about 3.3 s, enough for the countdown that refused the first press.
    Frames(200);
    Click("AdCloseButton");
    EXPECT_EQ(adverts().showingCount(), 0);

    std::vector<std::string> shown;
    // Collects each new text once: empty texts and repeats of the last one are skipped. The loop
    // ends when input returns, or after 300 frames.
    for (int i = 0; i < 60 * 5 && !player().acceptInput; ++i) {
        engine.Frame(kFrame);
        const std::string t = Text("WaitForContinueText");
        if (!t.empty() && (shown.empty() || shown.back() != t)) shown.push_back(t);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "0"}));
    EXPECT_TRUE(player().acceptInput);
    EXPECT_FALSE(EventManager::TunnelFlexStop);
    EXPECT_EQ(ScoreManager::score, score);  // the same run goes on
    // A continued run counts as another start, so it also moves the pacing of the interstitials
    // on.
    EXPECT_EQ(flow().gameNumber, runs + 1);
}

TEST_F(AdvertFlowTest, ThePacedRunShowsAnInterstitialBeforeTheGameOverMenu) {
    flow().gameNumber = 2;
    Click("PlayButton");
    ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
    // 90 frames cover the one-second wait with half a second to spare.
    ASSERT_TRUE(RunUntil([this] { return adverts().showingCount() == 1; }, 90));
    EXPECT_EQ(Group("Game Over Menu").alpha, 0.0f);
    Click("AdCloseButton");
    ASSERT_TRUE(RunUntil([this] { return Group("Game Over Menu").interactable; }, 120));
    EXPECT_FALSE(player().acceptInput);
}

// Without an advert to show (none filled, or one that fails to show), the paced run still ends
// in the game-over menu once the second has passed.
class UnfilledAdvertFlowTest : public AdvertFlowTest,
                               public ::testing::WithParamInterface<outside::AdMode> {
  protected:
    // Calls FlowTest::SetUp directly, because AdvertFlowTest's would replace this service with one
    // in the default mode.
    void SetUp() override {
        engine.adverts = std::make_unique<outside::LocalAdverts>(engine.scene, GetParam());
        FlowTest::SetUp();
    }
};

TEST_P(UnfilledAdvertFlowTest, ThePacedRunGoesToTheMenuWithoutAnAdvert) {
    flow().gameNumber = 2;
    Click("PlayButton");
    ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
    EXPECT_TRUE(player().acceptInput);  // the second's wait
    ASSERT_TRUE(RunUntil([this] { return !player().acceptInput; }, 90));
    EXPECT_EQ(adverts().showingCount(), 0);
    ASSERT_TRUE(RunUntil([this] { return Group("Game Over Menu").interactable; }, 120));
    // The restart shows that the flow is not left waiting for an advert that never came.
    Click("RestartButton");
    EXPECT_TRUE(RunUntil([this] { return player().acceptInput; }, 200));
}

INSTANTIATE_TEST_SUITE_P(Modes, UnfilledAdvertFlowTest,
                         ::testing::Values(outside::AdMode::NoFill, outside::AdMode::FailShow));

TEST_F(AdvertFlowTest, AScriptedGameLogsItsEventsInOrder) {
    // The level each event names, read when it happens: a run may level up before its hit.
    std::vector<std::string> at;
    // currentLevel counts from 0 and the events from 1. Call this right after each start or hit,
    // in the order the events are expected.
    const auto level = [&at] { at.push_back(std::to_string(TunnelManager::currentLevel + 1)); };
    Click("PlayButton");
    level();
    ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
    level();
    ASSERT_TRUE(RunUntil([this] { return Group("Game Over Menu").interactable; }, 300));
    Frames(40);
    Click("ContinueButton");
    Frames(200);
    Click("AdCloseButton");
    ASSERT_TRUE(RunUntil([this] { return player().acceptInput; }, 60 * 6));
    level();
    // The continued run is the third start: its hit brings an interstitial first.
    ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
    level();
    ASSERT_TRUE(RunUntil([this] { return adverts().showingCount() == 1; }, 90));
    Click("AdCloseButton");
    ASSERT_TRUE(RunUntil([this] { return Group("Game Over Menu").interactable; }, 300));
    Click("RestartButton");
    ASSERT_TRUE(RunUntil([this] { return player().acceptInput; }, 200));
    // This start is number 4, which is not paced, so the next hit leads to the menu with no advert
    // to close.
    level();
    ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
    level();
    ASSERT_TRUE(RunUntil([this] { return Group("Game Over Menu").interactable; }, 300));
    Click("GameOverMainMenuButton");

    std::vector<std::string> log;
    // An event becomes "name param=value", or the name alone when it has no parameter.
    for (const auto& e : static_cast<outside::LocalAnalytics&>(*engine.analytics).Events())
        log.push_back(e.name + (e.param ? " " + *e.param + "=" + e.value.value_or("") : ""));
    // Three starts and three hits. This must hold before the list below indexes up to at[5].
    ASSERT_EQ(at.size(), 6u);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "play_level_normal level_number_normal=" + at[0],
                       "play_count game_number=2",
                       "hit_obstacle level_number_hit=" + at[1],
                       "play_level_normal level_number_normal=" + at[2],
                       "play_count game_number=3",
                       "hit_obstacle level_number_hit=" + at[3],
                       "play_level_normal level_number_normal=" + at[4],
                       "play_count game_number=4",
                       "hit_obstacle level_number_hit=" + at[5],
                   }));
    EXPECT_EQ(at[0], "1");
}

}  // namespace

namespace {

// Colours are stored as floats from 0 to 1; rounding after the scaling lets them be compared
// exactly with whole 0 to 255 values.
glm::vec4 Colour255(const ui::Image& image) {
    return glm::round(image.color * 255.0f);
}

TEST_F(FlowTest, TheLevelMenuUnlocksUpToTheHighestLevelAndAPressRebuildsTheTunnel) {
    // The stored level counts from 0 and the buttons from 1, so 5 unlocks buttons 1 to 6 and
    // button 7 is the first locked one.
    engine.settings->SetInt("Level", 5);
    Click("LevelMenuButton");
    EXPECT_EQ(Group("Level Menu UI").alpha, 1.0f);
    const auto image = [this](int n) {
        return Colour255(*engine.scene.FindBehaviour<ui::Image>("LevelButton" + std::to_string(n)));
    };
    EXPECT_EQ(image(1), glm::vec4(0, 163, 248, 255));    // current
    EXPECT_EQ(image(6), glm::vec4(241, 237, 238, 255));  // unlocked
    EXPECT_EQ(image(7), glm::vec4(1, 1, 1, 155));        // locked
    EXPECT_FALSE(engine.scene.FindBehaviour<ui::Button>("LevelButton7")->enabled());

    Click("LevelButton7");  // locked: nothing happens
    EXPECT_EQ(TunnelManager::currentLevel, 0);
    Click("LevelButton3");
    EXPECT_EQ(TunnelManager::currentLevel, 2);
    EXPECT_EQ(Group("Level Menu UI").alpha, 0.0f);
    // Gives the rebuild two frames before the segments are looked at.
    Frames(2);
    for (const TunnelSegment* s : TunnelManager::activeTunnelSegments)
        EXPECT_EQ(s->segmentLevel, 2);
    // Choosing a lower level changes only the current one; the highest level reached stays stored,
    // so the unlocked buttons are kept.
    EXPECT_EQ(engine.settings->GetInt("Level", 0), 5);  // never lowered
    EXPECT_EQ(Text("Current Level Text"), "Level: 3");
    const auto events = static_cast<outside::LocalAnalytics&>(*engine.analytics).Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "level_menu_changed");
    EXPECT_EQ(events.back().value, "3");
}

TEST_F(FlowTest, AFreshInstallUnlocksOnlyTheFirstLevel) {
    Click("LevelMenuButton");
    EXPECT_TRUE(engine.scene.FindBehaviour<ui::Button>("LevelButton1")->enabled());
    for (int n = 2; n <= 40; ++n)
        EXPECT_FALSE(
            engine.scene.FindBehaviour<ui::Button>("LevelButton" + std::to_string(n))->enabled())
            << n;
    // Confirms that the loop's upper bound of 40 covers every level button in the scene.
    EXPECT_EQ(engine.scene.FindObjectsWithTag("level-button").size(), 40u);
}

}  // namespace
