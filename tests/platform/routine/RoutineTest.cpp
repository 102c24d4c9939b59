// RoutineTest: when routines run, wait, nest, stop and die with their owner.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Engine.h"

using ::testing::ElementsAre;

namespace {

// Sixty frames make one second, so a wait can be counted in frames: half a second is 30 of them.
constexpr double kFrame = 1.0 / 60.0;

// Routines write to the journal as they run, and each test compares it after a chosen number of
// frames. Members die in reverse order, so the journal is still there when the engine goes, even
// if routines are then still waiting.
class RoutineTest : public ::testing::Test {
  protected:
    std::vector<std::string> steps;
    platform::Engine engine{1};
    // Declared after the engine because its initialiser already creates an object in the engine's
    // scene.
    scene::Behaviour& owner = engine.scene.Create("owner").AddBehaviour<scene::Behaviour>();

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kFrame);
    }

    // The name is taken by value so that it lives in the coroutine's own frame. A reference to the
    // caller's temporary string would dangle once the first wait returned control.
    routine::Routine Steps(std::string name, int count) {
        for (int i = 0; i < count; ++i) {
            steps.push_back(name + std::to_string(i));
            co_await routine::NextFrame{};
        }
        steps.push_back(name + ".end");
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOneStepPerFrame) {
    owner.StartRoutine(Steps("a", 2));
    EXPECT_THAT(steps, ElementsAre("a0"));
    Frames(1);
    EXPECT_THAT(steps, ElementsAre("a0", "a1"));
    Frames(1);
    EXPECT_THAT(steps, ElementsAre("a0", "a1", "a.end"));
    Frames(3);
    EXPECT_EQ(steps.size(), 3u);
    EXPECT_EQ(engine.routines.runningCount(), 0);
}

// The routine is made and dropped in one block without reaching StartRoutine. The empty journal
// shows that calling the coroutine suspends it before its first statement.
TEST_F(RoutineTest, AnUnstartedRoutineDoesNothing) {
    { auto r = Steps("never", 1); }
    Frames(2);
    EXPECT_TRUE(steps.empty());
}

TEST_F(RoutineTest, SecondsFollowGameTimeAndStandStillAtTimeScaleZero) {
    double resumedAt = -1;
    // A coroutine lambda reads its captures through the lambda object, so that object must outlive
    // the waits. Calling an unnamed temporary here would leave the resumed body with dangling
    // captures.
    auto wait = [&]() -> routine::Routine {
        co_await routine::Seconds{0.5f};
        resumedAt = engine.clock.time();
    };
    owner.StartRoutine(wait());
    // These 10 frames count towards the wait, the 100 at scale zero add nothing, and 19 more make
    // 29 of the 30 needed.
    Frames(10);
    engine.clock.timeScale = 0.0f;
    Frames(100);
    EXPECT_LT(resumedAt, 0.0);
    engine.clock.timeScale = 1.0f;
    Frames(19);
    EXPECT_LT(resumedAt, 0.0);  // 29 frames of game time: 0.483 s
    Frames(1);
    EXPECT_NEAR(resumedAt, 30 * kFrame, 1e-9);
}

TEST_F(RoutineTest, AwaitedRoutineRunsToItsEndBeforeTheCallerGoesOn) {
    auto outer = [&]() -> routine::Routine {
        steps.push_back("outer.before");
        co_await Steps("inner", 2);
        steps.push_back("outer.after");
    };
    owner.StartRoutine(outer());
    EXPECT_THAT(steps, ElementsAre("outer.before", "inner0"));
    // The first frame writes inner1. The second writes inner.end and, with no wait in between,
    // goes straight on to outer.after.
    Frames(2);
    EXPECT_THAT(steps, ElementsAre("outer.before", "inner0", "inner1", "inner.end", "outer.after"));
}

// Starting an awaited routine and coming back from it take no stack of their own: a chain far
// deeper than the stack could hold if each level were a call starts, waits and unwinds in one
// piece, in order.
TEST_F(RoutineTest, ADeepChainOfAwaitedRoutinesStartsAndEndsWithoutGrowingTheStack) {
    constexpr int kDepth = 200000;
    int deepest = -1, unwound = 0;
    std::function<routine::Routine(int)> chain = [&](int level) -> routine::Routine {
        if (level == kDepth) {
            deepest = level;
            // The innermost level is the one that waits for a frame, so a single frame is enough
            // to unwind the whole chain.
            co_await routine::NextFrame{};
        } else {
            co_await chain(level + 1);
        }
        // Level 200000 must finish with the counter at 0 and level 0 with it at 200000, which
        // makes 200001 endings.
        if (unwound++ != kDepth - level) deepest = -2;  // not innermost first
    };
    owner.StartRoutine(chain(0));
    EXPECT_EQ(deepest, kDepth);
    EXPECT_EQ(unwound, 0);
    Frames(1);
    EXPECT_EQ(deepest, kDepth);
    EXPECT_EQ(unwound, kDepth + 1);
    EXPECT_EQ(engine.routines.runningCount(), 0);
}

