// SwitchHandlerTest: the crazy-mode switch's lock, busy time, the flip both ways and arranging
// from the stored choice, with the glowing images it drives.
#include "flow/SwitchHandler.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "audio/AudioManager.h"
#include "effects/AnimateTunnelManager.h"
#include "flow/EventManager.h"
#include "flow/UIColorAnimation.h"
#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "tunnel/TunnelManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// These classes keep static state that outlives an engine, such as the busy lock, the crazy mode
// and the error sound flag. It is cleared both before and after each test, so no test depends on
// which one ran before it.
void ResetAll() {
    SwitchHandler::ResetClassState();
    AnimateTunnelManager::ResetClassState();
    AudioManager::ResetClassState();
    EventManager::ResetClassState();
    TunnelManager::ResetClassState();
}

class SwitchHandlerTest : public ::testing::Test {
  protected:
    platform::Engine engine{1};
    SwitchHandler* handler = nullptr;
    UIColorAnimation* glow = nullptr;
    ui::Image* glowImage = nullptr;
    ui::Image* backgroundImage = nullptr;
    int musicCalls = 0;

    void SetUp() override {
        ResetAll();
        scene::Scene& scene = engine.scene;
        scene.Create("Main Camera").AddBehaviour<render::Camera>();
        scene.Create("Game Over Flash").AddBehaviour<ui::Group>().alpha = 0.0f;
        auto& animator = scene.Create("Animator").AddBehaviour<AnimateTunnelManager>();
        scene::SceneObject& glowObject = scene.Create("Glow");
        glowImage = &glowObject.AddBehaviour<ui::Image>();
        glow = &glowObject.AddBehaviour<UIColorAnimation>();
        // With red as the picked colour, a glow that starts from white keeps its red part at 1 and
        // moves green and blue. The flip test therefore watches green.
        glow->rhythm = 0.5f;
        glow->delayMultiplier = 1;
        glow->colorPick = {1.0f, 0.0f, 0.0f, 1.0f};

        scene::SceneObject& root = scene.Create("Switch");
        handler = &root.AddBehaviour<SwitchHandler>();
        handler->switchBtn = &scene.Create("Knob", &root);
        // Places the knob by hand, since the tests of a press do not call ArrangeSwitchButton
        // first.
        handler->switchBtn->transform().localPosition.x = handler->normalModeSwitchX;
        handler->background = &scene.Create("Background", &root);
        backgroundImage = &handler->background->AddBehaviour<ui::Image>();
        handler->titleObject = &scene.Create("Title", &root);
        handler->cmTitleObject = &scene.Create("Crazy Title", &root);
        handler->switchLockArea = &scene.Create("Lock", &root);
        handler->inGameCrazyIcon = &scene.Create("Icon", &root);
        handler->animateTunnelManager = &animator;
        // Counts the mode changes, so that a refused or ignored press can be told from a real
        // flip.
        handler->onModeChanged = [this] { ++musicCalls; };
    }
    void TearDown() override { ResetAll(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kFrame);
    }
    float KnobX() const { return handler->switchBtn->transform().localPosition.x; }
};

TEST_F(SwitchHandlerTest, BelowLevel29APressIsRefusedAndPulsesTheLockEveryTime) {
    engine.settings->SetInt("Level", 28);
    for (int press = 0; press < 2; ++press) {
        // Cleared before each press, so the second one has to set it again by itself. If the first
        // refusal had locked the switch, the check of switchContinue would show it.
        AudioManager::errorPlay = false;
        handler->OnSwitchBtnClicked();
        EXPECT_TRUE(AudioManager::errorPlay) << "press " << press;
        EXPECT_FALSE(SwitchHandler::switchContinue) << "a refusal is not the busy lock";
    }
    // 12 frames are 0.2 s, when the lock area is visibly swollen. After 42 frames in all it is
    // back at its normal size, so two presses in a row do not leave it enlarged.
    Frames(12);
    EXPECT_GT(handler->switchLockArea->transform().localScale.x, 1.1f);
    Frames(30);
    EXPECT_NEAR(handler->switchLockArea->transform().localScale.x, 1.0f, 1e-4f);
    EXPECT_NEAR(KnobX(), handler->normalModeSwitchX, 1e-4f);
    EXPECT_EQ(engine.settings->GetInt("CrazyMode", 0), 0);
    EXPECT_EQ(musicCalls, 0);
}

