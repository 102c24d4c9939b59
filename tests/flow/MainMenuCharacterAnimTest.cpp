// MainMenuCharacterAnimTest: the show loop runs once, keeps its timing and stops when hidden.
#include "flow/MainMenuCharacterAnim.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/Engine.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/anim/StateMachine.h"

namespace {

constexpr double kFrame = 1.0 / 16.0;

class MainMenuCharacterAnimTest : public ::testing::Test {
  protected:
    // The state machine goes onto the object before the show that drives it. An empty graph will
    // do, because the tests read just the parameters the show sets. The four parts are children of
    // the character, so hiding it hides them too.
    void SetUp() override {
        scene::Scene& s = engine.scene;
        scene::SceneObject& o = s.Create("MainMenuCharacter");
        machine =
            &o.AddBehaviour<anim::StateMachine>(std::make_shared<anim::StateMachine::Graph>());
        show = &o.AddBehaviour<MainMenuCharacterAnim>();
        show->Bomb = &s.Create("Bomb", &o);
        show->Smoke = &s.Create("Smoke", &o);
        show->Bip001 = &s.Create("Bip001", &o);
        show->Object001 = &s.Create("Object001", &o);
    }
    // Turns seconds into whole frames; the added 0.5 rounds to the nearest count before the cast
    // cuts off the fraction. Seconds(1.0) is 16 frames.
    void Seconds(double t) {
        for (int i = 0; i < static_cast<int>(t / kFrame + 0.5); ++i)
            engine.Frame(kFrame);
    }

    platform::Engine engine{2};
    anim::StateMachine* machine = nullptr;
    MainMenuCharacterAnim* show = nullptr;
};

TEST_F(MainMenuCharacterAnimTest, OneLoopRunsAfterTheFirstEnableAndStart) {
    engine.Frame(kFrame);  // Start follows the enable in the first frame
    EXPECT_EQ(show->loopsRunning(), 1);
    // Twenty seconds cover more than two passes, so a pass that started an extra loop at its end
    // would show up in the count.
    Seconds(20.0);
    EXPECT_EQ(show->loopsRunning(), 1);
    // Hiding must stop the loop at once, with no frame in between. Otherwise showing the character
    // again would set a second loop beside the old one.
    show->object().SetActive(false);
    EXPECT_EQ(show->loopsRunning(), 0);
    show->object().SetActive(true);
    engine.Frame(kFrame);
    EXPECT_EQ(show->loopsRunning(), 1);
}

TEST_F(MainMenuCharacterAnimTest, APassWalksSpeedsUpIsHurtAttacksAndStartsOver) {
    engine.Frame(kFrame);
    // The checks lie between the show's steps, not on them, so a shift of a frame does not matter.
    // Times count from the frame in which Start ran.
    Seconds(0.5);
    EXPECT_FALSE(machine->GetBool("walk"));
    Seconds(1.0);  // 1.5 s
    EXPECT_TRUE(machine->GetBool("walk"));
    EXPECT_FLOAT_EQ(machine->GetFloat("walk_speed"), 1.2f);
    Seconds(2.0);  // 3.5 s
    EXPECT_FLOAT_EQ(machine->GetFloat("walk_speed"), 1.9f);
    EXPECT_FALSE(machine->GetTrigger("damage"));
    Seconds(2.0);  // 5.5 s
    EXPECT_FALSE(machine->GetBool("walk"));
    EXPECT_TRUE(machine->GetTrigger("damage"));
    EXPECT_FALSE(machine->GetTrigger("attack01"));
    Seconds(1.0);  // 6.5 s
    EXPECT_TRUE(machine->GetTrigger("attack01"));
    Seconds(3.0);  // 9.5 s: the second pass walks again
    EXPECT_TRUE(machine->GetBool("walk"));
    EXPECT_FLOAT_EQ(machine->GetFloat("walk_speed"), 1.2f);
}

TEST_F(MainMenuCharacterAnimTest, HidingStopsTheShowAndPutsTheModelBackTogether) {
    engine.Frame(kFrame);
    // Puts the model into a state where two of its parts are missing, which hiding has to repair.
    show->Bip001->SetActive(false);
    show->Object001->SetActive(false);
    show->object().SetActive(false);
    EXPECT_FALSE(machine->enabled());
    EXPECT_FALSE(show->Bomb->activeSelf());
    EXPECT_FALSE(show->Smoke->activeSelf());
    // activeSelf is the part's own flag, so it can be true while the parent is hidden.
    EXPECT_TRUE(show->Bip001->activeSelf());
    EXPECT_TRUE(show->Object001->activeSelf());
    show->object().SetActive(true);
    EXPECT_TRUE(machine->enabled());
}

}  // namespace
