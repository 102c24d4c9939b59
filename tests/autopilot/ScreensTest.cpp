// ScreensTest: which screen is on top, what it lets a player press, and when what it shows
// changes.
#include "autopilot/Screens.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "autopilot/ScreenFixture.h"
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

// Builds small canvases in a bare engine and compares what autopilot::Screens reports about them:
// the visible screens, the controls a press would reach and a fingerprint of what is shown.
// Visible, Controls and Fingerprint each call Read() first, and a later topName(), top() or
// ControlNamed() in the same test looks at that reading. A change to the scene therefore needs a
// new Read() before it is asked about. The last test does the same with a Screens of its own over
// the real game's menus.
class ScreensTest : public autopilot::test::ScreenFixture {
  protected:
    // The whole screen in one colour, drawn with the given alpha.
    ui::Image& MakeBackdrop(ui::Group& screen, float alpha) {
        // No ui::Rect is added, so the image spans the whole screen. The cover test adds one
        // afterwards to shrink it.
        auto& image = engine.scene.Create(screen.object().name + "Backdrop", &screen.object())
                          .AddBehaviour<ui::Image>();
        image.color.w = alpha;
        return image;
    }
    // The names come in the order of visible(), which the tests expect to be front to back. They
    // are copied out as strings, so a result can be compared after the next Read().
    std::vector<std::string> Visible() {
        screens.Read();
        std::vector<std::string> names;
        for (const autopilot::Screen& s : screens.visible())
            names.push_back(s.object->name);
        return names;
    }
    // Each entry reads like "Play on Menu", so a comparison also checks which screen a control was
    // assigned to.
    std::vector<std::string> Controls() {
        screens.Read();
        std::vector<std::string> names;
        for (const autopilot::Control& c : screens.controls())
            names.push_back(c.object->name + " on " + c.screen->object->name);
        return names;
    }
    uint64_t Fingerprint() {
        screens.Read();
        return screens.fingerprint();
    }

    // The engine belongs to the base fixture, so it is built before this member and destroyed
    // after it.
    autopilot::Screens screens{engine};
};

TEST_F(ScreensTest, TheTopScreenIsTheLastOneDrawnWithSomeAlpha) {
    // The bare canvas has no group and is no screen. With nothing shown, top() is null while
    // topName() still gives an empty name.
    screens.Read();
    EXPECT_EQ(screens.top(), nullptr);
    EXPECT_EQ(screens.topName(), "");

    MakeScreen("Menu");
    ui::Group& over = MakeScreen("Over", 0.0f);
    ui::Group& fading = MakeScreen("Fading", 0.25f);
    // Over was created between the two but has alpha 0, so it is left out. Fading was created
    // last, is drawn last and so comes first.
    EXPECT_EQ(Visible(), (std::vector<std::string>{"Fading", "Menu"}));
    EXPECT_EQ(screens.topName(), "Fading");
    EXPECT_FLOAT_EQ(screens.top()->alpha, 0.25f);

    fading.alpha = 0.0f;
    over.alpha = 1.0f;
    EXPECT_EQ(Visible(), (std::vector<std::string>{"Over", "Menu"}));
    // An inactive object drops out even though its group alpha is still 1.
    over.object().SetActive(false);
    EXPECT_EQ(Visible(), (std::vector<std::string>{"Menu"}));

    // A card: a canvas of its own over the game, whose own group makes it one screen.
    scene::SceneObject& card = engine.scene.Create("AdCard");
    // The card has no parent, so it is a second root canvas, and its sort order of 100 puts it in
    // front of the fixture's canvas. Its title has no group and adds no screen of its own.
    card.AddBehaviour<ui::Canvas>().sortOrder = 100;
    card.AddBehaviour<ui::Group>();
    MakeBox("AdCardTitle", card, {270, 700}).AddBehaviour<ui::Text>().text = "Advert";
    EXPECT_EQ(Visible(), (std::vector<std::string>{"AdCard", "Menu"}));
    // The free function takes only the engine and must agree with the top name of the fixture's
    // own reading.
    EXPECT_EQ(autopilot::ScreenOnTop(engine), "AdCard");
}

