// ManagerTest: order of play, handles and slot reuse, callbacks that kill and play, owners,
// time scale through the engine's frame, and targets that the scene destroys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TweenFixture.h"
#include "platform/log/Log.h"
#include "platform/ui/Group.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using tween::Ease;

class ManagerTest : public TweenFixture {
  protected:
    tween::Tween MoveX(scene::Transform& t, float x, float seconds) {
        return tween::LocalMoveX(t, x, seconds).SetEase(Ease::Linear);
    }
    float x() const { return transform.localPosition.x; }
};

TEST_F(ManagerTest, TweensOnOnePropertyAllApplyInTheOrderTheyWerePlayed) {
    tweens.Play(MoveX(transform, 8, 1));
    const tween::Handle second = tweens.Play(MoveX(transform, -8, 1));
    Step();
    // The first wrote 2; the second then read 2 as its start and wrote 2 - 10 * 0.25.
    EXPECT_FLOAT_EQ(x(), -0.5f);
    tweens.Kill(second);
    Step();
    EXPECT_FLOAT_EQ(x(), 4.0f);  // the first went on all along
}

TEST_F(ManagerTest, PlayOrderHoldsWhenANewTweenReusesAnOlderSlot) {
    scene::Transform& other = engine.scene.Create("Other").transform();
    const tween::Handle quick = tweens.Play(MoveX(other, 1, 0.25f));
    tweens.Play(MoveX(transform, 100, 10));
    Step();  // quick ends; its slot is free again
    const tween::Handle late = tweens.Play(MoveX(transform, -100, 10));
    ASSERT_EQ(late.index, quick.index);
    Step();
    // The older tween writes 5 first; the later one starts from 5 and writes last.
    EXPECT_FLOAT_EQ(x(), 5.0f - 105.0f * 0.025f);
}

TEST_F(ManagerTest, ARecycledHandleIsNotTakenForTheOldOne) {
    const tween::Handle old = tweens.Play(MoveX(transform, 1, 0.25f));
    Step();
    const tween::Handle next = tweens.Play(MoveX(transform, 9, 1).OnKill(Note("next killed")));
    ASSERT_EQ(next.index, old.index);
    EXPECT_NE(next, old);
    EXPECT_FALSE(tweens.IsActive(old));
    EXPECT_TRUE(tweens.IsActive(next));
    tweens.Kill(old);
    tweens.Kill(old, true);
    EXPECT_TRUE(tweens.IsActive(next));
    EXPECT_TRUE(said.empty());
}

TEST_F(ManagerTest, AStaleSequenceRefLeavesTheSequenceInItsSlotAlone) {
    tween::SequenceRef old = tweens.Sequence();
    old.Append(MoveX(transform, 1, 0.25f)).SetRecyclable();
    Step();
    Step();  // ended in the first frame, its slot tidied at the end of it
    tween::SequenceRef next = tweens.Sequence();
    next.Append(MoveX(transform, 9, 1)).OnKill(Note("next killed"));
    ASSERT_EQ(next.handle().index, old.handle().index);
    old.Append(MoveX(transform, -50, 0)).SetLoops(-1).OnKill(Note("old"));
    tweens.Kill(old);
    Step(0.25f, 4);
    EXPECT_EQ(x(), 9.0f);
    EXPECT_THAT(said, ElementsAre("next killed"));  // ended after one pass, not looping
    EXPECT_FALSE(tweens.IsActive(next));
}

