// CharacterRulesTest: what the menu pose, the run and the death do for each character id.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "flow/Character.h"
#include "platform/Engine.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/anim/StateMachine.h"
#include "player/ClassState.h"

namespace {

// Checks the animation rules that Character selects by its id: ids 1 and 4 play named clips, ids
// 3, 5 and 6 set state machine parameters, and id 2 hides its object after death. The two model
// builders make a fresh object and keep a pointer to its player or machine, which the table tests
// read straight after one call. Time matters only in the last two tests, which run frames. One
// frame is 1/16 s, a value that binary floating point holds exactly, so sums of frames carry no
// rounding.
constexpr double kFrame = 1.0 / 16.0;

class CharacterRulesTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetGameClassState(); }
    void TearDown() override { ResetGameClassState(); }

    // A model driven by clips; no frame runs, so only the calls under test change it.
    Character& ClipModel(int id) {
        scene::SceneObject& o = engine.scene.Create("Model" + std::to_string(id));
        clips = &o.AddBehaviour<anim::ClipPlayer>();
        for (const char* name : {"Anim_Idle", "Anim_Run", "Anim_Death", "Run", "Death", "Other"})
            clips->Add(std::make_shared<anim::Clip>(name, true));
        // No rule expects this clip, so a call that changes nothing leaves "Other" as the current
        // clip and is told apart from one that starts a clip.
        clips->Play("Other");
        Character& c = o.AddBehaviour<Character>();
        c.CharacterId = id;
        return c;
    }
    // The graph is left as constructed because the checks read only parameters, not states. A
    // later call points machine at the newer model, so check one model before building the next.
    Character& MachineModel(int id) {
        scene::SceneObject& o = engine.scene.Create("Model" + std::to_string(id));
        machine =
            &o.AddBehaviour<anim::StateMachine>(std::make_shared<anim::StateMachine::Graph>());
        Character& c = o.AddBehaviour<Character>();
        c.CharacterId = id;
        return c;
    }

    platform::Engine engine{2};
    anim::ClipPlayer* clips = nullptr;
    anim::StateMachine* machine = nullptr;
};

TEST_F(CharacterRulesTest, ClipModelsCrossFadeTheirClipForEachMoment) {
    struct Case {
        int id;
        void (Character::*op)();
        const char* clip;
        float runSpeed;  // speed of "Run" afterwards
    };
    // Id 4 has one "Run" clip for both menu and run and tells them apart by speed, 1.2 against
    // 2.0. The other rows expect 1.0, so they also show that the speed of "Run" is left alone
    // there.
    const Case cases[] = {
        {1, &Character::StartAnim, "Anim_Idle", 1.0f}, {1, &Character::MoveAnim, "Anim_Run", 1.0f},
        {1, &Character::DieAnim, "Anim_Death", 1.0f},  {4, &Character::StartAnim, "Run", 1.2f},
        {4, &Character::MoveAnim, "Run", 2.0f},        {4, &Character::DieAnim, "Death", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.clip);
        Character& model = ClipModel(c.id);
        (model.*c.op)();
        EXPECT_EQ(clips->current(), c.clip);
        // No frame has passed since the call, so a fade that has just begun cannot have reached
        // full weight.
        EXPECT_LT(clips->fadeWeight(), 1.0f) << "a cross-fade, not a cut";
        EXPECT_FLOAT_EQ(clips->speed("Run"), c.runSpeed);
    }
}

