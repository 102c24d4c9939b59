// SecondHitTest: a threat reaching the player again in every state after a hit: a run is struck
// once, and the game goes on from where it is.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/outside/LocalAnalytics.h"
#include "scenarios/PlayOnScenario.h"

namespace {

class SecondHitTest;

struct Case {
    const char* name;
    // From the main menu to the state the second threat comes in.
    std::function<void(SecondHitTest&)> reach;
    int hits;  // runs struck in all
    // What is up once the second threat has been and gone.
    std::function<void(SecondHitTest&)> expect;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class SecondHitTest : public scenario::PlayOnScenario, public ::testing::WithParamInterface<Case> {
  public:
    using PlayOnScenario::Click;
    using PlayOnScenario::DropThreatOnThePlayer;
    using PlayOnScenario::flow;
    using PlayOnScenario::Frames;
    using PlayOnScenario::Group;
    using PlayOnScenario::PlayAndStrike;
    using PlayOnScenario::Running;
    using PlayOnScenario::RunUntil;
    using PlayOnScenario::Showing;
    outside::LocalAdverts& Adverts() { return adverts(); }

    int HitEvents() {
        int n = 0;
        for (const auto& e : static_cast<outside::LocalAnalytics&>(*engine.analytics).Events())
            n += e.name == "hit_obstacle";
        return n;
    }
    void WaitForTheGameOverMenu() {
        ASSERT_TRUE(RunUntil([this] { return Showing("Game Over Menu"); }, 120));
    }
};

using T = SecondHitTest;

void PacedRun(T& t) {
    t.flow().gameNumber = 2;  // the run started next is the third: an interstitial first
    t.PlayAndStrike();
}
void TheMenuOnce(T& t) {
    t.WaitForTheGameOverMenu();
    t.Frames(120);
    EXPECT_EQ(t.Adverts().showingCount(), 0);
    EXPECT_TRUE(t.Showing("Game Over Menu"));
}
// The paced run's one interstitial, closed, and then its game-over menu.
void OneInterstitialThenTheMenu(T& t) {
    ASSERT_TRUE(t.RunUntil([&t] { return t.Adverts().showingCount() == 1; }, 120));
    EXPECT_EQ(t.Group("Game Over Menu").alpha, 0.0f) << "not under the advert";
    t.Click("AdCloseButton");
    TheMenuOnce(t);
}

const Case kCases[] = {
    {"DuringTheWaitBeforeTheInterstitial",
     [](T& t) {
         PacedRun(t);
         t.Frames(30);
     },
     1, OneInterstitialThenTheMenu},
    {"WhileTheInterstitialShows",
     [](T& t) {
         PacedRun(t);
         ASSERT_TRUE(t.RunUntil([&t] { return t.Adverts().showingCount() == 1; }, 120));
     },
     1, OneInterstitialThenTheMenu},
    {"DuringTheGameOverFade",
     [](T& t) {
         t.PlayAndStrike();
         t.Frames(10);
     },
     1, TheMenuOnce},
    {"DuringTheContinueCountdown",
     [](T& t) {
         t.PlayAndStrike();
         t.WaitForTheGameOverMenu();
         t.Click("ContinueButton");
         t.Frames(200);
         t.Click("AdCloseButton");
         t.Frames(30);
     },
     1,
     [](T& t) {
         // And a threat every few frames until the continued run starts.
         const int runs = t.flow().gameNumber;
         for (int i = 0; i < 60 * 6 && t.flow().gameNumber == runs; i += 4) {
             t.DropThreatOnThePlayer();
             t.Frames(4);
         }
         ASSERT_GT(t.flow().gameNumber, runs);
         EXPECT_TRUE(t.Running()) << "the continued run goes on";
         EXPECT_EQ(t.Group("Game Over Menu").alpha, 0.0f);
     }},
    // A new run is a new run: its first hit counts.
    {"AfterARestart",
     [](T& t) {
         t.PlayAndStrike();
         t.WaitForTheGameOverMenu();
         t.Click("RestartButton");
         ASSERT_TRUE(t.RunUntil([&t] { return t.Running(); }, 200));
     },
     2, OneInterstitialThenTheMenu},  // the third run start is a paced one
};

TEST_P(SecondHitTest, StrikesARunOnceAndLeavesAWayOn) {
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(c.reach(*this));
    DropThreatOnThePlayer();
    Frames(5);
    ASSERT_NO_FATAL_FAILURE(c.expect(*this));
    EXPECT_EQ(ThreatDetectionController::hitCount, c.hits);
    EXPECT_EQ(HitEvents(), c.hits);
    PlaysOnAndScores();
}

INSTANTIATE_TEST_SUITE_P(States, SecondHitTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
