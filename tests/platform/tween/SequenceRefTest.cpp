// SequenceRefTest: sequences: steps in order, start values, loops, callbacks, kills, bad input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TweenFixture.h"
#include "platform/log/Log.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using tween::Ease;

class SequenceRefTest : public TweenFixture {
  protected:
    tween::Tween MoveX(float x, float seconds) {
        return tween::LocalMoveX(transform, x, seconds).SetEase(Ease::Linear);
    }
    float x() const { return transform.localPosition.x; }
};

TEST_F(SequenceRefTest, StepsPlayOneAfterAnotherEachFromWhereTheLastEnded) {
    tween::SequenceRef seq = tweens.Sequence();
    seq.Append(MoveX(4, 1)).Append(MoveX(0, 1)).OnComplete(Note("complete")).OnKill(Note("kill"));
    std::vector<float> xs;
    for (int i = 0; i < 8; ++i) {
        Step();
        xs.push_back(x());
    }
    EXPECT_THAT(xs, ElementsAre(1, 2, 3, 4, 3, 2, 1, 0));
    EXPECT_THAT(said, ElementsAre("complete", "kill"));
    EXPECT_FALSE(tweens.IsActive(seq));
}

TEST_F(SequenceRefTest, ATweenReadsItsStartValueWhenTheSequenceReachesIt) {
    tweens.Sequence().AppendInterval(1.0f).Append(MoveX(10, 1));
    Step(0.25f, 3);
    transform.localPosition.x = 4.0f;
    Step();  // the interval ends here and the tween starts from 4
    EXPECT_EQ(x(), 4.0f);
    Step();
    EXPECT_FLOAT_EQ(x(), 5.5f);
}

TEST_F(SequenceRefTest, TimeLeftOverAtTheEndOfAStepGoesToTheNext) {
    tweens.Sequence().Append(MoveX(4, 1)).Append(MoveX(0, 1));
    Step(1.5f);
    EXPECT_FLOAT_EQ(x(), 2.0f);
}

TEST_F(SequenceRefTest, LoopingForEverRestartsFromTheFirstTweenAndRepeatsEachPassExactly) {
    // Move to A, then back to B, where B is not where it started: every pass starts again from
    // the first tween's start value.
    transform.localPosition.x = 1.0f;
    tween::SequenceRef seq = tweens.Sequence();
    seq.Append(MoveX(5, 1)).Append(MoveX(3, 1)).SetLoops(-1).OnComplete(Note("complete"));
    std::vector<std::vector<float>> passes(4);
    for (auto& pass : passes)
        for (int i = 0; i < 8; ++i) {
            Step();
            pass.push_back(x());
        }
    // The frame that ends a pass also starts the next, so it shows the first tween's start.
    EXPECT_THAT(passes[0], ElementsAre(2, 3, 4, 5, 4.5f, 4, 3.5f, 1));
    for (size_t p = 1; p < passes.size(); ++p)
        EXPECT_EQ(passes[p], passes[0]) << "pass " << p;
    EXPECT_TRUE(tweens.IsActive(seq));
    EXPECT_TRUE(said.empty());
}

TEST_F(SequenceRefTest, ALoopWithAZeroLengthFirstStepKeepsInStepWithTheClock) {
    // P in 0 s, P + 0.6 in 1 s, P in 1 s: a wall piece sliding back and forth.
    tweens.Sequence().Append(MoveX(2, 0)).Append(MoveX(2.5f, 1)).Append(MoveX(2, 1)).SetLoops(-1);
    Step();
    EXPECT_FLOAT_EQ(x(), 2.125f);
    // 100 passes of 2 s later, one frame into the next pass, it is where it was after one frame.
    Step(0.5f, 400);
    EXPECT_FLOAT_EQ(x(), 2.125f);
    // Frames that straddle a step's end or the seam between passes lose no time.
    Step(1.5f);
    EXPECT_FLOAT_EQ(x(), 2.125f);  // 0.75 s into the way back
    Step(1.0f);
    EXPECT_FLOAT_EQ(x(), 2.375f);  // 0.75 s into the next pass
}

TEST_F(SequenceRefTest, CallbacksAndIntervalsRunInTheirPlaceEveryPass) {
    int frame = 0;
    auto at = [&](const char* what) {
        return [&, what] { said.push_back(std::string(what) + "@" + std::to_string(frame)); };
    };
    tweens.Sequence()
        .AppendCallback(at("a"))
        .Append(MoveX(1, 0.5f).OnComplete(at("moved")))
        .AppendCallback(at("b"))
        .AppendInterval(0.5f)
        .AppendCallback(at("c"))
        .SetLoops(2)
        .OnComplete(at("complete"))
        .OnKill(at("kill"));
    for (frame = 1; frame <= 9; ++frame)
        Step();
    EXPECT_THAT(said, ElementsAre("a@1", "moved@2", "b@2", "c@4", "a@4", "moved@6", "b@6", "c@8",
                                  "complete@8", "kill@8"));
}

TEST_F(SequenceRefTest, ATweensOwnDelayAndLoopsPlayInsideItsStep) {
    tweens.Sequence().Append(MoveX(4, 1).SetDelay(0.5f).SetLoops(2)).Append(MoveX(-1, 0));
    Step(0.25f, 2);
    EXPECT_EQ(x(), 0.0f);
    Step(0.25f, 2);
    EXPECT_FLOAT_EQ(x(), 2.0f);
    Step(0.25f, 3);
    EXPECT_FLOAT_EQ(x(), 1.0f);  // second loop, from 0 again
    Step(0.25f, 3);
    EXPECT_EQ(x(), -1.0f);
}