TEST_F(CharacterRulesTest, MachineModelsSetTheirParametersForEachMoment) {
    using Check = std::function<void(const anim::StateMachine&)>;
    struct Case {
        int id;
        void (Character::*op)();
        const char* name;
        Check check;
    };
    const Case cases[] = {
        {3, &Character::StartAnim, "3 menu",
         [](auto& m) {
             EXPECT_FALSE(m.GetBool("Move"));
             EXPECT_FALSE(m.GetBool("Death"));
         }},
        {3, &Character::MoveAnim, "3 run",
         [](auto& m) {
             EXPECT_TRUE(m.GetBool("Move"));
             EXPECT_FALSE(m.GetBool("Death"));
         }},
        {3, &Character::DieAnim, "3 death",
         [](auto& m) {
             EXPECT_FALSE(m.GetBool("Move"));
             EXPECT_TRUE(m.GetBool("Death"));
         }},
        {5, &Character::StartAnim, "5 menu",
         [](auto& m) {
             EXPECT_TRUE(m.GetTrigger("Idle"));
             EXPECT_FALSE(m.GetTrigger("Death"));
         }},
        {5, &Character::MoveAnim, "5 run",
         [](auto& m) {
             // Id 5 fires the same trigger for the run as for the menu, so these two cases expect
             // equal results.
             EXPECT_TRUE(m.GetTrigger("Idle"));
             EXPECT_FALSE(m.GetTrigger("Death"));
         }},
        {5, &Character::DieAnim, "5 death",
         [](auto& m) {
             EXPECT_TRUE(m.GetTrigger("Death"));
             EXPECT_FALSE(m.GetBool("Death")) << "a trigger, not a bool";
         }},
        {6, &Character::StartAnim, "6 menu",
         [](auto& m) {
             EXPECT_TRUE(m.GetBool("walk"));
             EXPECT_FLOAT_EQ(m.GetFloat("walk_speed"), 1.2f);
         }},
        {6, &Character::MoveAnim, "6 run",
         [](auto& m) {
             EXPECT_TRUE(m.GetBool("walk"));
             EXPECT_FLOAT_EQ(m.GetFloat("walk_speed"), 2.0f);
         }},
        {6, &Character::DieAnim, "6 death",
         [](auto& m) {
             EXPECT_FALSE(m.GetBool("walk"));
             EXPECT_TRUE(m.GetTrigger("attack01"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Character& model = MachineModel(c.id);
        // Without the run, Move of id 3 and walk of id 6 would be false simply because nothing had
        // set them. Running first makes the death clear them.
        if (c.op == &Character::DieAnim) model.MoveAnim();  // a death follows a run
        (model.*c.op)();
        c.check(*machine);
    }
}

// Id 7 gets a clip player on purpose: its clip would change if an unknown id fell through to
// another id's rule.
TEST_F(CharacterRulesTest, AnIdWithoutARuleTouchesNeitherClipsNorParameters) {
    Character& model = ClipModel(7);
    model.StartAnim();
    model.MoveAnim();
    model.DieAnim();
    EXPECT_EQ(clips->current(), "Other");
    EXPECT_TRUE(model.object().activeSelf());
}

TEST_F(CharacterRulesTest, ModelTwoVanishesThreeTenthsAfterItsDeathAndReturnsAtTheNextPose) {
    scene::SceneObject& o = engine.scene.Create("Model2");
    Character& model = o.AddBehaviour<Character>();
    model.CharacterId = 2;
    // The first frame plays the menu pose, so it is over before the death starts and cannot mix
    // with the hiding.
    engine.Frame(kFrame);
    model.DieAnim();
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_TRUE(o.activeSelf()) << "still there 1/8 s after the hit";
    // Two frames have passed since the death, so four more make 6/16 = 0.375 s, which is beyond
    // the 0.3 s delay.
    for (int i = 0; i < 4; ++i)
        engine.Frame(kFrame);
    EXPECT_FALSE(o.activeSelf());
    model.MoveAnim();
    EXPECT_TRUE(o.activeSelf());
    // Hidden by hand this time, to check that the menu pose brings the object back as the run did.
    o.SetActive(false);
    model.StartAnim();
    EXPECT_TRUE(o.activeSelf());
}

// The test never calls StartAnim itself, so the change from "Other" to "Anim_Idle" must come from
// the behaviour's own start within one frame.
TEST_F(CharacterRulesTest, TheMenuPoseIsPlayedBeforeTheFirstFrame) {
    Character& model = ClipModel(1);
    engine.Frame(kFrame);
    EXPECT_EQ(clips->current(), "Anim_Idle");
    (void)model;
}

}  // namespace
