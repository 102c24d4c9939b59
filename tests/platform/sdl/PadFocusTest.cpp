// PadFocusTest: the pad's A presses the first reachable button of the screen drawn on top.
#include "platform/sdl/PadFocus.h"

#include <string>

#include <gtest/gtest.h>

#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"

namespace {

class PadFocusTest : public ::testing::Test {
  protected:
    PadFocusTest() : canvas(engine.scene.Create("Canvas")) { canvas.AddBehaviour<ui::Canvas>(); }

    // A full-screen group under the canvas: one screen.
    ui::Group& MakeScreen(const std::string& name) {
        return engine.scene.Create(name, &canvas).AddBehaviour<ui::Group>();
    }
    // A 100 x 100 button with its image, centred at centre (reference units = pixels here).
    ui::Button& MakeButton(const std::string& name, scene::SceneObject& parent, glm::vec2 centre) {
        scene::SceneObject& o = engine.scene.Create(name, &parent);
        auto& r = o.AddBehaviour<ui::Rect>();
        r.anchorMin = r.anchorMax = glm::vec2(0.0f);
        r.anchoredPosition = centre;
        r.sizeDelta = {100, 100};
        auto& b = o.AddBehaviour<ui::Button>();
        b.targetGraphic = &o.AddBehaviour<ui::Image>();
        return b;
    }
    std::string Focused() {
        point = glm::vec2(-1.0f);
        const ui::Button* b = sdl::PadFocus(engine.scene, engine.ui, point);
        return b ? b->object().name : "nothing";
    }

    platform::Engine engine;
    scene::SceneObject& canvas;
    glm::vec2 point{-1.0f};
};

TEST_F(PadFocusTest, TheTopScreensFirstButtonAtItsCentre) {
    ui::Group& menu = MakeScreen("Menu");
    MakeButton("Play", menu.object(), {270, 500});
    MakeButton("Levels", menu.object(), {270, 300});
    EXPECT_EQ(Focused(), "Play");
    EXPECT_EQ(point, glm::vec2(270.0f, 500.0f));

    // A screen created later is drawn over the menu: its first button wins, though it lies
    // lower on the screen than the menu's.
    ui::Group& pause = MakeScreen("Pause");
    MakeButton("Resume", pause.object(), {100, 100});
    MakeButton("Quit", pause.object(), {400, 100});
    EXPECT_EQ(Focused(), "Resume");
    EXPECT_EQ(point, glm::vec2(100.0f, 100.0f));
}

TEST_F(PadFocusTest, HiddenLockedCoveredAndOffScreenButtonsAreSkipped) {
    ui::Group& menu = MakeScreen("Menu");
    MakeButton("Play", menu.object(), {270, 500});
    ui::Group& top = MakeScreen("Top");
    ui::Button& locked = MakeButton("Locked", top.object(), {100, 800});
    locked.interactable = false;
    MakeButton("OffScreen", top.object(), {270, -200});
    ui::Button& coveredButton = MakeButton("Covered", top.object(), {400, 800});
    // An image over the button, later in the draw order, takes its presses.
    scene::SceneObject& cover = engine.scene.Create("Cover", &top.object());
    auto& r = cover.AddBehaviour<ui::Rect>();
    r.anchorMin = r.anchorMax = glm::vec2(0.0f);
    r.anchoredPosition = {400, 800};
    r.sizeDelta = {120, 120};
    cover.AddBehaviour<ui::Image>();
    EXPECT_EQ(Focused(), "Play");

    cover.SetActive(false);
    EXPECT_EQ(Focused(), "Covered");
    coveredButton.object().SetActive(false);
    EXPECT_EQ(Focused(), "Play");

    // A screen faded to nothing or that takes no input is not on top for the pad.
    locked.interactable = true;
    top.alpha = 0.0f;
    EXPECT_EQ(Focused(), "Play");
    top.alpha = 1.0f;
    top.interactable = false;
    EXPECT_EQ(Focused(), "Play");
    top.interactable = true;
    EXPECT_EQ(Focused(), "Locked");
}

TEST_F(PadFocusTest, AFocusTheScreenSetsWinsWhileAPressCouldReachIt) {
    ui::Group& menu = MakeScreen("Menu");
    MakeButton("First", menu.object(), {100, 100});
    ui::Button& second = MakeButton("Second", menu.object(), {300, 100});
    engine.ui.SetFocus(&second);
    EXPECT_EQ(Focused(), "Second");
    EXPECT_EQ(point, glm::vec2(300, 100));
    // Covered by another screen: the screen on top has the pad again.
    ui::Group& over = MakeScreen("Over");
    MakeButton("OnTop", over.object(), {300, 100});
    EXPECT_EQ(Focused(), "OnTop");
    over.object().SetActive(false);
    // Locked, or the focus let go of: the first button again.
    second.interactable = false;
    EXPECT_EQ(Focused(), "First");
    second.interactable = true;
    engine.ui.SetFocus(nullptr);
    EXPECT_EQ(Focused(), "First");
}

TEST_F(PadFocusTest, NoButtonLeavesThePointAlone) {
    MakeScreen("Empty");
    EXPECT_EQ(Focused(), "nothing");
    EXPECT_EQ(point, glm::vec2(-1.0f));
}

// The rule on the game's own screens: A plays from the main menu, pauses a run, resumes it.
TEST(PadFocusOnTheGame, PlayThenPauseThenResume) {
    const auto levels =
        content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
    ASSERT_TRUE(levels) << levels.error();
    platform::Engine engine{1};
    content::BuildGameScene(engine, *levels);
    const auto frames = [&engine](int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(1.0 / 60.0);
    };
    const auto press = [&engine]() -> std::string {
        glm::vec2 point;
        ui::Button* b = sdl::PadFocus(engine.scene, engine.ui, point);
        if (!b) return "nothing";
        b->Click();
        return b->object().name;
    };
    frames(60);
    EXPECT_EQ(press(), "PlayButton");
    frames(180);  // the menu fades out and the run gets going
    EXPECT_EQ(press(), "PauseButton");
    EXPECT_EQ(engine.clock.timeScale, 0.0f);
    frames(60);
    EXPECT_EQ(press(), "ResumeButton");
    EXPECT_EQ(engine.clock.timeScale, 1.0f);
    engine.Quit();
}

}  // namespace
