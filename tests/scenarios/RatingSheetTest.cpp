// RatingSheetTest: the rating sheet that comes up over a run: the run stands still under it and
// nothing else comes up over it.
#include <gtest/gtest.h>

#include "scenarios/PlayOnScenario.h"

namespace {

class RatingSheetTest : public scenario::PlayOnScenario {
  protected:
    // The fourth run start after a best asks for a rating; its sheet comes up a moment after the
    // run has started (the review's token is still being prepared).
    void PlayAFourthRunAfterABest() {
        engine.settings->SetInt("PlayCount", 3);
        EventManager::lastPlayBestScore = true;
        Click("PlayButton");
        ASSERT_TRUE(player().acceptInput);
        ASSERT_FALSE(review().sheetOpen());
    }
    void WaitForTheSheet() {
        ASSERT_TRUE(RunUntil([this] { return review().sheetOpen(); }, 60));
    }
    float PlayerZ() { return player().transform().position().z; }
};

TEST_F(RatingSheetTest, TheRunStandsPausedUnderTheSheetAndGoesOnWhenItCloses) {
    PlayAFourthRunAfterABest();
    WaitForTheSheet();
    Step();
    EXPECT_EQ(engine.clock.timeScale, 0.0f);
    EXPECT_TRUE(EventManager::TunnelFlexStop);
    EXPECT_EQ(Group("Game Pause UI").alpha, 1.0f) << "paused as the pause control pauses";
    EXPECT_FALSE(Pressable("ResumeButton")) << "the sheet is over the pause screen";
    const float z = PlayerZ();
    const int score = ScoreManager::score;
    Frames(180);
    EXPECT_FLOAT_EQ(PlayerZ(), z);
    EXPECT_EQ(ScoreManager::score, score);
    EXPECT_EQ(ThreatDetectionController::hitCount, 0);
    EXPECT_TRUE(review().sheetOpen());

    Click("ReviewStar4");
    EXPECT_FALSE(review().sheetOpen());
    EXPECT_EQ(review().rating(), 4);
    EXPECT_TRUE(Running());
    EXPECT_EQ(Group("Game Pause UI").alpha, 0.0f);
    Frames(30);
    EXPECT_GT(PlayerZ(), z);
    PlaysOnAndScores();
}

TEST_F(RatingSheetTest, ARunThePlayerPausedStaysPausedWhenTheSheetCloses) {
    PlayAFourthRunAfterABest();
    flow().GamePlayPauseUI(true);  // as a lost window focus pauses it
    WaitForTheSheet();
    Frames(30);
    Click("ReviewCloseButton");
    Frames(30);
    EXPECT_EQ(engine.clock.timeScale, 0.0f);
    EXPECT_TRUE(Showing("Game Pause UI"));
    EXPECT_TRUE(Pressable("ResumeButton"));
    PlaysOnAndScores();
}

TEST_F(RatingSheetTest, TheInterstitialAndTheGameOverMenuWaitForTheSheet) {
    flow().gameNumber = 2;  // the run started next brings an interstitial when struck
    PlayAFourthRunAfterABest();
    DropThreatOnThePlayer();  // struck before the sheet is up: the run cannot pause
    ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 5));
    WaitForTheSheet();
    Frames(180);  // well past the second the interstitial waits
    EXPECT_EQ(adverts().showingCount(), 0);
    EXPECT_EQ(Group("Game Over Menu").alpha, 0.0f);
    EXPECT_TRUE(Pressable("ReviewCloseButton"));

    Click("ReviewCloseButton");
    ASSERT_TRUE(RunUntil([this] { return adverts().showingCount() == 1; }, 30));
    EXPECT_EQ(Group("Game Over Menu").alpha, 0.0f);
    Click("AdCloseButton");
    ASSERT_TRUE(RunUntil([this] { return Showing("Game Over Menu"); }, 120));
    EXPECT_EQ(ThreatDetectionController::hitCount, 1);
    PlaysOnAndScores();
}

}  // namespace
