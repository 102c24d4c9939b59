// EventSystemTest: which button a press reaches, and when a press and release make a click.
#include "platform/ui/EventSystem.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"

namespace {

class EventSystemTest : public ::testing::Test {
  protected:
    scene::SceneObject& MakeCanvas(const std::string& name, int sortOrder) {
        scene::SceneObject& o = engine.scene.Create(name);
        o.AddBehaviour<ui::Canvas>().sortOrder = sortOrder;
        return o;
    }
    // A plain object with a Rect of size at centre (reference units, from the parent's
    // bottom-left).
    scene::SceneObject& MakeBox(const std::string& name, scene::SceneObject& parent,
                                glm::vec2 centre, glm::vec2 size) {
        scene::SceneObject& o = engine.scene.Create(name, &parent);
        auto& r = o.AddBehaviour<ui::Rect>();
        r.anchorMin = r.anchorMax = glm::vec2(0.0f);
        r.anchoredPosition = centre;
        r.sizeDelta = size;
        return o;
    }
    // A button with its image; clicks are counted by name.
    ui::Button& MakeButton(const std::string& name, scene::SceneObject& parent, glm::vec2 centre,
                           glm::vec2 size = {100, 100}) {
        scene::SceneObject& o = MakeBox(name, parent, centre, size);
        auto& image = o.AddBehaviour<ui::Image>();
        auto& b = o.AddBehaviour<ui::Button>();
        b.targetGraphic = &image;
        b.AddListener([this, name] { ++clicks[name]; });
        return b;
    }
    // A full-screen group holding what lies over the canvas's first buttons.
    ui::Group& MakeGroup(const std::string& name, scene::SceneObject& parent) {
        return engine.scene.Create(name, &parent).AddBehaviour<ui::Group>();
    }

    void Frame() { events.Dispatch(engine.input, engine.scene); }
    void Press(glm::vec2 p) {
        engine.input.BeginFrame();
        engine.input.MoveMouse(p);
        engine.input.PressMouse(0);
        Frame();
    }
    void Release(glm::vec2 p) {
        engine.input.BeginFrame();
        engine.input.MoveMouse(p);
        engine.input.ReleaseMouse(0);
        Frame();
    }
    void Tap(glm::vec2 p) {
        Press(p);
        Release(p);
    }
    void Touch(int finger, glm::vec2 p, input::TouchPhase phase) {
        engine.input.BeginFrame();
        engine.input.TouchEvent(finger, p, phase);
        Frame();
    }
    std::string At(glm::vec2 p) {
        const ui::Button* b = events.ButtonAt(p, engine.scene);
        return b ? b->object().name : "nothing";
    }

    platform::Engine engine;
    ui::EventSystem events;
    std::map<std::string, int> clicks;
    scene::SceneObject& canvas = MakeCanvas("Canvas", 0);
};

TEST_F(EventSystemTest, TopmostOfOverlappingButtonsWins) {
    // Drawn in this order: Low, High (a later sibling), Child (on top of its parent High).
    MakeButton("Low", canvas, {200, 200});
    ui::Button& high = MakeButton("High", canvas, {250, 200});
    MakeButton("Child", high.object(), {90, 50}, {40, 40});  // over High's right edge
    EXPECT_EQ(At({160, 200}), "Low");                        // only Low
    EXPECT_EQ(At({220, 200}), "High");                       // Low and High overlap
    EXPECT_EQ(At({290, 200}), "Child");                      // High and Child overlap
    EXPECT_EQ(At({400, 200}), "nothing");

    Tap({220, 200});
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"High", 1}}));
}

