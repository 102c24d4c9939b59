// StateMachineTest: conditions, exit time, transition order, disabling, bad graphs, copies.
#include "platform/anim/StateMachine.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/anim/AnimFixture.h"

namespace {

using anim::StateMachine;
using animtest::Slide;
using Kind = StateMachine::Condition::Kind;

// Every clip moves Bip001 so that the pose tells which one played: idle stands at 0, run slides
// 10..11 in a loop, jump rises 20..21 once, dead stands at 30.
class StateMachineTest : public animtest::AnimFixture {
  protected:
    // The machine drives clips through the fixture's player, so the clips are added here, before
    // any machine exists. State names are capitalised and clip names are not, which keeps the two
    // apart in the checks.
    StateMachineTest() {
        player->Add(Slide("idle", "Bip001", 0, 0, 1, true));
        player->Add(Slide("run", "Bip001", 10, 11, 1, true));
        player->Add(Slide("jump", "Bip001", 20, 21, 1));
        player->Add(Slide("dead", "Bip001", 30, 30, 1));
        // No entry is set; a machine on this graph begins in Idle. The third field can carry a
        // state's own clip and is empty here, so the clip is looked up by name in the player.
        graph->states = {{"Idle", "idle", nullptr},
                         {"Run", "run", nullptr},
                         {"Jump", "jump", nullptr},
                         {"Dead", "dead", nullptr}};
    }
    // Transitions with no fade unless a test says otherwise, so poses are exact at once.
    void Add(std::string from, std::string to, std::vector<StateMachine::Condition> conditions,
             std::optional<float> exitTime = std::nullopt) {
        // The last two values are the fade and whether the transition may lead back into the
        // running state. A test that needs others changes transitions.back() right after this
        // call.
        graph->transitions.push_back(
            {std::move(from), std::move(to), std::move(conditions), exitTime, 0.0f, false});
    }
    // Each call puts another machine on the hero, so a test that calls it again destroys the
    // earlier one first. Parameters belong to the machine and can only be set after this.
    StateMachine& Machine() {
        machine = &hero->AddBehaviour<StateMachine>(graph);
        return *machine;
    }