TEST_F(ManagerTest, AHandleThatNamesNothingIsNeverActive) {
    EXPECT_FALSE(tweens.IsActive(tween::Handle{}));
    EXPECT_FALSE(tweens.IsActive(tween::Handle{12345, 1}));
    tweens.Kill(tween::Handle{12345, 1});
    tween::SequenceRef none;
    none.Append(MoveX(transform, 3, 0)).SetLoops(2);
    EXPECT_EQ(x(), 0.0f);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(ManagerTest, ACallbackMayKillATweenLaterInTheFrame) {
    scene::Transform& other = engine.scene.Create("Other").transform();
    tween::Handle victim;
    tweens.Play(MoveX(other, 1, 0.25f).OnComplete([&] { tweens.Kill(victim); }));
    victim = tweens.Play(MoveX(transform, 8, 1).OnKill(Note("victim killed")));
    Step();
    EXPECT_EQ(x(), 0.0f);  // killed before its turn in this frame
    EXPECT_THAT(said, ElementsAre("victim killed"));
    EXPECT_FALSE(tweens.IsActive(victim));
}

TEST_F(ManagerTest, ACallbackMayKillItselfAndSeesItsHandleEnded) {
    tween::Handle self;
    bool activeInside = true;
    self = tweens.Play(MoveX(transform, 1, 0.25f)
                           .OnComplete([&] {
                               activeInside = tweens.IsActive(self);
                               tweens.Kill(self);
                           })
                           .OnKill(Note("kill")));
    Step();
    EXPECT_FALSE(activeInside);
    EXPECT_THAT(said, ElementsAre("kill"));
}

TEST_F(ManagerTest, TweensPlayedFromCallbacksStartInTheNextFrame) {
    std::vector<scene::Transform*> pieces;
    for (int i = 0; i < 300; ++i)  // more than one block of slots
        pieces.push_back(&engine.scene.Create("P" + std::to_string(i)).transform());
    tweens.Play(MoveX(transform, 1, 0.25f).OnComplete([&] {
        for (scene::Transform* p : pieces)
            tweens.Play(MoveX(*p, 4, 1));
        tweens.Play(MoveX(transform, 7, 0));  // duration 0 lands at once, even here
    }));
    Step();
    EXPECT_EQ(x(), 7.0f);
    EXPECT_EQ(pieces.back()->localPosition.x, 0.0f);
    EXPECT_EQ(tweens.activeCount(), 300);
    Step();
    EXPECT_EQ(pieces.front()->localPosition.x, 1.0f);
    EXPECT_EQ(pieces.back()->localPosition.x, 1.0f);
}

TEST_F(ManagerTest, AdvanceFromACallbackIsRefusedAndLogged) {
    std::vector<std::string> log;
    logging::SetCapture([&](logging::Level, std::string_view line) { log.emplace_back(line); });
    tweens.Play(MoveX(transform, 1, 0.25f).OnComplete([&] { tweens.Advance(1, 1); }));
    scene::Transform& other = engine.scene.Create("Other").transform();
    tweens.Play(MoveX(other, 8, 1));
    Step();
    logging::SetCapture(nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], HasSubstr("Advance"));
    EXPECT_FLOAT_EQ(other.localPosition.x, 2.0f);  // moved once, by this frame only
}

TEST_F(ManagerTest, KillAllEndsOnlyThatOwnersTweensAndSequences) {
    auto& mine = object.AddBehaviour<ui::Group>();
    auto& theirs = engine.scene.Create("Theirs").AddBehaviour<ui::Group>();
    scene::Transform& other = engine.scene.Create("Other").transform();
    tweens.Play(MoveX(transform, 8, 1).SetOwner(mine).OnKill(Note("tween")));
    tweens.Sequence().Append(MoveX(other, 8, 1)).SetOwner(mine).OnKill(Note("sequence"));
    const tween::Handle kept = tweens.Play(tween::Fade(theirs, 0, 1).SetOwner(theirs));
    Step();
    EXPECT_EQ(tweens.KillAll(mine, true), 2);
    EXPECT_THAT(said, ElementsAre("tween", "sequence"));
    EXPECT_EQ(x(), 8.0f);
    EXPECT_EQ(other.localPosition.x, 8.0f);
    EXPECT_TRUE(tweens.IsActive(kept));
    EXPECT_EQ(tweens.KillAll(mine), 0);
}

