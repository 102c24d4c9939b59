// ToggleTest: a click flips the switch, and its knob, colour and words show which way it is.
#include "platform/ui/Toggle.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"

namespace {

class ToggleTest : public ::testing::Test {
  protected:
    ToggleTest() {
        // Wired as the scene wires it: the toggle wakes with its parts set.
        scene::BuildScope building(engine.scene);
        scene::SceneObject& o = engine.scene.Create("Switch");
        toggle = &o.AddBehaviour<ui::Toggle>();
        toggle->button = &o.AddBehaviour<ui::Button>();
        toggle->track = &o.AddBehaviour<ui::Image>();
        toggle->knob = &engine.scene.Create("Knob", &o).AddBehaviour<ui::Rect>();
        toggle->label = &engine.scene.Create("Label", &o).AddBehaviour<ui::Text>();
        toggle->onValueChanged = [this](bool on) { told.push_back(on); };
    }
    // What the player sees: the knob's end, the track's colour and the word.
    void ExpectShows(bool on) {
        EXPECT_EQ(toggle->knob->anchorMin.x, on ? 1.0f : 0.0f);
        EXPECT_EQ(toggle->knob->anchorMax.x, on ? 1.0f : 0.0f);
        EXPECT_EQ(toggle->knob->pivot.x, on ? 1.0f : 0.0f);  // inside the track at either end
        EXPECT_EQ(toggle->track->color, on ? toggle->onColor : toggle->offColor);
        EXPECT_EQ(toggle->label->text, on ? "On" : "Off");
    }

    platform::Engine engine;
    ui::Toggle* toggle = nullptr;
    std::vector<bool> told;
};

TEST_F(ToggleTest, EachClickFlipsItAndSaysSo) {
    ExpectShows(false);
    toggle->button->Click();
    EXPECT_TRUE(toggle->isOn());
    ExpectShows(true);
    toggle->button->Click();
    EXPECT_FALSE(toggle->isOn());
    ExpectShows(false);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(ToggleTest, SetIsOnTellsOfAChangeOnlyAndAStoredStateIsShownSilently) {
    toggle->SetIsOn(false);
    EXPECT_TRUE(told.empty());
    toggle->SetIsOnWithoutNotify(true);
    ExpectShows(true);
    EXPECT_TRUE(told.empty());
    toggle->SetIsOn(false);
    ExpectShows(false);
    EXPECT_EQ(told, std::vector<bool>{false});
}

}  // namespace