    std::shared_ptr<StateMachine::Graph> graph = std::make_shared<StateMachine::Graph>();
    StateMachine* machine = nullptr;
};

TEST_F(StateMachineTest, BoolConditionMovesBetweenStates) {
    Add("Idle", "Run", {{Kind::BoolEquals, "running", true}});
    Add("Run", "Idle", {{Kind::BoolEquals, "running", false}});
    StateMachine& m = Machine();
    // No state is entered until the first frame.
    EXPECT_EQ(m.currentState(), "");
    Frames(2);
    EXPECT_EQ(m.currentState(), "Idle");
    EXPECT_FLOAT_EQ(HipsX(), 0.0f);

    m.SetBool("running", true);
    EXPECT_TRUE(m.GetBool("running"));
    Frames(1);
    EXPECT_EQ(m.currentState(), "Run");
    EXPECT_EQ(player->current(), "run");
    // The new clip started this frame and has played one frame of it.
    EXPECT_FLOAT_EQ(HipsX(), 10.0625f);
    Frames(3);
    EXPECT_EQ(m.currentState(), "Run");
    m.SetBool("running", false);
    Frames(1);
    EXPECT_EQ(m.currentState(), "Idle");
}

TEST_F(StateMachineTest, FloatThresholdsAreStrict) {
    // The third value is the one for bool conditions; the float threshold comes after it.
    Add("Idle", "Run", {{Kind::FloatGreater, "speed", true, 0.5f}});
    Add("Run", "Idle", {{Kind::FloatLess, "speed", true, 0.1f}});
    StateMachine& m = Machine();
    struct Case {
        float speed;
        const char* state;
    };
    // One machine runs through the cases in order, so each starts in the state the last one left.
    // 0.5 does not exceed 0.5 and 0.1 is not below 0.1; 0.3 lies between the thresholds and keeps
    // Run.
    const std::vector<Case> cases = {
        {0.0f, "Idle"}, {0.5f, "Idle"},  {0.51f, "Run"},  {0.3f, "Run"},
        {0.1f, "Run"},  {0.09f, "Idle"}, {-4.0f, "Idle"},
    };
    for (const Case& c : cases) {
        m.SetFloat("speed", c.speed);
        Frames(1);
        EXPECT_EQ(m.currentState(), c.state) << c.speed;
    }
    EXPECT_FLOAT_EQ(m.GetFloat("speed"), -4.0f);
}

TEST_F(StateMachineTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    Add("Idle", "Jump", {{Kind::Trigger, "jump"}});
    // No conditions, only the exit time: Jump leaves once its clip has played in full.
    Add("Jump", "Idle", {}, 1.0f);
    StateMachine& m = Machine();
    Frames(1);
    m.SetTrigger("jump");
    m.SetTrigger("wave");  // nothing uses it
    Frames(1);
    EXPECT_EQ(m.currentState(), "Jump");
    EXPECT_FALSE(m.GetTrigger("jump"));
    EXPECT_TRUE(m.GetTrigger("wave"));

    // Set while nothing from Jump uses it: it waits, and fires once back in Idle.
    m.SetTrigger("jump");
    // Jump has already played one frame. 15 more bring the clip to its end, and the 16th leaves
    // for Idle, where the waiting trigger has not been looked at yet.
    Frames(16);
    EXPECT_EQ(m.currentState(), "Idle");
    EXPECT_TRUE(m.GetTrigger("jump"));
    Frames(1);
    EXPECT_EQ(m.currentState(), "Jump");
    EXPECT_FALSE(m.GetTrigger("jump"));
    // Enough for the whole jump and a few frames in Idle, where a trigger left set would start
    // another.
    Frames(20);
    EXPECT_EQ(m.currentState(), "Idle");  // and only once

    // A reset trigger is gone.
    m.SetTrigger("jump");
    m.ResetTrigger("jump");
    Frames(2);
    EXPECT_EQ(m.currentState(), "Idle");
}

TEST_F(StateMachineTest, AnyStateTransitionsComeFirst) {
    Add("Idle", "Run", {{Kind::BoolEquals, "running", true}});
    // Added after the transition to Run, yet it wins when both hold, so the order of adding does
    // not decide between the two kinds.
    Add(StateMachine::anyState, "Dead", {{Kind::BoolEquals, "dead", true}});
    StateMachine& m = Machine();
    Frames(1);
    m.SetBool("running", true);
    m.SetBool("dead", true);
    Frames(1);
    EXPECT_EQ(m.currentState(), "Dead");
    // Still true, but an any-state transition does not restart the state it leads to.
    Frames(4);
    // The frame that entered Dead plus 4 more; a restart on every frame would leave 1/16.
    EXPECT_DOUBLE_EQ(player->time(), 5.0 / 16.0);
}

TEST_F(StateMachineTest, AnyStateMayRestartItsTargetWhenAllowed) {
    Add(StateMachine::anyState, "Jump", {{Kind::Trigger, "jump"}});
    // Without this the second trigger would not restart the jump.
    graph->transitions.back().toSelf = true;
    StateMachine& m = Machine();
    m.SetTrigger("jump");
    Frames(6);  // the first frame enters Idle and leaves it at once
    EXPECT_EQ(m.currentState(), "Jump");
    // All 6 frames count for the jump, since Idle was left within the first one.
    EXPECT_DOUBLE_EQ(player->time(), 6.0 / 16.0);
    m.SetTrigger("jump");
    Frames(1);
    // The clip began again from 0 and played this one frame.
    EXPECT_DOUBLE_EQ(player->time(), 1.0 / 16.0);
}

TEST_F(StateMachineTest, ExitTimeWaitsForTheFractionOfTheSourceClip) {
    graph->entry = "Jump";
    Add("Jump", "Idle", {}, 0.5f);
    struct Case {
        float speed;
        int framesInJump;  // frames that end still in Jump
    };
    // The exit time is a fraction of the clip, not seconds: half of it takes 8 frames at speed 1
    // and 4 at speed 2.
    for (const Case& c : std::vector<Case>{{1.0f, 8}, {2.0f, 4}}) {
        player->SetSpeed("jump", c.speed);
        StateMachine& m = Machine();
        Frames(c.framesInJump);
        EXPECT_EQ(m.currentState(), "Jump") << c.speed;
        // The state is decided before the clip moves on, so reaching 0.5 in one frame leads to the
        // change in the next.
        Frames(1);
        EXPECT_EQ(m.currentState(), "Idle") << c.speed;
        // The next round adds a new machine that must begin at the entry state and be the only one
        // driving the player; the extra frame lets the destroy take effect.
        engine.scene.Destroy(m);
        Frames(1);
    }
}

TEST_F(StateMachineTest, ExitTimeAndConditionsMustBothHold) {
    graph->entry = "Jump";
    Add("Jump", "Run", {{Kind::BoolEquals, "running", true}}, 1.0f);
    StateMachine& m = Machine();
    m.SetBool("running", true);
    // The clip is now exactly at its end, and the change would come in the next frame. Clearing
    // the bool first holds it back.
    Frames(16);
    EXPECT_EQ(m.currentState(), "Jump");
    m.SetBool("running", false);
    Frames(4);
    EXPECT_EQ(m.currentState(), "Jump");
    // The exit time stays fulfilled while the clip holds its end, so the condition alone now
    // decides, at once.
    m.SetBool("running", true);
    Frames(1);
    EXPECT_EQ(m.currentState(), "Run");
}

TEST_F(StateMachineTest, TransitionFadeCrossFadesTheTargetIn) {
    Add("Idle", "Dead", {{Kind::Trigger, "die"}});
    graph->transitions.back().fade = 0.5f;
    StateMachine& m = Machine();
    Frames(1);
    m.SetTrigger("die");
    // The frame that takes the trigger counts towards the fade: 4 of 8 frames give weight 0.5,
    // halfway from 0 to 30.
    Frames(4);
    EXPECT_FLOAT_EQ(player->fadeWeight(), 0.5f);
    EXPECT_FLOAT_EQ(HipsX(), 15.0f);
}

TEST_F(StateMachineTest, DisabledMachineDrivesNothing) {
    Add("Idle", "Run", {{Kind::BoolEquals, "running", true}});
    StateMachine& m = Machine();
    Frames(1);
    m.SetBool("running", true);
    Frames(4);
    ASSERT_EQ(m.currentState(), "Run");
    const float pose = HipsX();
    m.SetEnabled(false);
    Add("Run", "Idle", {{Kind::BoolEquals, "running", false}});
    m.SetBool("running", false);
    Frames(8);
    EXPECT_EQ(m.currentState(), "Run");
    EXPECT_FLOAT_EQ(HipsX(), pose);
    // The player is still enabled, but its clip stands still too: while a machine is there, the
    // clip's time advances only through it.
    EXPECT_DOUBLE_EQ(player->time(), 4.0 / 16.0);

    // Once the machine is gone the player plays on by itself.
    engine.scene.Destroy(m);
    // Only 2 of the 3 frames advance the clip, from 4/16 to 6/16.
    Frames(3);
    EXPECT_DOUBLE_EQ(player->time(), 6.0 / 16.0);
}

TEST_F(StateMachineTest, OwnClipsJoinThePlayer) {
    auto wave = Slide("wave", "Bip001", 40, 41, 1, true);
    // The clip name is empty and the clip itself is given; the machine adds it to the player under
    // the clip's own name.
    graph->states.push_back({"Wave", "", wave});
    graph->entry = "Wave";
    StateMachine& m = Machine();
    Frames(8);
    EXPECT_EQ(m.currentState(), "Wave");
    EXPECT_TRUE(player->Has("wave"));
    EXPECT_FLOAT_EQ(HipsX(), 40.5f);
}

TEST_F(StateMachineTest, RefusedGraphSaysWhyAndDoesNothing) {
    struct Case {
        const char* what;
        void (*change)(StateMachine::Graph&);
        // The name that must appear in the error, so that a reader of the log can find the faulty
        // entry.
        const char* named;
    };
    const std::vector<Case> cases = {
        {"unknown target",
         [](StateMachine::Graph& g) {
             g.transitions.push_back({"Idle", "Swim", {}, {}, 0, false});
         },
         "'Swim'"},
        {"unknown source",
         [](StateMachine::Graph& g) {
             g.transitions.push_back({"Fly", "Idle", {}, {}, 0, false});
         },
         "'Fly'"},
        {"missing clip",
         [](StateMachine::Graph& g) {
             // The state is well formed, but the player has no clip called swim.
             g.states.push_back({"Swim", "swim", nullptr});
         },
         "'swim'"},
        {"unknown entry", [](StateMachine::Graph& g) { g.entry = "Sleep"; }, "'Sleep'"},
    };
    player->Add(Slide("pose", "Bip001", 7, 7, 1));
    player->Play("pose");
    for (const Case& c : cases) {
        // Each case changes its own copy, so one fault does not carry over into the next.
        auto g = std::make_shared<StateMachine::Graph>(*graph);
        c.change(*g);
        errors.clear();
        auto& m = hero->AddBehaviour<StateMachine>(g);
        Frames(2);
        EXPECT_EQ(m.currentState(), "") << c.what;
        ASSERT_FALSE(errors.empty()) << c.what;
        EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("'hero'"), std::string::npos) << errors[0];
        EXPECT_FLOAT_EQ(HipsX(), 7.0f) << c.what;  // the player plays on by itself
        engine.scene.Destroy(m);
        Frames(1);
    }
}