TEST_F(ScreensTest, WhatAnOpaqueCoverHidesDoesNotCount) {
    ui::Group& menu = MakeScreen("Menu");
    MakeButton("Play", menu, {270, 480});
    ui::Group& flash = MakeScreen("Flash", 0.0f);
    ui::Image& white = MakeBackdrop(flash, 1.0f);
    flash.interactable = flash.blocksRaycasts = false;  // a flash never takes a press

    struct Case {
        // The menu is hidden only when all three values are 1. An image alpha of 0.5 under a group
        // alpha of 1 still lets it through, and a group alpha of 0 takes the flash itself off the
        // list.
        float groupAlpha, imageAlpha, fill;
        std::vector<std::string> visible, controls;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f, {"Menu"}, {"Play on Menu"}},
        {0.5f, 1.0f, 1.0f, {"Flash", "Menu"}, {"Play on Menu"}},  // the menu shows through
        {1.0f, 1.0f, 1.0f, {"Flash"}, {}},
        {1.0f, 0.5f, 1.0f, {"Flash", "Menu"}, {"Play on Menu"}},
        {1.0f, 1.0f, 0.5f, {"Flash", "Menu"}, {"Play on Menu"}},  // half filled
    };
    for (const Case& c : cases) {
        // All three values are set in every round, so no case inherits anything from the one
        // before.
        flash.alpha = c.groupAlpha;
        white.color.w = c.imageAlpha;
        white.SetFillAmount(c.fill);
        SCOPED_TRACE(testing::Message() << "flash " << c.groupAlpha << ", image " << c.imageAlpha
                                        << ", fill " << c.fill);
        EXPECT_EQ(Visible(), c.visible);
        EXPECT_EQ(Controls(), c.controls);
    }

    // An image that covers only part of the screen hides nothing.
    white.SetFillAmount(1.0f);
    // Group alpha, image alpha and fill are all full here, so the 200 by 200 size alone brings the
    // menu back.
    white.object().AddBehaviour<ui::Rect>().sizeDelta = {200, 200};
    flash.alpha = 1.0f;
    EXPECT_EQ(Visible(), (std::vector<std::string>{"Flash", "Menu"}));
}

