// TunnelRunTest: the real game scene, driven headless as a run would drive it.
#include <gtest/gtest.h>

#include <set>

#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "player/PlayerController.h"
#include "player/ScoreManager.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

const content::LevelFile& ShippedLevels() {
    static const content::LevelFile levels = [] {
        auto file = content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
        EXPECT_TRUE(file) << file.error();
        return file ? *file : content::LevelFile{};
    }();
    return levels;
}

class TunnelRunTest : public ::testing::Test {
  protected:
    platform::Engine engine{20261223};
    void SetUp() override { content::BuildGameScene(engine, ShippedLevels()); }
    PlayerController& player() { return *engine.scene.FindObjectOfType<PlayerController>(); }

    // What a run's start switches on.
    void StartRun() {
        TunnelManager::generateThreats = true;
        ScoreManager::calculateScore = true;
        ScoreManager::levelScore = 0;
        EventManager::TunnelFlexStop = false;
        player().acceptInput = true;
    }
};

TEST_F(TunnelRunTest, TheFirstPoolLinesUpAheadOfThePlayer) {
    ASSERT_EQ(TunnelManager::activeTunnelSegments.size(), 25u);
    for (size_t i = 0; i < 25; ++i) {
        const TunnelSegment& s = *TunnelManager::activeTunnelSegments[i];
        EXPECT_FLOAT_EQ(s.transform().position().z, 2.0f * static_cast<float>(i + 1));
        EXPECT_EQ(s.segments.size(), 8u);
        EXPECT_TRUE(s.activeThreats.empty());
    }
    EXPECT_EQ(TunnelManager::currentLevel, 0);
    EXPECT_FLOAT_EQ(ScoreManager::levelUpRequiredScore, 200.0f);
}

TEST_F(TunnelRunTest, UnderTheMenuThePlayerTravelsWithoutThreatsOrScore) {
    for (int i = 0; i < 600; ++i)
        engine.Frame(kFrame);
    EXPECT_NEAR(player().transform().position().z, 12.0f * 10.0f, 0.5f);
    EXPECT_GT(TunnelSegment::passedCount, 50);
    EXPECT_GT(TunnelManager::recycleSteps, 10);
    EXPECT_EQ(ScoreManager::score, 0);
    for (const TunnelSegment* s : TunnelManager::activeTunnelSegments)
        EXPECT_TRUE(s->activeThreats.empty());
}

TEST_F(TunnelRunTest, ARunScoresEverySegmentAndLevelsUpAt200) {
    // Nobody steers here: with the hit detector off the run goes on through its threats, and the
    // tunnel and the score are what is watched.
    for (const auto& o : engine.scene.objects())
        if (o->name == "Hit Detector") o->SetActive(false);
    StartRun();
    const int passedAtStart = TunnelSegment::passedCount;
    int scoreAtFirstLevelUp = -1;
    size_t mostThreats = 0;
    for (int frame = 0; frame < 5000; ++frame) {
        engine.Frame(kFrame);
        if (scoreAtFirstLevelUp < 0 && TunnelManager::currentLevel == 1)
            scoreAtFirstLevelUp = ScoreManager::score;
        for (const TunnelSegment* s : TunnelManager::activeTunnelSegments) {
            // The first levels allow at most two threats, and a count of one or two never
            // rewrites the limit: a segment can never carry more than its level's number.
            const int limit = ShippedLevels().levels.at(s->segmentLevel).maxThreats;
            ASSERT_LE(limit, 2);
            ASSERT_LE(static_cast<int>(s->activeThreats.size()), limit) << "frame " << frame;
            const std::set<const scene::SceneObject*> distinct(s->activeThreats.begin(),
                                                               s->activeThreats.end());
            ASSERT_EQ(distinct.size(), s->activeThreats.size());
            mostThreats = std::max(mostThreats, s->activeThreats.size());
        }
    }
    EXPECT_EQ(ScoreManager::score, TunnelSegment::passedCount - passedAtStart);
    EXPECT_EQ(scoreAtFirstLevelUp, 200);
    EXPECT_GE(TunnelManager::currentLevel, 1);
    EXPECT_EQ(engine.settings->GetInt("Level", 0), TunnelManager::currentLevel);
    EXPECT_GE(mostThreats, 1u);  // threats did appear
    // The level-up text set the speed by the speed rule: level / 3 + 15.
    EXPECT_FLOAT_EQ(player().speed, static_cast<float>(TunnelManager::currentLevel / 3 + 15));
}

TEST_F(TunnelRunTest, TheSameSeedGivesTheSameRun) {
    StartRun();  // struck soon, and the same way both times
    for (int i = 0; i < 1200; ++i)
        engine.Frame(kFrame);
    std::vector<int> layout;
    for (const TunnelSegment* s : TunnelManager::activeTunnelSegments)
        layout.push_back(static_cast<int>(s->activeThreats.size()));

    platform::Engine again{20261223};
    content::BuildGameScene(again, ShippedLevels());
    TunnelManager::generateThreats = true;
    ScoreManager::calculateScore = true;
    again.scene.FindObjectOfType<PlayerController>()->acceptInput = true;
    for (int i = 0; i < 1200; ++i)
        again.Frame(kFrame);
    std::vector<int> layoutAgain;
    for (const TunnelSegment* s : TunnelManager::activeTunnelSegments)
        layoutAgain.push_back(static_cast<int>(s->activeThreats.size()));
    EXPECT_EQ(layout, layoutAgain);
}

}  // namespace
