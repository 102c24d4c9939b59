// SliderTest: a value dragged along its track by the mouse or a finger, only where a press
// reaches it, and shown by its fill, handle and text.
#include "platform/ui/Slider.h"

#include <deque>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"

namespace {

// Runs one queued step of input a frame.
class Steps : public input::Source {
  public:
    // Steps wait here in the order they were added.
    std::deque<std::function<void(input::Input&)>> queue;
    // Calls the step before popping it, so the function object stays alive while it runs. With an
    // empty queue the frame passes without new input.
    void Pump(input::Input& in, double) override {
        if (queue.empty()) return;
        queue.front()(in);
        queue.pop_front();
    }
};

// Both anchors sit at the parent's bottom-left corner, so the centre is measured from there and
// the size is absolute, whatever the size of the parent.
scene::SceneObject& Box(scene::Scene& scene, const char* name, scene::SceneObject& parent,
                        glm::vec2 centre, glm::vec2 size) {
    scene::SceneObject& o = scene.Create(name, &parent);
    auto& r = o.AddBehaviour<ui::Rect>();
    r.anchorMin = r.anchorMax = glm::vec2(0.0f);
    r.anchoredPosition = centre;
    r.sizeDelta = size;
    return o;
}

class SliderTest : public ::testing::Test {
  protected:
    // Builds a slider with every part it can drive, plus a cover over it. The cover is created
    // after the track under the same canvas, so it is on top and its image could take the presses.
    SliderTest() {
        engine.inputSource = &steps;
        scene::SceneObject& canvas = engine.scene.Create("Canvas");
        canvas.AddBehaviour<ui::Canvas>();
        // The track runs from x = 100 to x = 300 (pixels: the canvas is at scale 1).
        scene::SceneObject& track = Box(engine.scene, "Track", canvas, {200, 200}, {200, 40});
        slider = &track.AddBehaviour<ui::Slider>();
        slider->button = &track.AddBehaviour<ui::Button>();
        slider->fill =
            &Box(engine.scene, "Fill", track, {100, 20}, {200, 10}).AddBehaviour<ui::Image>();
        slider->handle =
            Box(engine.scene, "Handle", track, {0, 20}, {20, 20}).GetBehaviour<ui::Rect>();
        slider->valueText =
            &Box(engine.scene, "Value", canvas, {350, 200}, {40, 40}).AddBehaviour<ui::Text>();
        slider->onValueChanged = [this](float v) { changes.push_back(v); };
        cover =
            &Box(engine.scene, "Cover", canvas, {200, 200}, {200, 40}).AddBehaviour<ui::Group>();
        cover->object().AddBehaviour<ui::Image>();
        cover->blocksRaycasts = false;  // lies over the slider, lets presses through
        // Runs one frame with no queued step, so the slider has been through a frame before a test
        // sends input.
        engine.Frame(1.0 / 60);
    }
    // Queues one step and runs the frame that consumes it, so a check placed after this call sees
    // the result of exactly that input.
    void Frame(std::function<void(input::Input&)> step) {
        steps.queue.push_back(std::move(step));
        engine.Frame(1.0 / 60);
    }

