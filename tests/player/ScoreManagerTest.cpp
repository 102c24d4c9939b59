// ScoreManagerTest: counting, the level target and bar, the display counter, last and best score.
#include "player/ScoreManager.h"

#include <gtest/gtest.h>

#include <optional>

#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/ClassState.h"
#include "tunnel/TunnelManager.h"

namespace {

// The score keeper with its three texts and the level bar, and a stored best score.
struct Rig {
    platform::Engine engine{1};
    ui::Text* scoreText = nullptr;
    ui::Text* lastText = nullptr;
    ui::Text* bestText = nullptr;
    ui::Image* bar = nullptr;
    ScoreManager* sm = nullptr;

    explicit Rig(int storedBest) {
        scene::Scene& s = engine.scene;
        // The texts and the bar exist before the ScoreManager does, because it looks them up
        // itself on creation; the rig hands it no pointers.
        scoreText = &s.Create("ScoreText").AddBehaviour<ui::Text>();
        lastText = &s.Create("LastScoreText").AddBehaviour<ui::Text>();
        bestText = &s.Create("BestScoreText").AddBehaviour<ui::Text>();
        bar = &s.Create("LevelBar").AddBehaviour<ui::Image>();
        // A recognisable starting value: while scoring is off the bar must still show exactly
        // this.
        bar->SetFillAmount(0.25f);
        // Has to be stored before the score keeper starts, since that is when it reads the best
        // score it displays.
        engine.settings->SetInt("BestScore", storedBest);
        sm = &s.Create("ScoreManager").AddBehaviour<ScoreManager>();
        engine.Frame(0.0);
    }
    // Adds n points without running a frame, and only while calculateScore is on; otherwise the
    // calls leave the score alone.
    void Points(int n) {
        for (int i = 0; i < n; ++i)
            ScoreManager::UpdateScore();
    }
    // The fallback of -1 keeps a missing entry apart from a stored 0.
    int64_t StoredBest() const { return engine.settings->GetInt("BestScore", -1); }
};

class ScoreManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { Fresh(); }
    void TearDown() override {
        rig.reset();
        ResetGameClassState();
    }
    Rig& Fresh(int storedBest = 42) {
        rig.reset();
        ResetGameClassState();
        return rig.emplace(storedBest);
    }
    std::optional<Rig> rig;
};

TEST_F(ScoreManagerTest, CreationFindsItsTextsAndShowsLastAndStoredBest) {
    Rig& r = *rig;
    EXPECT_EQ(r.sm->scoreText, r.scoreText);
    EXPECT_EQ(r.sm->lastText, r.lastText);
    EXPECT_EQ(r.sm->bestText, r.bestText);
    EXPECT_EQ(ScoreManager::levelBar, r.bar);
    EXPECT_EQ(r.sm->bestScore, 42);
    EXPECT_EQ(r.lastText->text, "Last: 0");
    EXPECT_EQ(r.bestText->text, "Best: 42");
}

TEST_F(ScoreManagerTest, NothingCountsWhileScoringIsOff) {
    Rig& r = *rig;
    r.Points(5);
    EXPECT_EQ(ScoreManager::score, 0);
    EXPECT_EQ(ScoreManager::levelScore, 0.0f);
    EXPECT_EQ(r.bar->fillAmount(), 0.25f);
    EXPECT_FALSE(TunnelManager::levelUp);

    ScoreManager::calculateScore = true;
    r.Points(3);
    EXPECT_EQ(ScoreManager::score, 3);
    EXPECT_EQ(ScoreManager::levelScore, 3.0f);
    // The target is 350 as long as no TunnelManager has arranged one for a level.
    EXPECT_FLOAT_EQ(r.bar->fillAmount(), 3.0f / 350.0f);
}

TEST_F(ScoreManagerTest, LevelTargetIs200ForTheFirstThreeLevelsThen350) {
    struct Case {
        int level;
        int target;
    };
    for (const Case c : {Case{0, 200}, Case{2, 200}, Case{3, 350}, Case{12, 350}}) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        Rig& r = Fresh();
        scene::SceneObject& builder = r.engine.scene.Create("TunnelManager");
        // Stays inactive, so the object is there just for the one call below. currentLevel must be
        // set before that call, which picks the target from it.
        builder.SetActive(false);
        TunnelManager::currentLevel = c.level;
        builder.AddBehaviour<TunnelManager>().LevelUpRequiredScoreArrange();
        EXPECT_EQ(ScoreManager::levelUpRequiredScore, static_cast<float>(c.target));

        ScoreManager::calculateScore = true;
        // One point short of the target: for 200 the bar stands at 199 / 200 = 0.995 and no
        // level-up is asked for.
        r.Points(c.target - 1);
        EXPECT_FALSE(TunnelManager::levelUp);
        EXPECT_FLOAT_EQ(r.bar->fillAmount(), (c.target - 1.0f) / c.target);
        r.Points(1);
        EXPECT_TRUE(TunnelManager::levelUp);
        EXPECT_EQ(r.bar->fillAmount(), 1.0f);
        // Lowered by hand, so the next point can show that it does not raise the flag again: 201
        // is no multiple of 200.
        TunnelManager::levelUp = false;
        r.Points(1);
        EXPECT_FALSE(TunnelManager::levelUp) << "only on a whole multiple of the target";
        EXPECT_EQ(r.bar->fillAmount(), 1.0f) << "past the target the bar stays full";
        EXPECT_EQ(ScoreManager::score, c.target + 1);
    }
}

