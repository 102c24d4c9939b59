// CrazyModeEnabledTextEffectTest: the text's colour loop in both directions and its kill colour.
#include "flow/CrazyModeEnabledTextEffect.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"

namespace {

// Runs the colour loop at 60 frames a second with a rhythm of 1, where one pass takes 60 frames.
// An odd multiplier runs from the second pick to the first, an even one the other way. TextRig
// builds and starts the effect, and the tests step frames and read the text's colour.
constexpr double kFrame = 1.0 / 60.0;
const glm::vec4 kPick{1.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 kPick2{0.0f, 0.0f, 1.0f, 1.0f};

// The effect is set up on an inactive object, as the scene does, so its creation step sees it.
struct TextRig {
    platform::Engine engine{1};
    ui::Text* text = nullptr;
    CrazyModeEnabledTextEffect* effect = nullptr;

    explicit TextRig(int delayMultiplier) {
        scene::SceneObject& o = engine.scene.Create("Crazy Text");
        o.SetActive(false);
        text = &o.AddBehaviour<ui::Text>();
        effect = &o.AddBehaviour<CrazyModeEnabledTextEffect>();
        effect->rhythm = 1.0f;
        effect->delayMultiplier = delayMultiplier;
        effect->colorPick = kPick;
        effect->colorPick2 = kPick2;
        // Activation comes last because it starts the loop, which needs the rhythm, multiplier and
        // colours already set.
        o.SetActive(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kFrame);
    }
};

TEST(CrazyModeEnabledTextEffectTest, ParityPicksTheDirectionAndTheLoopRepeats) {
    const struct {
        int delayMultiplier;
        glm::vec4 from, to;
    } cases[] = {{3, kPick2, kPick}, {4, kPick, kPick2}};
    for (const auto& c : cases) {
        TextRig rig(c.delayMultiplier);
        ASSERT_TRUE(rig.effect->seq.has_value());
        rig.Frames(60);
        EXPECT_NEAR(glm::length(rig.text->color - c.to), 0.0f, 1e-3f) << c.delayMultiplier;
        // One frame into the next pass the colour is back near its start; a loop that ran back and
        // forth would still be near its end.
        rig.Frames(1);
        EXPECT_LT(glm::length(rig.text->color - c.from), 0.1f) << "next pass starts over";
        // A second start leaves the running loop alone.
        const tween::Handle running = *rig.effect->seq;
        rig.effect->AnimateColorAlphaText();
        EXPECT_EQ(*rig.effect->seq, running);
    }
}

TEST(CrazyModeEnabledTextEffectTest, KillLeavesTheSecondPick) {
    TextRig rig(4);
    // A third of the way through the pass the colour is still between the picks, so the exact
    // kPick2 below comes from the kill.
    rig.Frames(20);
    rig.effect->KillAnimateColors();
    EXPECT_FALSE(rig.effect->seq.has_value());
    EXPECT_EQ(rig.text->color, kPick2);
    rig.Frames(20);
    EXPECT_EQ(rig.text->color, kPick2);
}

}  // namespace
