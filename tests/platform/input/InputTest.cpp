// InputTest: the per-frame edges of keys and buttons, the pointer axes, and touch phases.
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using input::TouchPhase;

TEST(Input, EdgesWithinAndAcrossFrames) {
    input::Input in;
    in.BeginFrame();
    in.PressKey("space");
    in.PressKey("space");  // a repeat is not a second press
    EXPECT_TRUE(in.GetKeyDown("space") && in.GetKey("space") && !in.GetKeyUp("space"));
    in.BeginFrame();
    EXPECT_TRUE(!in.GetKeyDown("space") && in.GetKey("space"));
    in.ReleaseKey("space");
    EXPECT_TRUE(in.GetKeyUp("space") && !in.GetKey("space"));
    in.BeginFrame();
    EXPECT_FALSE(in.GetKeyUp("space"));

    // Pressed and released within one frame: down and up, not held.
    in.PressMouse(0);
    in.ReleaseMouse(0);
    EXPECT_TRUE(in.GetMouseButtonDown(0) && in.GetMouseButtonUp(0) && !in.GetMouseButton(0));
    // Released and pressed again within one frame: both edges, and held.
    in.BeginFrame();
    in.PressMouse(0);
    in.BeginFrame();
    in.ReleaseMouse(0);
    in.PressMouse(0);
    EXPECT_TRUE(in.GetMouseButtonDown(0) && in.GetMouseButtonUp(0) && in.GetMouseButton(0));
    // A release of a button that was not held is no edge; unknown buttons are never down.
    in.ReleaseMouse(1);
    EXPECT_FALSE(in.GetMouseButtonUp(1));
    in.PressMouse(7);
    EXPECT_FALSE(in.GetMouseButton(7) || in.GetMouseButtonDown(-1));
}

TEST(Input, PointerMotionIsPerFrame) {
    input::Input in;
    in.BeginFrame();
    in.MoveMouse({10, 20});
    in.MoveMouse({15, 10});
    in.Scroll(1.0f);
    in.Scroll(0.5f);
    // A tenth of a unit per pixel of motion: 15 and 10 pixels.
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 1.5f);
    EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), 1.0f);
    EXPECT_EQ(in.GetAxis("Mouse ScrollWheel"), 1.5f);
    EXPECT_EQ(in.mousePosition(), glm::vec2(15, 10));
    in.BeginFrame();
    EXPECT_EQ(in.GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(in.GetAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_EQ(in.mousePosition(), glm::vec2(15, 10));
    EXPECT_EQ(in.GetAxis("Horizontal"), 0.0f);
}

TEST(Input, TouchLifecycle) {
    input::Input in;
    in.BeginFrame();
    in.TouchEvent(1, {10, 10}, TouchPhase::Began);
    in.TouchEvent(1, {14, 13}, TouchPhase::Moved);  // still "began" in its first frame
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, glm::vec2(4, 3));

    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, glm::vec2(0));
    in.TouchEvent(1, {20, 13}, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    in.TouchEvent(1, {20, 13}, TouchPhase::Stationary);  // it did move this frame
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);

    in.BeginFrame();
    in.TouchEvent(1, {20, 13}, TouchPhase::Ended);
    in.TouchEvent(1, {25, 13}, TouchPhase::Moved);  // late motion does not bring it back
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    in.BeginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, TouchesWeDidNotSeeBegin) {
    input::Input in;
    in.BeginFrame();
    in.TouchEvent(2, {5, 5}, TouchPhase::Ended);  // never began: nothing
    EXPECT_EQ(in.touchCount(), 0);
    in.TouchEvent(3, {5, 5}, TouchPhase::Moved);  // already down: a new touch
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    // A tap within one frame ends in it.
    in.TouchEvent(4, {8, 8}, TouchPhase::Began);
    in.TouchEvent(4, {8, 8}, TouchPhase::Ended);
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Ended);
}

}  // namespace

TEST(InputActions, AnActionIsHeldWhileAnyOfItsKeysIs) {
    input::Input in;
    in.BindAction("left", {"left", "a", "pad left"});
    in.BeginFrame();
    in.PressKey("a");
    in.PressKey("left");
    EXPECT_TRUE(in.GetActionDown("left") && in.GetAction("left"));
    in.BeginFrame();
    in.ReleaseKey("a");
    // The arrow still holds it: no release yet, so a fixed step is not taken twice.
    EXPECT_TRUE(in.GetAction("left") && !in.GetActionUp("left"));
    in.BeginFrame();
    in.ReleaseKey("left");
    EXPECT_TRUE(in.GetActionUp("left") && !in.GetAction("left"));
    // A key that is not bound holds nothing.
    in.BeginFrame();
    in.PressKey("q");
    EXPECT_FALSE(in.GetAction("left") || in.GetActionDown("left"));
    // Pressed and released within one frame: down and up, not held.
    in.PressKey("pad left");
    in.ReleaseKey("pad left");
    EXPECT_TRUE(in.GetActionDown("left") && in.GetActionUp("left") && !in.GetAction("left"));
}

TEST(InputActions, AnUnboundActionIsTheKeyOfItsName) {
    input::Input in;
    in.BeginFrame();
    in.PressKey("right");
    EXPECT_TRUE(in.GetActionDown("right") && in.GetAction("right"));
    EXPECT_TRUE(in.BoundKeys("right").empty());
    EXPECT_FALSE(in.GetAction("pause"));
}

TEST(InputActions, BindingAgainTakesEffectAtOnceWithoutAnEdge) {
    input::Input in;
    in.BindAction("left", {"left"});
    in.BeginFrame();
    in.PressKey("q");
    in.PressKey("left");
    in.BeginFrame();
    in.BindAction("left", {"q"});
    EXPECT_TRUE(in.GetAction("left"));  // q is held
    EXPECT_FALSE(in.GetActionDown("left") || in.GetActionUp("left"));
    EXPECT_EQ(in.BoundKeys("left"), (std::vector<std::string>{"q"}));
    in.ReleaseKey("left");  // no longer bound
    EXPECT_TRUE(in.GetAction("left"));
    in.ReleaseKey("q");
    EXPECT_TRUE(in.GetActionUp("left"));
    in.BindAction("left", {"left"});
    EXPECT_FALSE(in.GetAction("left"));
}

TEST(InputActions, KeysDownAreListedInTheirOrderForOneFrame) {
    input::Input in;
    in.BeginFrame();
    in.PressKey("q");
    in.PressKey("pad up");
    in.PressKey("q");  // held already: not a new press
    EXPECT_EQ(in.keysDown(), (std::vector<std::string>{"q", "pad up"}));
    in.BeginFrame();
    EXPECT_TRUE(in.keysDown().empty());
}