    platform::Engine engine;
    Steps steps;
    ui::Slider* slider = nullptr;
    ui::Group* cover = nullptr;
    std::vector<float> changes;
};

TEST_F(SliderTest, TheMouseDragsTheValueAlongTheTrackAndEveryStepIsHeardAtOnce) {
    Frame([](input::Input& in) {
        in.MoveMouse({150, 200});
        in.PressMouse(0);
    });
    EXPECT_TRUE(slider->dragging());
    // The press alone sets the value: (150 - 100) / 200 is a quarter of the track, or 25 out of
    // 100.
    EXPECT_FLOAT_EQ(slider->value(), 25.0f);
    Frame([](input::Input& in) {
        in.MoveMouse({260, 230});
    });  // off the track's height: still held
    // Only x counts during a drag: (260 - 100) / 200 gives 80, although y = 230 is above the
    // track's top edge at 220.
    EXPECT_FLOAT_EQ(slider->value(), 80.0f);
    Frame([](input::Input& in) { in.MoveMouse({900, 200}); });  // past the end: the end
    EXPECT_FLOAT_EQ(slider->value(), 100.0f);
    Frame([](input::Input& in) { in.MoveMouse({900, 200}); });  // no move: no new value
    Frame([](input::Input& in) { in.ReleaseMouse(0); });
    EXPECT_FALSE(slider->dragging());
    Frame([](input::Input& in) { in.MoveMouse({100, 200}); });  // let go: moving does nothing
    // Three entries for six frames: the repeated position, the release and the move after it add
    // nothing.
    EXPECT_EQ(changes, (std::vector<float>{25.0f, 80.0f, 100.0f}));
    // What shows it.
    EXPECT_FLOAT_EQ(slider->fill->fillAmount(), 1.0f);
    // The handle is moved through its anchor, which holds the value as a fraction of the track's
    // width.
    EXPECT_FLOAT_EQ(slider->handle->anchorMin.x, 1.0f);
    EXPECT_EQ(slider->valueText->text, "100");
}

TEST_F(SliderTest, AFingerDragsItTooAndASecondFingerDoesNotTakeOver) {
    Frame([](input::Input& in) { in.TouchEvent(3, {200, 200}, input::TouchPhase::Began); });
    EXPECT_FLOAT_EQ(slider->value(), 50.0f);
    Frame([](input::Input& in) {
        in.TouchEvent(3, {120, 200}, input::TouchPhase::Moved);
        in.TouchEvent(4, {280, 200}, input::TouchPhase::Began);
    });
    // Finger 3 at x = 120 gives 10. Had finger 4 taken over, its x = 280 would have given 90.
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    Frame([](input::Input& in) { in.TouchEvent(3, {140, 200}, input::TouchPhase::Ended); });
    // The position at which the finger lifts still counts: (140 - 100) / 200 gives 20.
    EXPECT_FLOAT_EQ(slider->value(), 20.0f);
    EXPECT_FALSE(slider->dragging());
    // Finger 4 is still down but pressed while finger 3 held the slider, so it does not inherit
    // the drag once that finger has gone.
    Frame([](input::Input& in) { in.TouchEvent(4, {300, 200}, input::TouchPhase::Moved); });
    EXPECT_FLOAT_EQ(slider->value(), 20.0f);
}

TEST_F(SliderTest, APressThatCannotReachItMovesNothing) {
    // Press and release fall in separate frames, so a drag that wrongly started would have a frame
    // in which to change the value.
    const auto pressAt = [this](glm::vec2 at) {
        Frame([at](input::Input& in) {
            in.MoveMouse(at);
            in.PressMouse(0);
        });
        Frame([](input::Input& in) { in.ReleaseMouse(0); });
    };
    pressAt({200, 260});           // beside it
    cover->blocksRaycasts = true;  // a screen over it now takes the press
    // The middle of the track, where a press that got through would set 50 and add an entry to
    // changes.
    pressAt({200, 200});
    cover->blocksRaycasts = false;
    slider->button->interactable = false;  // locked
    pressAt({200, 200});
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
}

// A value handed to the slider, and the one it should hold after rounding and clamping.
struct SetCase {
    float given, kept;
};

TEST_F(SliderTest, SetValueKeepsToTheRangeAndTellsOnlyOfAChange) {
    const SetCase cases[] = {
        {42.4f, 42.0f}, {42.6f, 43.0f}, {-5.0f, 0.0f}, {250.0f, 100.0f}, {std::nanf(""), 0.0f}};
    for (const SetCase& c : cases) {
        // Starting from 50 makes every row a real change, so exactly one notification is due. It
        // is set silently, and the list is cleared afterwards, to leave no trace of the row
        // before.
        slider->SetValueWithoutNotify(50.0f);
        changes.clear();
        slider->SetValue(c.given);
        EXPECT_FLOAT_EQ(slider->value(), c.kept) << c.given;
        EXPECT_EQ(changes, std::vector<float>{c.kept}) << c.given;
    }
    changes.clear();
    // The last row left the value at 0, and 0.2 rounds back to 0, so the single entry expected
    // below comes from Step: 3 * 5 = 15.
    slider->SetValue(0.2f);  // rounds to what it is: no change
    slider->Step(3);         // three steps of 5
    EXPECT_EQ(changes, std::vector<float>{15.0f});
    slider->SetValueWithoutNotify(60.0f);
    // Still the one entry from Step. The silent setter skips the callback but does refresh the
    // fill and the text, as the next checks show.
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(slider->fill->fillAmount(), 0.6f);
    EXPECT_EQ(slider->valueText->text, "60");
}

}  // namespace
