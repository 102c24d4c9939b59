// LivenessGuardTest: a screen nothing can change is a stall after 30 s; fades, countdowns, runs
// and controls are not.
#include "autopilot/LivenessGuard.h"
#include "effects/FlashLimiter.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "autopilot/ScreenFixture.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"
#include "scenarios/GameSceneTest.h"

namespace {

constexpr int kSecond = 60;  // frames

class LivenessGuardTest : public autopilot::test::ScreenFixture {
  protected:
    // Runs whole frames; the frame on which the guard found a stall, or -1.
    int Run(int frames, const std::function<void(int)>& eachFrame = {}) {
        int found = -1;
        for (int i = 0; i < frames; ++i) {
            engine.Frame(1.0 / 60.0);
            if (eachFrame) eachFrame(i);
            if (guard.Watch() && found < 0) found = i;
        }
        return found;
    }

    autopilot::LivenessGuard guard{engine};
};

TEST_F(LivenessGuardTest, AScreenWithNothingToPressStallsAfterThirtySecondsOnce) {
    MakeText(MakeScreen("Frozen"), "3");
    EXPECT_EQ(Run(29 * kSecond), -1);
    const int at = Run(2 * kSecond);
    EXPECT_GE(at, 0);
    EXPECT_EQ(guard.stalls(), 1);
    EXPECT_NE(guard.lastStall().find("\"Frozen\" unchanged for 30 s, nothing to press"),
              std::string::npos)
        << guard.lastStall();
    EXPECT_EQ(Run(60 * kSecond), -1) << "counted once";
    EXPECT_EQ(guard.stalls(), 1);
}

TEST_F(LivenessGuardTest, GameTimeStandingStillDoesNotHideAStall) {
    MakeScreen("Paused");
    engine.clock.timeScale = 0.0f;
    EXPECT_GE(Run(31 * kSecond), 0);
    EXPECT_EQ(guard.stalls(), 1);
}

TEST_F(LivenessGuardTest, WhatKeepsChangingIsNoStall) {
    ui::Group& screen = MakeScreen("Screen");
    ui::Text& text = MakeText(screen, "");
    struct Case {
        const char* what;
        std::function<void(int)> change;
    };
    const Case cases[] = {
        {"a slow fade", [&](int frame) { screen.alpha = 1.0f - frame / (60.0f * kSecond); }},
        {"a countdown", [&](int frame) { text.text = std::to_string(frame / kSecond); }},
        {"a text fading in and out",
         [&](int frame) { text.color.w = (frame / 30) % 2 ? 1 : 0.5f; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(60 * kSecond, c.change), -1) << c.what;
        screen.alpha = 1.0f;
        text.color.w = 1.0f;
    }
    EXPECT_EQ(guard.stalls(), 0);
}

TEST_F(LivenessGuardTest, AControlIsAWayOutUntilItIsPressedInVain) {
    ui::Group& menu = MakeScreen("Menu");
    MakeButton("Dead", menu, {270, 480});
    MakeButton("Other", menu, {270, 200});
    EXPECT_EQ(Run(60 * kSecond), -1) << "nobody pressed them";

    // Pressing one that does nothing leaves the other as a way out.
    input::Input& in = engine.input;
    const auto press = [&](glm::vec2 at) {
        in.MoveMouse(at);
        in.PressMouse(0);
        guard.NotePresses(in);
        in.ReleaseMouse(0);
    };
    press({270, 480});
    EXPECT_EQ(Run(40 * kSecond), -1);
    // A touch counts as a press too; pressed both in vain, the screen is a stall.
    in.TouchEvent(1, {270, 200}, input::TouchPhase::Began);
    guard.NotePresses(in);
    EXPECT_GE(Run(kSecond / 2), 0);
    EXPECT_NE(guard.lastStall().find("pressed in vain: Dead Other"), std::string::npos)
        << guard.lastStall();

    // A press that changes the screen starts a new stretch with both controls untried.
    MakeText(menu, "changed");
    EXPECT_EQ(Run(60 * kSecond), -1);
    EXPECT_EQ(guard.stalls(), 1);
}

// In the real game, through the scenario fixture that watches every test.
class LivenessGuardInTheGame : public scenario::GameSceneTest {};

TEST_F(LivenessGuardInTheGame, AWaitingPauseScreenIsNoStall) {
    Frames(2);
    Click("PlayButton");
    Frames(2 * kSecond);
    Click("PauseButton");
    ASSERT_EQ(engine.clock.timeScale, 0.0f);
    Frames(40 * kSecond);  // the resume control waits for the player
    EXPECT_EQ(Group("Game Pause UI").alpha, 1.0f);
    Click("ResumeButton");
    Frames(kSecond);
    EXPECT_EQ(guard.stalls(), 0) << guard.lastStall();
}

TEST_F(LivenessGuardInTheGame, AFlashLeftWhiteFailsTheTestWithWhatIsOnScreen) {
    Frames(2);
    // The flash stuck over the menus, as when two flashes cancelled each other, with flash
    // safety off: the screen shows it white, as the flows have it ("Flash Screen").
    engine.scene.FindObjectOfType<FlashLimiter>()->safe = false;
    ui::Group& flash = Group("Game Over Flash");
    flash.alpha = 1.0f;
    EXPECT_NONFATAL_FAILURE(Frames(31 * kSecond),
                            "\"Flash Screen\" unchanged for 30 s, nothing to press");
    EXPECT_EQ(guard.stalls(), 1);
}

TEST_F(LivenessGuardInTheGame, WithFlashSafetyAStuckFlashLeavesTheMenuInSight) {
    Frames(2);
    // The same stuck flash, shown dim: the menu stays seen and pressable under it.
    Group("Game Over Flash").alpha = 1.0f;
    Frames(31 * kSecond);
    EXPECT_LE(Group("Flash Screen").alpha, 0.18f);
    EXPECT_EQ(guard.stalls(), 0) << guard.lastStall();
    Click("PlayButton");
    EXPECT_TRUE(player().acceptInput);
}

}  // namespace