TEST_F(RoutineTest, AwaitingAStartedRoutineWaitsForItsEnd) {
    routine::Handle other = owner.StartRoutine(Steps("other", 3));
    auto waiter = [&]() -> routine::Routine {
        // Awaiting a handle watches a routine that already runs by itself, while awaiting a
        // Routine starts it as part of the caller.
        co_await other;
        steps.push_back("waiter.done");
    };
    owner.StartRoutine(waiter());
    Frames(2);
    EXPECT_THAT(steps, ElementsAre("other0", "other1", "other2"));
    // The waiter's check comes after the other routine's step in the same phase.
    Frames(1);
    EXPECT_THAT(steps, ElementsAre("other0", "other1", "other2", "other.end", "waiter.done"));
}

TEST_F(RoutineTest, NextFrameWaitsResumeBeforeTimedWaits) {
    auto timed = [&]() -> routine::Routine {
        co_await routine::Seconds{0.0f};
        steps.push_back("timed");
    };
    auto framed = [&]() -> routine::Routine {
        co_await routine::NextFrame{};
        steps.push_back("framed");
    };
    // The timed routine starts first and its wait of zero seconds is due at once, so start order
    // alone would put it first.
    owner.StartRoutine(timed());
    owner.StartRoutine(framed());
    Frames(1);
    EXPECT_THAT(steps, ElementsAre("framed", "timed"));
}

TEST_F(RoutineTest, StopByHandleAndStopAll) {
    routine::Handle a = owner.StartRoutine(Steps("a", 10));
    owner.StartRoutine(Steps("b", 10));
    Frames(1);
    owner.StopRoutine(a);
    EXPECT_FALSE(engine.routines.IsRunning(a));
    Frames(1);
    EXPECT_THAT(steps, ElementsAre("a0", "b0", "a1", "b1", "b2"));
    owner.StopAllRoutines();
    Frames(2);
    EXPECT_EQ(steps.size(), 5u);
    EXPECT_EQ(engine.routines.runningCount(), 0);
}

TEST_F(RoutineTest, StoppingItselfEndsAtTheNextWait) {
    routine::Handle self;
    auto r = [&]() -> routine::Routine {
        steps.push_back("1");
        // The handle is filled when StartRoutine returns, which is after the first step. This wait
        // ensures it is set before the routine reads it.
        co_await routine::NextFrame{};
        owner.StopRoutine(self);
        steps.push_back("2");
        co_await routine::NextFrame{};
        steps.push_back("never");
    };
    self = owner.StartRoutine(r());
    Frames(3);
    EXPECT_THAT(steps, ElementsAre("1", "2"));
}

TEST_F(RoutineTest, StoppingAnOuterRoutineFreesTheOneItAwaits) {
    auto outer = [&]() -> routine::Routine {
        co_await Steps("inner", 100);
        steps.push_back("never");
    };
    routine::Handle h = owner.StartRoutine(outer());
    Frames(2);
    // The inner routine has no handle here, so stopping the outer one is what must end it.
    owner.StopRoutine(h);
    Frames(2);
    EXPECT_THAT(steps, ElementsAre("inner0", "inner1", "inner2"));
}

TEST_F(RoutineTest, UntilResumesInTheFirstFrameTheConditionHolds) {
    bool flag = false;
    int resumedFrame = -1;
    auto r = [&]() -> routine::Routine {
        co_await routine::Until{[&] { return flag; }};
        resumedFrame = static_cast<int>(engine.clock.frameCount());
    };
    owner.StartRoutine(r());
    Frames(5);
    flag = true;
    Frames(1);
    EXPECT_EQ(resumedFrame, 6);
}

TEST_F(RoutineTest, RoutineThatEndsInItsFirstStepIsNotRunning) {
    auto quick = [&]() -> routine::Routine {
        steps.push_back("done");
        // With no wait in the body, this statement is what makes the lambda a coroutine.
        co_return;
    };
    routine::Handle h = owner.StartRoutine(quick());
    EXPECT_FALSE(engine.routines.IsRunning(h));
    EXPECT_THAT(steps, ElementsAre("done"));
}

}  // namespace
