// ControlsTest: the keys and controls around a run as the player meets them: Escape pauses,
// resumes and backs out of the menus, the pause control shows only where it can pause, the
// in-run numbers say what they are and CONTINUE says when there is no video.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/outside/LocalAdverts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "scenarios/GameSceneTest.h"

namespace {

// Drives a run through queued input and reads back what is on screen. Key and the inherited Click
// feed the pointer's input steps, the RunUntil helpers let frames pass until a state is reached,
// and Drawn, DrawnAlpha and Reachable then judge single controls while Group judges whole screens.
// A test normally calls StartARun before StrikeAndWaitForTheMenu, since only a run in progress can
// end in a strike.
class ControlsTest : public scenario::GameSceneTest {
  protected:
    // Presses and releases a key over the next two frames.
    void Key(const char* key) {
        // Press and release are separate steps so that the key is held for one frame and let go in
        // the next, and both have been played when Key returns.
        pointer.steps.push_back([key](input::Input& in) { in.PressKey(key); });
        pointer.steps.push_back([key](input::Input& in) { in.ReleaseKey(key); });
        Frames(2);
    }
    // Drawn: on, switched on and seen through its screens.
    bool Drawn(const char* name) {
        // Walks every object in the scene, switched off or not, and keeps the last one of that
        // name. A name that is not there counts as not drawn, so an expectation of false also
        // passes on a misspelt name.
        scene::SceneObject* o = nullptr;
        for (const auto& any : engine.scene.objects())
            if (any->name == name) o = any.get();
        if (!o || !o->activeInHierarchy()) return false;
        const ui::Graphic* g = o->GetBehaviour<ui::Graphic>();
        return g && g->isActiveAndEnabled() && g->DrawColor().w > 0.01f;
    }
    // Takes the alpha as drawn, with the fading of the screens around it included. The object and
    // its graphic have to exist, because the result of the search is used without a check.
    float DrawnAlpha(const char* name) {
        return engine.scene.FindBehaviour<ui::Graphic>(name)->DrawColor().w;
    }
    // A control is reachable when a press at its own centre would land on its own button.
    // Something lying over it makes ButtonAt answer with another button or none, which gives
    // false. The order of the terms matters: ScreenCenterOf fills in the point that ButtonAt
    // reads. Use it for names of buttons only.
    bool Reachable(const char* name) {
        scene::SceneObject* o = engine.scene.Find(name);
        glm::vec2 at;
        return o && engine.ui.ScreenCenterOf(*o, engine.scene, at) &&
               engine.ui.ButtonAt(at, engine.scene) == o->GetBehaviour<ui::Button>();
    }
    // A failed ASSERT in a helper leaves the helper alone, so the calling test carries on with the
    // failure recorded.
    void RunUntilReachable(const char* name) {
        ASSERT_TRUE(RunUntil([&] { return Reachable(name); }, 200)) << name;
    }
    // The end of a run comes in two stages: the strike sets TunnelFlexStop, and the game-over menu
    // takes presses only some frames later. Nothing steers meanwhile, so the player runs on until
    // a threat is met.
    void StrikeAndWaitForTheMenu() {
        ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
        ASSERT_TRUE(RunUntil([this] { return Group("Game Over Menu").interactable; }, 300));
    }
    // Waiting for the pause control, not just for the click, means the next key or press comes
    // when the run can already be paused.
    void StartARun() {
        Click("PlayButton");
        RunUntilReachable("PauseButton");
    }
};

// ---------------------------------------------------------------------------------------------
// Escape

TEST_F(ControlsTest, EscapePausesARunAndResumesIt) {
    StartARun();
    Key("escape");
    EXPECT_EQ(engine.clock.timeScale, 0.0f);
    EXPECT_EQ(Group("Game Pause UI").alpha, 1.0f);
    // The position is taken while paused, and 30 frames later it must be unchanged; after the
    // second Escape it must have grown past the same value.
    const float z = player().transform().position().z;
    Frames(30);
    EXPECT_FLOAT_EQ(player().transform().position().z, z);
    Key("escape");
    EXPECT_EQ(engine.clock.timeScale, 1.0f);
    EXPECT_EQ(Group("Game Pause UI").alpha, 0.0f);
    EXPECT_TRUE(player().acceptInput);
    Frames(10);
    EXPECT_GT(player().transform().position().z, z);
}

TEST_F(ControlsTest, EscapeBacksOutOfTheLevelAndRidersMenus) {
    for (const char* open : {"LevelMenuButton", "CharacterMenuButton"}) {
        // The first letter picks the screen: LevelMenuButton gives "Level Menu UI",
        // CharacterMenuButton gives "CharacterMenu".
        const char* screen = open[0] == 'L' ? "Level Menu UI" : "CharacterMenu";
        // On the second pass the main menu has only just come back, so the button is waited for
        // again.
        RunUntilReachable(open);
        Click(open);
        ASSERT_EQ(Group(screen).alpha, 1.0f) << screen;
        Key("escape");
        EXPECT_EQ(Group(screen).alpha, 0.0f) << screen;
        EXPECT_FALSE(Group(screen).interactable) << screen;
        // The closed screen is gone as soon as the key has been played, but the main menu takes
        // longer to accept presses, hence the wait.
        ASSERT_TRUE(RunUntil([this] { return Group("Main Menu UI").interactable; }, 200))
            << "the main menu after " << screen;
        EXPECT_EQ(Group("Main Menu UI").alpha, 1.0f);
    }
}

TEST_F(ControlsTest, EscapeFromTheLevelMenuOfAPausedRunGoesToTheMainMenu) {
    StartARun();
    Key("escape");
    Click("PauseLevelMenuButton");
    ASSERT_EQ(Group("Level Menu UI").alpha, 1.0f);
    Key("escape");
    EXPECT_EQ(Group("Level Menu UI").alpha, 0.0f);
    // The pause had stopped the clock at 0. Leaving by way of the level menu has to set it going
    // again, or the main menu would be left on a stopped clock.
    EXPECT_EQ(engine.clock.timeScale, 1.0f);
    ASSERT_TRUE(RunUntil([this] { return Group("Main Menu UI").interactable; }, 200));
}

// Where there is no way back, Escape does nothing: the opening menu and the game-over menu.
TEST_F(ControlsTest, EscapeDoesNothingWhereThereIsNoWayBack) {
    RunUntilReachable("PlayButton");
    Key("escape");
    EXPECT_EQ(Group("Main Menu UI").alpha, 1.0f);
    EXPECT_TRUE(Group("Main Menu UI").interactable);
    EXPECT_EQ(engine.clock.timeScale, 1.0f);

    StartARun();
    StrikeAndWaitForTheMenu();
    Key("escape");
    EXPECT_EQ(engine.clock.timeScale, 1.0f);
    EXPECT_EQ(Group("Game Pause UI").alpha, 0.0f);
    EXPECT_TRUE(Group("Game Over Menu").interactable);
    // A restart that works shows that the ignored Escape left the menu usable.
    Click("RestartButton");
    EXPECT_TRUE(RunUntil([this] { return player().acceptInput; }, 200));
}

// ---------------------------------------------------------------------------------------------
// The pause control

TEST_F(ControlsTest, ThePauseControlShowsOnlyWhereItCanPause) {
    StartARun();
    EXPECT_TRUE(Drawn("PauseButton")) << "running";
    Click("PauseButton");
    EXPECT_FALSE(Drawn("PauseButton")) << "paused, under the pause screen";
    Click("ResumeButton");
    Frames(1);
    EXPECT_TRUE(Drawn("PauseButton")) << "resumed";

    ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
    // RunUntil stops on the very frame of the strike; one more lets the pause control follow it.
    Frames(1);
    EXPECT_FALSE(Drawn("PauseButton")) << "struck";
    ASSERT_TRUE(RunUntil([this] { return Group("Game Over Menu").interactable; }, 300));
    // As the group around it is still fully opaque here, the pause control has to be hidden by
    // itself and not by its screen fading.
    EXPECT_EQ(Group("In Game UI").alpha, 1.0f) << "the run's display stays under the menu";
    EXPECT_FALSE(Drawn("PauseButton")) << "game-over menu";
    Click("RestartButton");
    ASSERT_TRUE(RunUntil([this] { return player().acceptInput; }, 200));
    RunUntilReachable("PauseButton");
    EXPECT_TRUE(Drawn("PauseButton")) << "the next run";
}

// ---------------------------------------------------------------------------------------------
// The in-run numbers

TEST_F(ControlsTest, TheInRunNumbersSayWhatTheyAre) {
    StartARun();
    const ui::Canvas& canvas = *engine.scene.FindObjectOfType<ui::Canvas>();
    const struct {
        const char* number;
        const char* caption;
        const char* says;
    } pairs[] = {{"LevelText", "LevelCaption", "LEVEL"}, {"SpeedText", "SpeedCaption", "SPEED"}};
    for (const auto& p : pairs) {
        EXPECT_TRUE(Drawn(p.number)) << p.number;
        EXPECT_TRUE(Drawn(p.caption)) << p.caption;
        EXPECT_EQ(Text(p.caption), p.says);
        const ui::Box number = canvas.ScreenRect(*engine.scene.Find(p.number));
        const ui::Box caption = canvas.ScreenRect(*engine.scene.Find(p.caption));
        // Right over its number, the same column, not on it.
        EXPECT_NEAR(caption.center().x, number.center().x, 1.0f) << p.caption;
        // Screen y grows upwards. With the number's top at 100, the caption's bottom may lie from
        // 99 up to just under 120: one unit of overlap is tolerated, a gap of 20 is too much.
        EXPECT_GE(caption.min.y, number.max.y - 1.0f) << p.caption;
        EXPECT_LT(caption.min.y - number.max.y, 20.0f) << p.caption;
    }
    // Levels are counted from 0 inside and shown from 1, so the first level reads "1".
    EXPECT_EQ(Text("LevelText"), "1");
    EXPECT_EQ(Text("SpeedText"), "15");
}

// ---------------------------------------------------------------------------------------------
// CONTINUE

class ContinueOfferTest : public ControlsTest,
                          public ::testing::WithParamInterface<outside::AdMode> {
  protected:
    // The adverts go in before the base SetUp, so that everything it sets up meets the mode under
    // test.
    void SetUp() override {
        engine.adverts = std::make_unique<outside::LocalAdverts>(engine.scene, GetParam());
        ControlsTest::SetUp();
    }
    // The cast holds because SetUp put a LocalAdverts there.
    outside::LocalAdverts& adverts() {
        return static_cast<outside::LocalAdverts&>(*engine.adverts);
    }
};

TEST_P(ContinueOfferTest, ContinueSaysWhenThereIsNoVideo) {
    const bool fills = GetParam() == outside::AdMode::Fill;
    flow().gameNumber = 3;  // neither run here is paced: no interstitial comes between
    StartARun();
    StrikeAndWaitForTheMenu();
    const float full = DrawnAlpha("ContinueButtonLabel");
    EXPECT_EQ(Drawn("ContinueReason"), !fills);
    if (!fills) {
        EXPECT_NEAR(DrawnAlpha("ContinueButtonLabel"), 0.4f, 0.01f) << "dimmed";
        // The dimming multiplies the button's own alpha of 0.92: 0.4 * 0.92 = 0.368.
        EXPECT_NEAR(DrawnAlpha("ContinueButton"), 0.4f * 0.92f, 0.01f) << "dimmed";
        EXPECT_EQ(Text("ContinueReason"), "No video right now");
        // The design's rule stands: nothing happens, nothing more is asked for.
        Click("ContinueButton");
        Frames(60);
        EXPECT_EQ(adverts().showingCount(), 0);
        EXPECT_TRUE(Group("Game Over Menu").interactable);
        // One load in total, so the refused press has not started another.
        EXPECT_EQ(adverts().loadsStarted(outside::AdKind::Rewarded), 1);
        return;
    }
    EXPECT_FLOAT_EQ(full, 1.0f);
    Click("ContinueButton");
    ASSERT_EQ(adverts().showingCount(), 1);
    Frames(200);
    Click("AdCloseButton");
    // The video just watched cannot be shown again; until the next one has loaded, CONTINUE
    // says so.
    Frames(1);
    EXPECT_TRUE(Drawn("ContinueReason"));
    ASSERT_TRUE(RunUntil([this] { return player().acceptInput; }, 60 * 6));
    // The hidden menu alone would make this false. That a new video has loaded is shown only by
    // the second strike below, when the menu is back.
    EXPECT_FALSE(Drawn("ContinueReason"));
    EXPECT_FLOAT_EQ(DrawnAlpha("ContinueButtonLabel"), 0.0f) << "the menu itself is hidden";
    StrikeAndWaitForTheMenu();
    EXPECT_FALSE(Drawn("ContinueReason")) << "a fresh video is ready";
    EXPECT_FLOAT_EQ(DrawnAlpha("ContinueButtonLabel"), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Adverts, ContinueOfferTest,
                         ::testing::Values(outside::AdMode::Fill, outside::AdMode::NoFill),
                         [](const auto& info) {
                             // These become part of the test names, where only letters, digits and
                             // underscores are allowed.
                             return info.param == outside::AdMode::Fill ? "Fill" : "NoFill";
                         });

}  // namespace