TEST_F(SwitchHandlerTest, AtLevel29AFlipGoesCrazyThenBusyThenBackToNormal) {
    engine.settings->SetInt("Level", 29);
    handler->OnSwitchBtnClicked();
    EXPECT_FALSE(AudioManager::errorPlay);
    // The mode, the stored choice and the titles change within the press itself; the knob, the
    // background and the glow then move over the following frames.
    EXPECT_TRUE(SwitchHandler::switchContinue);
    EXPECT_TRUE(AnimateTunnelManager::IsCrazyMode);
    // The fallback is the opposite of the expected value, so a key that was never written fails
    // the check. The flip back does the same with a fallback of 1.
    EXPECT_EQ(engine.settings->GetInt("CrazyMode", 0), 1);
    EXPECT_EQ(handler->switchState, 1);
    EXPECT_FALSE(handler->titleObject->activeSelf());
    EXPECT_TRUE(handler->cmTitleObject->activeSelf());
    EXPECT_TRUE(handler->inGameCrazyIcon->activeSelf());
    EXPECT_TRUE(glow->seq.has_value());
    EXPECT_EQ(musicCalls, 1);
    // A quarter of a second is enough for the knob to arrive, but the switch stays busy for longer
    // than that.
    Frames(15);
    EXPECT_NEAR(KnobX(), handler->crazyModeSwitchX, 1e-3f);
    EXPECT_NEAR(backgroundImage->color.x, 97.0f / 255, 1e-3f);
    // The wide tolerance accepts 0.2 to 0.8, which is enough to show that the colour is on its way
    // and does not tie the test to the exact curve.
    EXPECT_NEAR(glowImage->color.y, 0.5f, 0.3f) << "sweeping from white towards red";

    // Still busy: only the error sound.
    handler->OnSwitchBtnClicked();
    EXPECT_TRUE(AudioManager::errorPlay);
    EXPECT_TRUE(AnimateTunnelManager::IsCrazyMode);
    EXPECT_EQ(musicCalls, 1);

    // Together with the 15 frames above this makes 60, which is one second.
    Frames(45);  // 1 s after the first press
    EXPECT_FALSE(SwitchHandler::switchContinue);
    handler->OnSwitchBtnClicked();
    EXPECT_FALSE(AnimateTunnelManager::IsCrazyMode);
    EXPECT_EQ(engine.settings->GetInt("CrazyMode", 1), 0);
    EXPECT_EQ(handler->switchState, -1);
    EXPECT_TRUE(handler->titleObject->activeSelf());
    EXPECT_FALSE(handler->inGameCrazyIcon->activeSelf());
    EXPECT_FALSE(glow->seq.has_value());
    EXPECT_EQ(glowImage->color, glm::vec4(1.0f)) << "the glow stops white";
    // Goes on for a while after the glow was stopped, to show that no leftover tween colours the
    // image again.
    Frames(15);
    EXPECT_NEAR(KnobX(), handler->normalModeSwitchX, 1e-3f);
    EXPECT_EQ(glowImage->color, glm::vec4(1.0f));
    EXPECT_EQ(musicCalls, 2);
}

TEST_F(SwitchHandlerTest, ArrangingFollowsTheStoredChoiceAndLeavesRunningGlowsAlone) {
    engine.settings->SetInt("CrazyMode", 1);
    handler->ArrangeSwitchButton();
    // No frame has run, so arranging puts everything in place at once where a press would slide
    // it. The level is not set in this test either: the stored choice alone decides.
    EXPECT_FLOAT_EQ(KnobX(), handler->crazyModeSwitchX);
    EXPECT_NEAR(backgroundImage->color.x, 97.0f / 255, 1e-6f);
    EXPECT_TRUE(handler->cmTitleObject->activeSelf());
    EXPECT_TRUE(handler->inGameCrazyIcon->activeSelf());
    ASSERT_TRUE(glow->seq.has_value());
    // A copy of the handle, kept to recognise the same tween later, after the glow itself has let
    // go of it.
    const tween::Handle running = *glow->seq;
    Frames(10);
    // Arranging a second time must not restart a glow that already runs, or it would jump back to
    // white each time.
    handler->ArrangeSwitchButton();
    EXPECT_EQ(*glow->seq, running);
    EXPECT_TRUE(engine.tweens.IsActive(running));

    engine.settings->SetInt("CrazyMode", 0);
    handler->ArrangeSwitchButton();
    EXPECT_FLOAT_EQ(KnobX(), handler->normalModeSwitchX);
    EXPECT_NEAR(backgroundImage->color.w, 212.0f / 255, 1e-6f);
    EXPECT_TRUE(handler->titleObject->activeSelf());
    EXPECT_FALSE(handler->inGameCrazyIcon->activeSelf());
    // The saved handle shows that the tween itself has ended, not merely that the glow forgot it.
    EXPECT_FALSE(engine.tweens.IsActive(running));
    EXPECT_EQ(glowImage->color, glm::vec4(1.0f));
}

}  // namespace