TEST_F(ScoreManagerTest, TheScoreTextFollowsOnePointAFrameAndSettlesAfterASetBack) {
    Rig& r = *rig;
    ScoreManager::calculateScore = true;
    r.Points(3);
    r.engine.Frame(1.0 / 60);
    EXPECT_EQ(r.scoreText->text, "3");
    // The text jumps straight to the real score, while scoreForUI climbs by one a frame and needs
    // three frames to reach 3.
    EXPECT_EQ(r.sm->scoreForUI, 1);
    r.engine.Frame(1.0 / 60);
    r.engine.Frame(1.0 / 60);
    EXPECT_EQ(r.sm->scoreForUI, 3);
    // A marker that any rewrite would destroy: it survives only if the frame leaves the text
    // alone.
    r.scoreText->text = "untouched";
    r.engine.Frame(1.0 / 60);
    EXPECT_EQ(r.scoreText->text, "untouched") << "in step: no rewrite";

    r.sm->FinaliseScores();
    EXPECT_EQ(r.scoreText->text, "0");
    r.engine.Frame(1.0 / 60);
    // The counter stood at 3 and is back at 0 after one frame, so a set back is not counted down
    // point by point.
    EXPECT_EQ(r.sm->scoreForUI, 0);
    r.scoreText->text = "untouched";
    for (int i = 0; i < 5; ++i)
        r.engine.Frame(1.0 / 60);
    EXPECT_EQ(r.scoreText->text, "untouched") << "the counter came back in step";
    EXPECT_EQ(r.sm->scoreForUI, 0);

    // FinaliseScores cleared the score but left calculateScore on, so this point counts and the
    // text starts to follow again.
    r.Points(1);
    r.engine.Frame(1.0 / 60);
    EXPECT_EQ(r.scoreText->text, "1");
}

TEST_F(ScoreManagerTest, FinalisingStoresTheBestOnlyWhenBeaten) {
    struct Case {
        int score;
        int64_t stored;
        bool flag;
    };
    // One above, equal to and below the stored 42. An equal score does not count as beaten: the
    // store stays as it is and the flag stays down.
    for (const Case c : {Case{43, 43, true}, Case{42, 42, false}, Case{7, 42, false}}) {
        SCOPED_TRACE(::testing::Message() << "score " << c.score << " against best 42");
        Rig& r = Fresh(42);
        ScoreManager::calculateScore = true;
        r.Points(c.score);
        r.sm->FinaliseScores();
        EXPECT_EQ(r.StoredBest(), c.stored);
        EXPECT_EQ(EventManager::lastPlayBestScore, c.flag);
        EXPECT_EQ(r.sm->lastScore, c.score);
        EXPECT_EQ(ScoreManager::score, 0);
        EXPECT_EQ(r.scoreText->text, "0");
        // The best and the texts wait for the next run start.
        EXPECT_EQ(r.sm->bestScore, 42);
        EXPECT_EQ(r.lastText->text, "Last: 0");
        EXPECT_EQ(r.bestText->text, "Best: 42");

        // Rereads the store and rewrites both texts. In the first case the best goes from 42 to 43
        // here, not when the run was finalised.
        r.sm->GetScores();
        EXPECT_EQ(r.sm->bestScore, c.stored);
        EXPECT_EQ(r.lastText->text, "Last: " + std::to_string(c.score));
        EXPECT_EQ(r.bestText->text, "Best: " + std::to_string(c.stored));
    }
}

TEST_F(ScoreManagerTest, RunStartRereadsTheStoredBest) {
    Rig& r = *rig;
    r.engine.settings->SetInt("BestScore", 99);
    // The entry was changed without the score keeper's knowledge, so 99 can only come from reading
    // the store again.
    r.sm->GetScores();
    EXPECT_EQ(r.sm->bestScore, 99);
    EXPECT_EQ(r.bestText->text, "Best: 99");

    // A fresh store has no best score: it counts as 0.
    r.engine.settings->EraseAll();
    r.sm->GetScores();
    EXPECT_EQ(r.bestText->text, "Best: 0");
}

TEST_F(ScoreManagerTest, WithoutItsTextsAndBarItStillCounts) {
    // The fixture's rig goes first, along with its class-wide pointers, so the engine below starts
    // with no texts and no bar. That engine is local and is destroyed before TearDown resets the
    // state again.
    rig.reset();
    ResetGameClassState();
    platform::Engine engine;
    ScoreManager& sm = engine.scene.Create("ScoreManager").AddBehaviour<ScoreManager>();
    engine.Frame(0.0);
    ScoreManager::calculateScore = true;
    for (int i = 0; i < 200; ++i)
        ScoreManager::UpdateScore();
    engine.Frame(1.0 / 60);
    sm.FinaliseScores();
    sm.GetScores();
    EXPECT_EQ(sm.lastScore, 200);
    // With nothing stored the best counts as 0, so 200 beats it: FinaliseScores writes it and
    // GetScores reads it back, with no text to show it.
    EXPECT_EQ(sm.bestScore, 200);
}

}  // namespace
