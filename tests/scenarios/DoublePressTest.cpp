// DoublePressTest: every control tapped twice, quickly, does its operation once and leaves a
// screen the player can go on from.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flow/Character.h"
#include "flow/CharacterManager.h"
#include "scenarios/PlayOnScenario.h"
#include "tunnel/TunnelManager.h"

namespace {

class DoublePressTest;

struct Case {
    const char* name;
    const char* control;
    // Brings up the screen the control is on (the fixture is fresh for every case).
    std::function<void(DoublePressTest&)> reach;
    // What one press does, looked at once the screens have settled.
    std::function<void(DoublePressTest&)> expect;
};

class DoublePressTest : public scenario::PlayOnScenario,
                        public ::testing::WithParamInterface<std::tuple<Case, int>> {
  public:
    // The fixture's helpers, for the table's lambdas.
    using PlayOnScenario::Click;
    using PlayOnScenario::flow;
    using PlayOnScenario::Frames;
    using PlayOnScenario::Group;
    using PlayOnScenario::PlayAndStrike;
    using PlayOnScenario::player;
    using PlayOnScenario::Running;
    using PlayOnScenario::RunUntil;
    using PlayOnScenario::Showing;
    platform::Engine& Engine() { return engine; }
    outside::LocalAdverts& Adverts() { return adverts(); }
    outside::LocalReview& Review() { return review(); }
};

using T = DoublePressTest;

// Every level and rider unlocked, so that a level button or a rider's pick lies under most
// controls, ready to take a second tap.
void Unlocked(T& t) {
    t.Engine().settings->SetInt("Level", 39);
}
void OpenLevels(T& t) {
    Unlocked(t);
    t.Click("LevelMenuButton");
    t.Frames(30);
}
void OpenRiders(T& t) {
    Unlocked(t);
    t.Click("CharacterMenuButton");
    t.Frames(30);
}
void InARun(T& t) {
    Unlocked(t);
    t.Click("PlayButton");
    ASSERT_TRUE(t.RunUntil([&t] { return t.Showing("In Game UI"); }, 120));
}
void Paused(T& t) {
    InARun(t);
    t.Click("PauseButton");
    t.Frames(30);
}
void GameOver(T& t) {
    t.PlayAndStrike();
    ASSERT_TRUE(t.RunUntil([&t] { return t.Showing("Game Over Menu"); }, 120));
}
void SheetOverARun(T& t) {
    // The fourth start after a best: the rating sheet comes up over the new run.
    t.Engine().settings->SetInt("PlayCount", 3);
    EventManager::lastPlayBestScore = true;
    t.Click("PlayButton");
    ASSERT_TRUE(t.RunUntil([&t] { return t.Review().sheetOpen(); }, 120));
    t.Frames(5);
}

// The menu is closed and the main menu is back, with no run started by a second tap.
void BackOnTheMainMenu(T& t, const char* closed, int level) {
    EXPECT_EQ(t.Group(closed).alpha, 0.0f);
    ASSERT_TRUE(t.RunUntil([&t] { return t.Showing("Main Menu UI"); }, 200));
    EXPECT_FALSE(t.player().acceptInput) << "no run started";
    EXPECT_EQ(t.flow().gameNumber, 1);
    EXPECT_EQ(TunnelManager::currentLevel, level);
}

const Case kCases[] = {
    {"Play", "PlayButton", [](T&) {},
     [](T& t) {
         ASSERT_TRUE(t.RunUntil([&t] { return t.Showing("In Game UI"); }, 120));
         EXPECT_TRUE(t.Running());
         EXPECT_EQ(t.flow().gameNumber, 2) << "one run started";
         EXPECT_EQ(t.Engine().settings->GetInt("PlayCount", 0), 1);
     }},
    {"OpenTheLevels", "LevelMenuButton", Unlocked,
     [](T& t) {
         EXPECT_TRUE(t.Showing("Level Menu UI"));
         EXPECT_EQ(TunnelManager::currentLevel, 0) << "no level chosen";
     }},
    // Level 28's button lies over the main menu's play control.
    {"ChooseALevel", "LevelButton28", OpenLevels,
     [](T& t) { BackOnTheMainMenu(t, "Level Menu UI", 27); }},
    {"BackFromTheLevels", "LevelMenuBackButton", OpenLevels,
     [](T& t) { BackOnTheMainMenu(t, "Level Menu UI", 0); }},
    {"OpenTheRiders", "CharacterMenuButton", Unlocked,
     [](T& t) { EXPECT_TRUE(t.Showing("CharacterMenu")); }},
    // Rider 4's pick lies over the main menu's play control.
    {"PickARider", "PickButton4", OpenRiders,
     [](T& t) {
         ASSERT_NE(CharacterManager::activeCharacter, nullptr);
         EXPECT_EQ(CharacterManager::activeCharacter->CharacterId, 4);
         BackOnTheMainMenu(t, "CharacterMenu", 0);
     }},
    {"BackFromTheRiders", "CharacterMenuBackButton", OpenRiders,
     [](T& t) { BackOnTheMainMenu(t, "CharacterMenu", 0); }},
    {"Pause", "PauseButton", InARun,
     [](T& t) {
         EXPECT_TRUE(t.Showing("Game Pause UI"));
         EXPECT_EQ(t.Engine().clock.timeScale, 0.0f);
     }},
    {"Resume", "ResumeButton", Paused,
     [](T& t) {
         EXPECT_EQ(t.Group("Game Pause UI").alpha, 0.0f);
         EXPECT_TRUE(t.Running());
     }},
    {"PauseToTheMenu", "PauseMainMenuButton", Paused,
     [](T& t) {
         EXPECT_EQ(t.Group("Game Pause UI").alpha, 0.0f);
         ASSERT_TRUE(t.RunUntil([&t] { return t.Showing("Main Menu UI"); }, 200));
         EXPECT_FALSE(t.player().acceptInput);
     }},
    // Level 33's button lies under the pause screen's way to the levels.
    {"PauseToTheLevels", "PauseLevelMenuButton", Paused,
     [](T& t) {
         EXPECT_TRUE(t.Showing("Level Menu UI"));
         EXPECT_EQ(TunnelManager::currentLevel, 0) << "no level chosen";
         EXPECT_FALSE(t.player().acceptInput);
     }},
    {"Restart", "RestartButton", GameOver,
     [](T& t) {
         ASSERT_TRUE(t.RunUntil([&t] { return t.Running(); }, 200));
         EXPECT_EQ(t.flow().gameNumber, 3) << "one restart";
         t.Frames(120);
         EXPECT_EQ(t.Group("Game Over Flash").alpha, 0.0f) << "no flash left on the screen";
         EXPECT_TRUE(t.Showing("In Game UI"));
         EXPECT_EQ(t.Group("Game Over Menu").alpha, 0.0f);
     }},
    {"GameOverToTheMenu", "GameOverMainMenuButton", GameOver,
     [](T& t) {
         ASSERT_TRUE(t.RunUntil([&t] { return t.Showing("Main Menu UI"); }, 200));
         t.Frames(60);
         EXPECT_EQ(t.Group("Game Over Flash").alpha, 0.0f);
         EXPECT_EQ(t.Group("Game Over Menu").alpha, 0.0f);
         EXPECT_FALSE(t.player().acceptInput);
     }},
    {"Continue", "ContinueButton", GameOver,
     [](T& t) { EXPECT_EQ(t.Adverts().showingCount(), 1) << "one advert shown"; }},
    // A star of the sheet lies over the pause screen's way to the menu.
    {"RateOverARun", "ReviewStar3", SheetOverARun,
     [](T& t) {
         EXPECT_FALSE(t.Review().sheetOpen());
         EXPECT_EQ(t.Review().rating(), 3);
         t.Frames(90);  // long enough for a way back to the menu to show
         EXPECT_TRUE(t.Running()) << "the run goes on";
         EXPECT_EQ(t.Group("Main Menu UI").alpha, 0.0f);
     }},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(DoublePressTest, DoesItsOperationOnceAndLeavesAWayOn) {
    const auto& [c, gap] = GetParam();
    ASSERT_NO_FATAL_FAILURE(c.reach(*this));
    DoublePress(c.control, gap);
    Frames(10);
    ASSERT_NO_FATAL_FAILURE(c.expect(*this));
    PlaysOnAndScores();
}

INSTANTIATE_TEST_SUITE_P(Controls, DoublePressTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(1, 3, 6)),
                         [](const ::testing::TestParamInfo<std::tuple<Case, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "FramesApart";
                         });

class FlashTest : public scenario::PlayOnScenario {};

// Two restarts at once, whoever asks for them: the later one's flash wins, the screen clears and
// one run starts.
TEST_F(FlashTest, TwoRestartsAtOnceLeaveNoFlashBehind) {
    PlayAndStrike();
    ASSERT_TRUE(RunUntil([this] { return Showing("Game Over Menu"); }, 120));
    const int runs = flow().gameNumber;
    flow().Restart();
    Frames(12);  // the first is flashing in
    flow().Restart();
    ASSERT_TRUE(RunUntil([this] { return Running(); }, 300));
    Frames(120);
    EXPECT_EQ(Group("Game Over Flash").alpha, 0.0f);
    EXPECT_EQ(flow().gameNumber, runs + 1);
    PlaysOnAndScores();
}

}  // namespace