TEST_F(SequenceRefTest, KillStopsWhereItIsAndRunsTheOnKills) {
    tween::SequenceRef seq = tweens.Sequence();
    seq.Append(MoveX(4, 1).OnKill(Note("step kill")))
        .Append(MoveX(0, 1))
        .SetLoops(-1)
        .OnComplete(Note("complete"))
        .OnKill(Note("kill"));
    Step(0.25f, 6);
    tweens.Kill(seq);
    EXPECT_FLOAT_EQ(x(), 2.0f);
    EXPECT_THAT(said, ElementsAre("step kill", "kill"));
    Step(0.25f, 4);
    EXPECT_FLOAT_EQ(x(), 2.0f);
    EXPECT_THAT(said, ElementsAre("step kill", "kill"));
}

TEST_F(SequenceRefTest, KillWithCompletePlaysOutTheRestOfThePassAtOnce) {
    tween::SequenceRef seq = tweens.Sequence();
    seq.Append(MoveX(4, 1).OnComplete(Note("moved")))
        .AppendCallback(Note("mid"))
        .AppendInterval(5)
        .Append(MoveX(9, 1))
        .SetLoops(-1)
        .OnComplete(Note("complete"))
        .OnKill(Note("kill"));
    Step();
    tweens.Kill(seq, true);
    EXPECT_EQ(x(), 9.0f);
    EXPECT_THAT(said, ElementsAre("moved", "mid", "complete", "kill"));
}

TEST_F(SequenceRefTest, ASequenceKilledAgainFromItsOwnCallbackWhileCompletingEndsOnce) {
    for (bool completeAgain : {false, true}) {
        said.clear();
        tween::SequenceRef seq = tweens.Sequence();
        seq.Append(MoveX(4, 1))
            .AppendCallback([&, completeAgain] { tweens.Kill(seq, completeAgain); })
            .Append(MoveX(9, 1))
            .OnComplete(Note("complete"))
            .OnKill(Note("kill"));
        Step();
        tweens.Kill(seq, true);
        EXPECT_EQ(tweens.activeCount(), 0);
        if (completeAgain) {
            EXPECT_EQ(x(), 9.0f);
            EXPECT_THAT(said, ElementsAre("complete", "kill"));
        } else {
            EXPECT_EQ(x(), 4.0f);  // the inner kill stopped it where the pass had got to
            EXPECT_THAT(said, ElementsAre("kill"));
        }
    }
}

TEST_F(SequenceRefTest, ACallbackMayKillItsOwnSequence) {
    tween::SequenceRef seq = tweens.Sequence();
    seq.Append(MoveX(4, 0.25f))
        .AppendCallback([&] { tweens.Kill(seq); })
        .Append(MoveX(-5, 0))
        .AppendCallback(Note("after"))
        .OnKill(Note("kill"));
    Step(0.25f, 3);
    EXPECT_EQ(x(), 4.0f);
    EXPECT_THAT(said, ElementsAre("kill"));
}

TEST_F(SequenceRefTest, ACallbackMayAppendToItsOwnSequence) {
    tween::SequenceRef seq = tweens.Sequence();
    seq.AppendCallback([&] {
        for (int i = 0; i < 20; ++i)  // enough to move the steps to new storage
            seq.AppendInterval(0.0f);
        seq.Append(MoveX(7, 0.25f));
    });
    Step(0.25f, 2);
    EXPECT_EQ(x(), 7.0f);
    EXPECT_FALSE(tweens.IsActive(seq));
}

TEST_F(SequenceRefTest, AnUnscaledSequenceMovesWhileGameTimeStandsStill) {
    tweens.Sequence().Append(MoveX(4, 1)).SetUnscaled();
    tweens.Sequence().Append(tween::LocalMoveX(engine.scene.Create("B").transform(), 4, 1));
    tweens.Advance(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(x(), 2.0f);
    EXPECT_EQ(engine.scene.Find("B")->transform().localPosition.x, 0.0f);
}

TEST_F(SequenceRefTest, EmptyAndZeroLengthSequencesEndOrWaitForTheNextFrame) {
    tween::SequenceRef empty = tweens.Sequence();
    empty.OnComplete(Note("empty"));
    int calls = 0;
    tween::SequenceRef instant = tweens.Sequence();
    instant.Append(MoveX(3, 0)).AppendCallback([&] { ++calls; }).SetLoops(-1);
    Step(0.25f, 3);
    EXPECT_THAT(said, ElementsAre("empty"));
    EXPECT_EQ(calls, 3);  // one pass a frame, not an endless loop inside one
    EXPECT_TRUE(tweens.IsActive(instant));
    EXPECT_EQ(x(), 3.0f);
}

TEST_F(SequenceRefTest, ATweenThatLoopsForEverPlaysOnceInASequenceAndIsLogged) {
    std::vector<std::string> log;
    logging::SetCapture([&](logging::Level, std::string_view line) { log.emplace_back(line); });
    tween::SequenceRef seq = tweens.Sequence();
    seq.Append(MoveX(4, 1).SetLoops(-1)).Append(MoveX(0, 1)).SetLoops(-3);
    logging::SetCapture(nullptr);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_THAT(log[0], HasSubstr("loops for ever"));
    EXPECT_THAT(log[1], HasSubstr("SetLoops(-3)"));
    Step(0.25f, 6);
    EXPECT_FLOAT_EQ(x(), 2.0f);  // into the second tween
    Step(0.25f, 2);
    EXPECT_FALSE(tweens.IsActive(seq));
}

}  // namespace