TEST_F(EventSystemTest, CanvasesStackBySortOrderThenCreation) {
    MakeButton("Base", canvas, {200, 200});
    scene::SceneObject& popup = MakeCanvas("Popup", 2);
    scene::SceneObject& hud = MakeCanvas("Hud", 1);  // created later, drawn below Popup
    MakeButton("OnPopup", popup, {200, 200});
    MakeButton("OnHud", hud, {200, 200});
    EXPECT_EQ(At({200, 200}), "OnPopup");
    popup.GetBehaviour<ui::Canvas>()->sortOrder = 0;  // ties: the later canvas is on top
    EXPECT_EQ(At({200, 200}), "OnHud");
    hud.GetBehaviour<ui::Canvas>()->SetEnabled(false);
    EXPECT_EQ(At({200, 200}), "OnPopup");
}

TEST_F(EventSystemTest, NonInteractableBlockingGroupSwallowsThePress) {
    MakeButton("Under", canvas, {200, 200});
    ui::Group& menu = MakeGroup("Menu", canvas);
    MakeButton("Covered", menu.object(), {200, 200});
    menu.interactable = false;  // still blocks
    EXPECT_EQ(At({200, 200}), "nothing");
    Tap({200, 200});
    EXPECT_TRUE(clicks.empty());

    // A group above the whole canvas counts too.
    menu.interactable = true;
    ui::Group& top = canvas.AddBehaviour<ui::Group>();
    top.interactable = false;
    EXPECT_EQ(At({200, 200}), "nothing");
}

TEST_F(EventSystemTest, GroupThatDoesNotBlockLetsThePressThrough) {
    MakeButton("Under", canvas, {200, 200});
    ui::Group& hidden = MakeGroup("HiddenMenu", canvas);
    MakeButton("Faded", hidden.object(), {200, 200});
    // A full-screen backdrop of the hidden menu, which would otherwise stop every press.
    hidden.object().AddBehaviour<ui::Image>();
    hidden.alpha = 0.0f;
    hidden.interactable = false;
    hidden.blocksRaycasts = false;
    EXPECT_EQ(At({200, 200}), "Under");
    Tap({200, 200});
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"Under", 1}}));

    hidden.blocksRaycasts = true;  // now its backdrop stops the press, and nothing gets it
    EXPECT_EQ(At({200, 200}), "nothing");
}

TEST_F(EventSystemTest, GraphicsStopThePointerUnlessTheyAreNotRaycastTargets) {
    MakeButton("Under", canvas, {200, 200});
    ui::Image& cover = MakeBox("Cover", canvas, {200, 200}, {300, 300}).AddBehaviour<ui::Image>();
    EXPECT_EQ(At({200, 200}), "nothing");
    cover.raycastTarget = false;
    EXPECT_EQ(At({200, 200}), "Under");
    cover.raycastTarget = true;
    cover.SetEnabled(false);
    EXPECT_EQ(At({200, 200}), "Under");
}

TEST_F(EventSystemTest, PressOnALabelReachesItsButton) {
    ui::Button& play = MakeButton("PlayButton", canvas, {270, 480}, {200, 80});
    engine.scene.Create("Label", &play.object()).AddBehaviour<ui::Text>().text = "Play";
    play.object().GetBehaviour<ui::Image>()->raycastTarget = false;  // only the label is hit
    EXPECT_EQ(At({270, 480}), "PlayButton");
    Tap({270, 480});
    EXPECT_EQ(clicks["PlayButton"], 1);
}