TEST_F(ManagerTest, TimeScaleZeroHoldsGameTimeTweensWhileUnscaledOnesMove) {
    scene::Transform& menu = engine.scene.Create("Menu").transform();
    tweens.Play(MoveX(transform, 8, 0.5f));
    tweens.Play(MoveX(transform, 8, 0.5f).SetDelay(0.1f));
    tweens.Play(MoveX(menu, 8, 0.5f).SetUnscaled());
    engine.clock.timeScale = 0.0f;
    for (int i = 0; i < 15; ++i)
        engine.Frame(1.0 / 60.0);
    EXPECT_EQ(x(), 0.0f);
    EXPECT_NEAR(menu.localPosition.x, 4.0f, 1e-4f);
    engine.clock.timeScale = 1.0f;
    engine.Frame(1.0 / 60.0);
    EXPECT_NEAR(x(), 8.0f / 30.0f, 1e-4f);
}

// The scene raises onObjectDestroyed in the frame's destroy phase; the engine hands it to
// KillTargetsOf.
TEST_F(ManagerTest, ADestroyedTargetEndsItsTweensAndSequencesSilently) {
    scene::SceneObject& child = engine.scene.Create("Child", &object);
    auto& group = child.AddBehaviour<ui::Group>();
    scene::Transform& survivor = engine.scene.Create("Survivor").transform();
    const tween::Handle move = tweens.Play(
        MoveX(transform, 8, 1).OnComplete(Note("move complete")).OnKill(Note("move kill")));
    const tween::Handle fade = tweens.Play(tween::Fade(group, 0, 1).OnKill(Note("fade kill")));
    tween::SequenceRef mixed = tweens.Sequence();
    mixed.Append(MoveX(survivor, 5, 1).OnKill(Note("step kill")))
        .Append(MoveX(transform, 0, 1))
        .SetLoops(-1)
        .OnKill(Note("sequence kill"));
    const tween::Handle lives = tweens.Play(MoveX(survivor, 9, 10).OnKill(Note("survivor kill")));
    engine.Frame(1.0 / 60.0);
    engine.scene.Destroy(object);
    engine.Frame(1.0 / 60.0);  // phase 6 still moves them; phase 7 destroys the objects
    EXPECT_FALSE(tweens.IsActive(move));
    EXPECT_FALSE(tweens.IsActive(fade));
    EXPECT_FALSE(tweens.IsActive(mixed));
    EXPECT_TRUE(tweens.IsActive(lives));
    for (int i = 0; i < 120; ++i)  // under ASan: nothing reaches the freed objects
        engine.Frame(1.0 / 60.0);
    EXPECT_TRUE(said.empty());
    tweens.Kill(lives);
    EXPECT_THAT(said, ElementsAre("survivor kill"));
}

// What the engine's destroyed-behaviour hook should do: a group destroyed on its own takes its
// tweens with it, and a destroyed owner's tweens end without calling back into it.
TEST_F(ManagerTest, ADestroyedBehaviourEndsTheTweensThatMoveItOrItOwns) {
    engine.scene.onBehaviourDestroyed.push_back(
        [this](scene::Behaviour& b) { tweens.KillTargetsOf(b); });
    auto& group = object.AddBehaviour<ui::Group>();
    auto& owner = engine.scene.Create("Owner").AddBehaviour<ui::Group>();
    const tween::Handle fade = tweens.Play(tween::Fade(group, 0, 1).OnKill(Note("fade kill")));
    tween::SequenceRef owned = tweens.Sequence();
    owned.Append(MoveX(transform, 3, 1)).SetOwner(owner).OnKill(Note("owned kill"));
    const tween::Handle move = tweens.Play(MoveX(transform, 8, 1));
    engine.scene.Destroy(group);
    engine.scene.Destroy(owner);
    engine.Frame(1.0 / 60.0);
    EXPECT_FALSE(tweens.IsActive(fade));
    EXPECT_FALSE(tweens.IsActive(owned));
    EXPECT_TRUE(tweens.IsActive(move));  // the object itself lives on
    engine.Frame(1.0 / 60.0);
    EXPECT_TRUE(said.empty());
}

}  // namespace