TEST_F(ScreensTest, AControlIsOneAPressAtItsCentreWouldReach) {
    ui::Group& hud = MakeScreen("Hud");
    ui::Button& pause = MakeButton("Pause", hud, {480, 880});
    ui::Group& menu = MakeScreen("Menu");
    ui::Button& play = MakeButton("Play", menu, {270, 480});
    ui::Button& levels = MakeButton("Levels", menu, {270, 300});
    // Menu lies in front of Hud but has no graphic at (480, 880), so a press there still reaches
    // Pause. The front screen's controls come first, in the order they were created.
    EXPECT_EQ(Controls(),
              (std::vector<std::string>{"Play on Menu", "Levels on Menu", "Pause on Hud"}));
    EXPECT_EQ(screens.ControlNamed("Levels")->centre, glm::vec2(270, 300));
    EXPECT_EQ(screens.ControlNamed("Nothing"), nullptr);

    // Each case breaks one condition with make, lists the controls that are left, and restores the
    // scene with undo. Moving Pause by 200, for instance, takes its centre from x 480 to 680, past
    // the edge of the screen.
    struct Case {
        const char* what;
        std::function<void()> make, undo;
        std::vector<std::string> controls;
    };
    // Declared outside the cases because one lambda creates the panel and another destroys it.
    ui::Group* panel = nullptr;
    const std::vector<Case> cases = {
        {"a screen not interactable",
         [&] { menu.interactable = false; },
         [&] { menu.interactable = true; },
         {"Pause on Hud"}},
        {"a screen drawn with no alpha",
         [&] { menu.alpha = 0.0f; },
         [&] { menu.alpha = 1.0f; },
         {"Pause on Hud"}},
        {"a button switched off",
         [&] { levels.SetEnabled(false); },
         [&] { levels.SetEnabled(true); },
         {"Play on Menu", "Pause on Hud"}},
        {"a button not interactable",
         [&] { play.interactable = false; },
         [&] { play.interactable = true; },
         {"Levels on Menu", "Pause on Hud"}},
        {"a centre off the screen",
         [&] { pause.object().transform().localPosition.x = 200; },
         [&] { pause.object().transform().localPosition.x = 0; },
         {"Play on Menu", "Levels on Menu"}},
        // A clear panel that takes presses, over Play only: seen through, but not pressable.
        {"a button covered",
         [&] {
             panel = &MakeScreen("Panel");
             auto& rect = panel->object().AddBehaviour<ui::Rect>();
             rect.anchorMin = rect.anchorMax = glm::vec2(0.0f);
             rect.anchoredPosition = {270, 480};
             // Centred on (270, 480), the panel spans x 120 to 420 and y 405 to 555. That takes in
             // the centre of Play but not Levels at y 300 or Pause at y 880.
             rect.sizeDelta = {300, 150};
             panel->object().AddBehaviour<ui::Image>().color.w = 0.0f;
         },
         [&] { engine.scene.Destroy(panel->object()); },
         {"Levels on Menu", "Pause on Hud"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_EQ(Controls(), c.controls);
        c.undo();
        // Destroy is deferred and no frame runs here, so without this the panel would still cover
        // Play in the check below.
        engine.scene.FlushDestroys();
        // All three controls must be back, or the next case would start from a broken scene.
        EXPECT_EQ(Controls().size(), 3u);
    }
}

TEST_F(ScreensTest, TheFingerprintFollowsWhatTheScreensShow) {
    ui::Group& hud = MakeScreen("Hud");
    auto& score = MakeBox("Score", hud.object(), {270, 900}).AddBehaviour<ui::Text>();
    score.text = "0";
    auto& bar = MakeBox("Bar", hud.object(), {270, 850}).AddBehaviour<ui::Image>();
    // At alpha 0 the menu is not shown yet; a later case raises it to 0.1 to bring it in.
    ui::Group& menu = MakeScreen("Menu", 0.0f);

    const uint64_t still = Fingerprint();
    EXPECT_EQ(Fingerprint(), still) << "nothing moved";
    bar.color = {0.2f, 0.9f, 0.4f, 1.0f};
    EXPECT_EQ(Fingerprint(), still) << "a tint is not news";

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes are not undone but pile up, so each fingerprint is compared with the previous
    // one and not with the first.
    const Case cases[] = {
        {"a score", [&] { score.text = "1"; }},
        {"a text fading", [&] { score.color.w = 0.5f; }},
        {"a bar filling", [&] { bar.SetFillAmount(0.5f); }},
        {"a screen fading in", [&] { menu.alpha = 0.1f; }},
        {"a screen fading out", [&] { hud.alpha = 0.9f; }},
        {"a notice appearing", [&] { MakeScreen("Notice"); }},
    };
    uint64_t before = still;
    for (const Case& c : cases) {
        c.change();
        const uint64_t after = Fingerprint();
        EXPECT_NE(after, before) << c.what;
        before = after;
    }

    // What a cover hides changes nothing.
    ui::Group& flash = MakeScreen("Flash");
    MakeBackdrop(flash, 1.0f);
    // The cover's own arrival may change the fingerprint, so the baseline is taken after it. The
    // score and the group alpha changed next are both things the cases above showed to count when
    // visible.
    const uint64_t covered = Fingerprint();
    score.text = "2";
    hud.alpha = 0.5f;
    EXPECT_EQ(Fingerprint(), covered);
}

class ScreensInTheGame : public scenario::GameSceneTest {};

TEST_F(ScreensInTheGame, FromTheMainMenuToARunAndItsPause) {
    autopilot::Screens screens(engine);
    Frames(2);
    screens.Read();
    EXPECT_EQ(screens.topName(), "Main Menu UI");
    ASSERT_NE(screens.ControlNamed("PlayButton"), nullptr);
    EXPECT_NE(screens.ControlNamed("LevelMenuButton"), nullptr);
    EXPECT_EQ(screens.ControlNamed("RestartButton"), nullptr) << "on a hidden screen";

    Click("PlayButton");
    // The menu takes some frames to fade, so every check reads the screens afresh. It waits for
    // the pause control as well as the screen name, because the next step clicks that control.
    ASSERT_TRUE(RunUntil(
        [&] {
            screens.Read();
            return screens.topName() == "In Game UI" && screens.ControlNamed("PauseButton");
        },
        120));
    EXPECT_EQ(screens.ControlNamed("PlayButton"), nullptr) << "the menu faded out";

    Click("PauseButton");
    screens.Read();
    EXPECT_EQ(screens.topName(), "Game Pause UI");
    EXPECT_NE(screens.ControlNamed("ResumeButton"), nullptr);
    // The pause screen's backdrop takes every press: the run's own pause control is out of reach.
    EXPECT_EQ(screens.ControlNamed("PauseButton"), nullptr);
}

}  // namespace