TEST_F(EventSystemTest, InactiveOrDisabledButtonsAreNotPressed) {
    MakeButton("Under", canvas, {200, 200});
    ui::Button& top = MakeButton("Top", canvas, {200, 200});
    scene::SceneObject& holder = engine.scene.Create("Holder", &canvas);
    MakeButton("Nested", holder, {200, 200});

    holder.SetActive(false);  // an inactive parent hides its buttons
    EXPECT_EQ(At({200, 200}), "Top");
    top.object().SetActive(false);
    EXPECT_EQ(At({200, 200}), "Under");
    top.object().SetActive(true);

    // A button that may not be pressed still shows its image, which stops the press.
    top.interactable = false;
    EXPECT_EQ(At({200, 200}), "nothing");
    top.interactable = true;
    top.SetEnabled(false);
    EXPECT_EQ(At({200, 200}), "nothing");
    Tap({200, 200});
    EXPECT_TRUE(clicks.empty());

    engine.scene.Destroy(top.object());  // leaves at once, though it is freed at the end of frame
    EXPECT_EQ(At({200, 200}), "Under");
}

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOnTheSameButton) {
    ui::Button& a = MakeButton("A", canvas, {100, 100});
    MakeButton("B", canvas, {300, 100});
    Press({100, 100});
    Release({300, 100});  // slid onto B
    Press({300, 100});
    Release({500, 500});  // slid off
    Press({500, 500});
    Release({100, 100});  // pressed on nothing
    EXPECT_TRUE(clicks.empty());

    Press({100, 100});
    Frame();             // held over frames
    Release({120, 90});  // anywhere on the same button
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"A", 1}}));

    Press({100, 100});
    a.interactable = false;  // switched off while held
    Release({100, 100});
    EXPECT_EQ(clicks["A"], 1);
}

TEST_F(EventSystemTest, MouseReleasedAndPressedAgainWithinAFrame) {
    MakeButton("A", canvas, {100, 100});
    Press({100, 100});
    engine.input.BeginFrame();
    engine.input.ReleaseMouse(0);
    engine.input.PressMouse(0);
    Frame();
    EXPECT_EQ(clicks["A"], 1);  // the first press ends here
    Release({100, 100});
    EXPECT_EQ(clicks["A"], 2);  // and the second one is held until now

    // Pressed and released within one frame: a click too.
    engine.input.BeginFrame();
    engine.input.PressMouse(0);
    engine.input.ReleaseMouse(0);
    Frame();
    EXPECT_EQ(clicks["A"], 3);
}

TEST_F(EventSystemTest, TouchesAreEachTheirOwnPointer) {
    using input::TouchPhase;
    MakeButton("A", canvas, {100, 100});
    MakeButton("B", canvas, {300, 100});
    Touch(1, {100, 100}, TouchPhase::Began);
    Touch(2, {300, 100}, TouchPhase::Began);
    Touch(1, {100, 100}, TouchPhase::Ended);
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"A", 1}}));
    Touch(2, {300, 100}, TouchPhase::Cancelled);
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"A", 1}}));

    Touch(3, {300, 100}, TouchPhase::Began);
    Touch(3, {100, 100}, TouchPhase::Moved);  // dragged to A
    Touch(3, {100, 100}, TouchPhase::Ended);
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"A", 1}}));

    // Began and ended within one frame: a tap.
    engine.input.BeginFrame();
    engine.input.TouchEvent(4, {300, 100}, TouchPhase::Began);
    engine.input.TouchEvent(4, {300, 100}, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(clicks, (std::map<std::string, int>({{"A", 1}, {"B", 1}})));
}

TEST_F(EventSystemTest, TouchDownBeforeDispatchBeganIsNoTap) {
    MakeButton("A", canvas, {100, 100});
    engine.input.BeginFrame();
    engine.input.TouchEvent(1, {100, 100}, input::TouchPhase::Began);
    engine.input.BeginFrame();  // no dispatch in that frame: the press was never seen
    Frame();
    Touch(1, {100, 100}, input::TouchPhase::Ended);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(EventSystemTest, HandlerHidingItsOwnGroupAndDestroyingItsButtonIsSafe) {
    MakeButton("Under", canvas, {200, 200});
    ui::Group& menu = MakeGroup("Menu", canvas);
    ui::Button& close = MakeButton("Close", menu.object(), {200, 200});
    close.AddListener([&] {
        menu.alpha = 0.0f;
        menu.interactable = false;
        menu.blocksRaycasts = false;
        menu.object().SetActive(false);
        engine.scene.Destroy(close.object());
    });
    // Both the mouse and a finger go down on Close; the mouse lets go first.
    engine.input.BeginFrame();
    engine.input.MoveMouse({200, 200});
    engine.input.PressMouse(0);
    engine.input.TouchEvent(1, {200, 200}, input::TouchPhase::Began);
    Frame();
    engine.input.BeginFrame();
    engine.input.ReleaseMouse(0);
    Frame();
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"Close", 1}}));
    engine.scene.FlushDestroys();  // Close is gone for good
    Touch(1, {200, 200}, input::TouchPhase::Ended);
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"Close", 1}}));
    EXPECT_EQ(At({200, 200}), "Under");
}

