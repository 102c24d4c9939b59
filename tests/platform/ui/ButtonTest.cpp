// ButtonTest: listeners, a click that changes the listener list, and copies.
#include "platform/ui/Button.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"

namespace {

TEST(Button, ClickRunsASnapshotOfTheListenersInOrder) {
    scene::Scene s;
    ui::Button& b = s.Create("Button").AddBehaviour<ui::Button>();
    std::vector<std::string> calls;
    b.AddListener([&] {
        calls.push_back("first");
        // Removes both listeners, including the one now running, while the click is in progress.
        // "second" still runs because Click goes through the list as it stood at the start, and
        // "added" has to wait for the next click.
        b.RemoveAllListeners();
        b.AddListener([&] { calls.push_back("added"); });
    });
    b.AddListener([&] { calls.push_back("second"); });
    b.AddListener(nullptr);  // ignored, never called
    b.Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    b.Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
    // The null listener was not stored, and the first pair is gone, which leaves "added".
    EXPECT_EQ(b.listenerCount(), 1);
}

TEST(Button, CopyKeepsSettingsButNotListeners) {
    scene::Scene s;
    scene::SceneObject& original = s.Create("LevelButton");
    ui::Image& image = original.AddBehaviour<ui::Image>();
    ui::Button& b = original.AddBehaviour<ui::Button>();
    b.interactable = false;
    // Points at a behaviour on the same object, so the copy has to redirect it to the matching
    // behaviour on its own object.
    b.targetGraphic = &image;
    int clicks = 0;
    // The lambda captures this test's counter; a copy that inherited it would raise clicks below.
    b.AddListener([&] { ++clicks; });

    scene::SceneObject& copy = s.Instantiate(original);
    ui::Button* c = copy.GetBehaviour<ui::Button>();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->interactable);
    EXPECT_EQ(c->targetGraphic,
              copy.GetBehaviour<ui::Image>());  // its own image, not the original's
    EXPECT_EQ(c->listenerCount(), 0);
    EXPECT_NE(c->serial(), b.serial());
    c->Click();
    EXPECT_EQ(clicks, 0);
}

}  // namespace