TEST_F(StateMachineTest, MachineWithoutPlayerSaysSo) {
    scene::SceneObject& bare = engine.scene.Create("crate");
    auto& m = bare.AddBehaviour<StateMachine>(graph);
    Frames(2);
    EXPECT_EQ(m.currentState(), "");
    // One error for two frames: the missing player is not reported again on each frame.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'crate'"), std::string::npos) << errors[0];
}

TEST_F(StateMachineTest, ParameterKeepsTheKindItWasFirstSetAs) {
    StateMachine& m = Machine();
    // The first set fixes the kind as bool. The float and the trigger set after it each warn and
    // change nothing, and reading the name as another kind gives 0 or false.
    m.SetBool("grounded", true);
    m.SetFloat("grounded", 2.0f);
    m.SetTrigger("grounded");
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_TRUE(m.GetBool("grounded"));
    EXPECT_EQ(m.GetFloat("grounded"), 0.0f);
    EXPECT_FALSE(m.GetTrigger("grounded"));
    EXPECT_FALSE(m.GetBool("never set"));
}

TEST_F(StateMachineTest, InstantiatedCopyHasItsOwnStateAndParts) {
    Add("Idle", "Jump", {{Kind::Trigger, "jump"}});
    StateMachine& m = Machine();
    // The original is in Idle when it is copied, so both machines start from the same state.
    Frames(1);
    scene::SceneObject& copy = engine.scene.Instantiate(*hero);
    auto* copyMachine = copy.GetBehaviour<StateMachine>();
    ASSERT_NE(copyMachine, nullptr);
    scene::Transform* copyHips = copy.transform().Find("Bip001");
    // Only the copy's parameter is set; the original must neither see the trigger nor move its own
    // Bip001.
    copyMachine->SetTrigger("jump");
    Frames(8);
    EXPECT_EQ(copyMachine->currentState(), "Jump");
    EXPECT_EQ(m.currentState(), "Idle");
    EXPECT_FALSE(m.GetTrigger("jump"));
    EXPECT_FLOAT_EQ(copyHips->localPosition.x, 20.5f);
    EXPECT_FLOAT_EQ(HipsX(), 0.0f);

    // The copy plays on with its own player and parts: 8 + 4 frames of the jump give 20.75.
    engine.scene.Destroy(*hero);
    Frames(4);
    EXPECT_FLOAT_EQ(copyHips->localPosition.x, 20.75f);
}

}  // namespace