TEST_F(EventSystemTest, ScriptedClickAtTheCentre) {
    for (glm::vec2 screen : {glm::vec2(540, 960), glm::vec2(1280, 720)}) {
        SCOPED_TRACE(screen.x);
        engine.input.screenWidth = static_cast<int>(screen.x);
        engine.input.screenHeight = static_cast<int>(screen.y);
        scene::SceneObject& play = engine.scene.Create("PlayButton", &canvas);
        auto& r = play.AddBehaviour<ui::Rect>();
        r.anchorMin = r.anchorMax = {0.5f, 0.25f};
        r.sizeDelta = {200, 80};
        play.AddBehaviour<ui::Button>().AddListener([&] { ++clicks["PlayButton"]; });

        glm::vec2 at(-1.0f);
        ASSERT_TRUE(events.ScreenCenterOf(play, engine.scene, at));
        EXPECT_NEAR(at.x, screen.x * 0.5f, 1e-3f);
        EXPECT_NEAR(at.y, screen.y * 0.25f, 1e-3f);
        Tap(at);
        EXPECT_EQ(clicks["PlayButton"], 1);
        clicks.clear();

        r.anchoredPosition = {2000, 0};  // off the screen
        EXPECT_FALSE(events.ScreenCenterOf(play, engine.scene, at));
        r.anchoredPosition = {0, 0};
        play.SetActive(false);
        glm::vec2 untouched(-7.0f);
        EXPECT_FALSE(events.ScreenCenterOf(play, engine.scene, untouched));
        EXPECT_EQ(untouched, glm::vec2(-7.0f));
        EXPECT_FALSE(events.ScreenCenterOf(engine.scene.Create("NotUi"), engine.scene, at));
        engine.scene.Destroy(play);
        engine.scene.FlushDestroys();
    }
}

}  // namespace

namespace {

TEST_F(EventSystemTest, ManyPointsAtOnceReachWhatEachWouldAlone) {
    MakeButton("Base", canvas, {200, 200});
    MakeButton("Corner", canvas, {400, 800});
    scene::SceneObject& popup = MakeCanvas("Popup", 2);
    MakeButton("OnPopup", popup, {200, 200});
    // A popup panel that takes presses but holds no button, over the corner.
    MakeBox("Panel", popup, {400, 800}, {300, 300}).AddBehaviour<ui::Image>();
    ui::Group& hidden = MakeGroup("Hidden", canvas);
    hidden.blocksRaycasts = false;
    MakeButton("UnderHidden", hidden.object(), {100, 500});

    const std::vector<glm::vec2> points = {{200, 200}, {400, 800}, {100, 500}, {10, 10}};
    std::vector<ui::Button*> reached(points.size(), nullptr);
    const std::vector<ui::Canvas*> order = ui::Canvas::InDrawOrder(engine.scene);
    events.ButtonsAt(points, ui::Canvas::ScreenSize(engine.scene), order, reached);
    std::vector<std::string> names;
    for (const ui::Button* b : reached)
        names.push_back(b ? b->object().name : "nothing");
    EXPECT_EQ(names, (std::vector<std::string>{"OnPopup", "nothing", "nothing", "nothing"}));
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(At(points[i]), names[i]) << "one at a time";
}

}  // namespace
