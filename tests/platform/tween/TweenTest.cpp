// TweenTest: one tween played on its own: start value, duration, ease, delay, loops, kills, input.
#include <functional>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TweenFixture.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Group.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using tween::Ease;

class TweenTest : public TweenFixture {
  protected:
    // The capture lambda holds this, and SetCapture is a free function whose setting outlives the
    // test. It is cleared here, before the log member is destroyed, so that a later log line
    // cannot reach a dead fixture.
    ~TweenTest() override { logging::SetCapture(nullptr); }
    // Call this before building the tween under test: some bad input is logged by the builder
    // functions, before Play is reached.
    void CaptureLog() {
        logging::SetCapture(
            [this](logging::Level, std::string_view line) { log.emplace_back(line); });
    }
    std::vector<std::string> log;
};

TEST_F(TweenTest, ZeroDurationLandsInsidePlayAndCompletes) {
    // No frame is advanced before the checks below: landing, both callbacks and the release of the
    // tween all happen before Play returns the handle.
    const tween::Handle h = tweens.Play(tween::LocalMove(transform, {1, 2, 3}, 0.0f)
                                            .OnComplete(Note("complete"))
                                            .OnKill(Note("kill")));
    EXPECT_EQ(transform.localPosition, glm::vec3(1, 2, 3));
    EXPECT_THAT(said, ElementsAre("complete", "kill"));
    EXPECT_FALSE(tweens.IsActive(h));
    EXPECT_EQ(tweens.activeCount(), 0);
    Step();
    EXPECT_THAT(said, ElementsAre("complete", "kill"));
}

TEST_F(TweenTest, ZeroDurationWithADelayLandsWhenTheDelayIsOver) {
    const tween::Handle h =
        tweens.Play(tween::LocalMoveX(transform, 5.0f, 0.0f).SetDelay(0.5f).OnComplete(Note("c")));
    EXPECT_EQ(transform.localPosition.x, 0.0f);
    Step();
    EXPECT_EQ(transform.localPosition.x, 0.0f);
    EXPECT_TRUE(tweens.IsActive(h));
    // The second quarter second uses up the 0.5 s delay exactly, and a zero-length tween needs no
    // time beyond that, so it lands and completes in this same frame.
    Step();
    EXPECT_EQ(transform.localPosition.x, 5.0f);
    EXPECT_THAT(said, ElementsAre("c"));
    EXPECT_FALSE(tweens.IsActive(h));
}

TEST_F(TweenTest, MovesWithTheDefaultOutQuadAndCompletesOnce) {
    // SetEase is left out on purpose of the check: the values below hold only for the default
    // ease.
    tweens.Play(
        tween::LocalMoveX(transform, 8.0f, 1.0f).OnComplete(Note("complete")).OnKill(Note("kill")));
    Step();
    EXPECT_FLOAT_EQ(transform.localPosition.x, 3.5f);  // 8 * (1 - 0.75^2)
    Step();
    // 8 * (1 - 0.5^2) = 6.
    EXPECT_FLOAT_EQ(transform.localPosition.x, 6.0f);
    Step(0.25f, 2);
    EXPECT_EQ(transform.localPosition.x, 8.0f);
    EXPECT_THAT(said, ElementsAre("complete", "kill"));
    Step(0.25f, 4);
    EXPECT_THAT(said, ElementsAre("complete", "kill"));
}

TEST_F(TweenTest, EveryKindReachesTheMidpointAtHalfTime) {
    auto& group = object.AddBehaviour<ui::Group>();
    auto& graphic = object.AddBehaviour<ui::Graphic>();
    auto& camera = object.AddBehaviour<render::Camera>();
    auto material = std::make_shared<render::Material>();
    // The starting values must be in place before the first frame, because a tween reads its start
    // from the property and not from an argument.
    group.alpha = 0.0f;
    graphic.color = glm::vec4(0);
    material->color = glm::vec4(1);
    camera.fieldOfView = 60.0f;
    transform.localScale = glm::vec3(2);
    // Elements of an initializer list are const, so each tween is copied into t before its ease is
    // set.
    for (tween::Tween t :
         {tween::Fade(group, 1.0f, 1.0f), tween::Color(graphic, {1, 0.5f, 0, 1}, 1.0f),
          tween::Color(material, {0, 0, 0, 0}, 1.0f), tween::LocalMove(transform, {4, 8, 0}, 1.0f),
          tween::LocalScale(transform, {1, 3, 2}, 1.0f), tween::FieldOfView(camera, 90.0f, 1.0f)})
        tweens.Play(t.SetEase(Ease::Linear));
    Step(0.5f);
    EXPECT_FLOAT_EQ(group.alpha, 0.5f);
    EXPECT_EQ(graphic.color, glm::vec4(0.5f, 0.25f, 0, 0.5f));
    EXPECT_EQ(material->color, glm::vec4(0.5f));
    EXPECT_EQ(transform.localPosition, glm::vec3(2, 4, 0));
    // From a scale of 2, x falls halfway to 1, y rises halfway to 3, and z already stands at its
    // target.
    EXPECT_EQ(transform.localScale, glm::vec3(1.5f, 2.5f, 2));
    EXPECT_FLOAT_EQ(camera.fieldOfView, 75.0f);
}

TEST_F(TweenTest, RotationTurnsTheShortWayFrom350To10) {
    transform.SetLocalEulerAngles({0, 0, 350});
    tweens.Play(tween::LocalRotateEuler(transform, {0, 0, 10}, 1.0f).SetEase(Ease::Linear));
    Step();
    // A quarter of the 20-degree turn is 5, so 350 becomes 355. The tolerance allows for the trip
    // from Euler angles to a quaternion and back.
    EXPECT_NEAR(transform.localEulerAngles().z, 355.0f, 1e-3f);
    Step();
    // Halfway is 0 degrees (read back as 0 or a hair below 360), never 180.
    const float z = transform.localEulerAngles().z;
    EXPECT_TRUE(z < 1e-3f || z > 360.0f - 1e-3f) << z;
    Step(0.25f, 2);
    EXPECT_NEAR(transform.localEulerAngles().z, 10.0f, 1e-3f);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEndsNotAtPlay) {
    const tween::Handle h =
        tweens.Play(tween::LocalMoveX(transform, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f));
    Step();
    EXPECT_EQ(transform.localPosition.x, 0.0f);  // the delay writes nothing
    // Moves the object during the delay. Had the start been captured at Play, the tween would set
    // off from 0 and the later values would differ.
    transform.localPosition.x = 4.0f;
    // This frame ends the delay with no time to spare, so the tween reads 4 as its start and stays
    // there.
    Step();
    EXPECT_EQ(transform.localPosition.x, 4.0f);
    Step();
    EXPECT_FLOAT_EQ(transform.localPosition.x, 5.5f);  // 4 + 6 * 0.25
    EXPECT_TRUE(tweens.IsActive(h));
}

TEST_F(TweenTest, TimeLeftOverFromTheDelayMovesTheTweenInTheSameFrame) {
    tweens.Play(tween::LocalMoveX(transform, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.125f));
    Step();
    // The frame is 0.25 s and the delay takes 0.125 s of it, leaving 0.125 s of movement: 10 *
    // 0.125 = 1.25.
    EXPECT_FLOAT_EQ(transform.localPosition.x, 1.25f);
}

TEST_F(TweenTest, LoopsRestartFromTheStartValue) {
    const tween::Handle h = tweens.Play(tween::LocalMoveX(transform, 8.0f, 1.0f)
                                            .SetEase(Ease::Linear)
                                            .SetLoops(3)
                                            .OnComplete(Note("complete")));
    Step(0.25f, 5);
    EXPECT_FLOAT_EQ(transform.localPosition.x, 2.0f);  // second loop, from 0 again
    // One long frame across the rest of loop 2 and into loop 3.
    Step(1.0f);
    // 2.25 s in all is 0.25 s into the third loop, so x matches the previous check although a loop
    // boundary was crossed. OnComplete stays silent at such boundaries and waits for the last loop
    // to end.
    EXPECT_FLOAT_EQ(transform.localPosition.x, 2.0f);
    EXPECT_TRUE(tweens.IsActive(h));
    EXPECT_TRUE(said.empty());
    Step(0.75f);
    EXPECT_EQ(transform.localPosition.x, 8.0f);
    EXPECT_THAT(said, ElementsAre("complete"));
    EXPECT_FALSE(tweens.IsActive(h));
}

TEST_F(TweenTest, LoopsForEverNeverComplete) {
    const tween::Handle h = tweens.Play(tween::LocalMoveX(transform, 8.0f, 1.0f)
                                            .SetEase(Ease::Linear)
                                            .SetLoops(-1)
                                            .OnComplete(Note("complete")));
    // 41 quarter seconds are 10.25 s: ten whole loops and a quarter of the next, hence 8 * 0.25 =
    // 2.
    Step(0.25f, 41);
    EXPECT_FLOAT_EQ(transform.localPosition.x, 2.0f);
    EXPECT_TRUE(tweens.IsActive(h));
    EXPECT_TRUE(said.empty());
}

TEST_F(TweenTest, KillLeavesThePropertyWhereItIsAndRunsOnKillOnly) {
    const tween::Handle h = tweens.Play(tween::LocalMoveX(transform, 8.0f, 1.0f)
                                            .SetEase(Ease::Linear)
                                            .OnComplete(Note("complete"))
                                            .OnKill(Note("kill")));
    Step();
    tweens.Kill(h);
    EXPECT_EQ(transform.localPosition.x, 2.0f);
    EXPECT_THAT(said, ElementsAre("kill"));
    EXPECT_FALSE(tweens.IsActive(h));
    // A handle whose tween has ended may be killed again. Even with complete set, this neither
    // moves the property nor repeats a callback.
    tweens.Kill(h);
    tweens.Kill(h, true);
    Step(0.25f, 8);
    EXPECT_EQ(transform.localPosition.x, 2.0f);
    EXPECT_THAT(said, ElementsAre("kill"));
}

TEST_F(TweenTest, KillWithCompleteLandsFirst) {
    const tween::Handle h = tweens.Play(
        tween::LocalMoveX(transform, 8.0f, 1.0f).OnComplete(Note("complete")).OnKill(Note("kill")));
    Step();
    // The tween is at 3.5 here. Completing writes the end value first, then runs OnComplete, then
    // OnKill.
    tweens.Kill(h, true);
    EXPECT_EQ(transform.localPosition.x, 8.0f);
    EXPECT_THAT(said, ElementsAre("complete", "kill"));
}

TEST_F(TweenTest, KillWithCompleteLandsATweenThatHasNotStarted) {
    const tween::Handle h = tweens.Play(tween::LocalMoveX(transform, 8.0f, 1.0f).SetDelay(2.0f));
    Step();
    // Only 0.25 s of the 2 s delay has passed, so the tween has written nothing yet; completing it
    // still puts the end value in place.
    tweens.Kill(h, true);
    EXPECT_EQ(transform.localPosition.x, 8.0f);
}

TEST_F(TweenTest, UnscaledTweensMoveWhileGameTimeStandsStill) {
    // A second object is needed because both tweens drive x and would otherwise overwrite each
    // other.
    scene::Transform& other = engine.scene.Create("Other").transform();
    tweens.Play(tween::LocalMoveX(transform, 8.0f, 1.0f).SetEase(Ease::Linear));
    tweens.Play(tween::LocalMoveX(other, 8.0f, 1.0f).SetEase(Ease::Linear).SetUnscaled());
    // Advance takes game time first and unscaled time second. Two such frames give the unscaled
    // tween 0.5 s, so 8 * 0.5 = 4, and the other none.
    tweens.Advance(0.0f, 0.25f);
    tweens.Advance(0.0f, 0.25f);
    EXPECT_EQ(transform.localPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(other.localPosition.x, 4.0f);
}

TEST_F(TweenTest, BadInputIsLoggedNamingTheCallAndReplaced) {
    CaptureLog();
    tweens.Play(tween::LocalMove(transform, {1, 1, 1}, -2.0f));
    // ASSERT rather than EXPECT, so that the test stops before indexing a log line that is not
    // there.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], HasSubstr("LocalMove: duration -2"));
    EXPECT_EQ(transform.localPosition, glm::vec3(1));  // taken as 0: lands at once

    tweens.Play(tween::LocalMoveX(transform, 9.0f, 1.0f).SetEase(Ease::Linear).SetLoops(0));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_THAT(log[1], HasSubstr("SetLoops(0)"));
    // 1.5 s is longer than the single 1 s loop. A tween that kept looping from its start of 1
    // would show 5 here instead of 9.
    Step(0.5f, 3);
    EXPECT_EQ(transform.localPosition.x, 9.0f);  // played once, then stopped

    // Kept apart from Play to show that SetDelay itself logs the bad value. The delay is then
    // taken as 0, so the zero-length move lands inside Play.
    tween::Tween delayed = tween::LocalMoveX(transform, 3.0f, 0.0f).SetDelay(-1.0f);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_THAT(log[2], HasSubstr("SetDelay: delay -1"));
    tweens.Play(delayed);
    EXPECT_EQ(transform.localPosition.x, 3.0f);
}

TEST_F(TweenTest, ANullMaterialIsLoggedAndTheTweenStillRunsItsCourse) {
    CaptureLog();
    const tween::Handle h =
        tweens.Play(tween::Color(render::MaterialRef(), {1, 0, 0, 1}, 0.5f).OnComplete(Note("c")));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], HasSubstr("null material"));
    // With nothing to write to, the tween still lasts its 0.5 s and then completes, so code
    // waiting on OnComplete is not left hanging.
    Step(0.25f, 2);
    EXPECT_THAT(said, ElementsAre("c"));
    EXPECT_FALSE(tweens.IsActive(h));
}

TEST_F(TweenTest, ATweenKeepsItsMaterialAliveUntilItEnds) {
    auto material = std::make_shared<render::Material>();
    // A weak pointer watches the material without owning it, so it does not affect the lifetime
    // being tested.
    std::weak_ptr<render::Material> watch = material;
    const tween::Handle h = tweens.Play(tween::Color(material, {0, 0, 0, 1}, 1.0f));
    // Drops the test's own reference; from here the material lives on through the tween.
    material.reset();
    Step();
    EXPECT_FALSE(watch.expired());
    tweens.Kill(h);
    // The release is checked after a further frame, so the test does not demand that Kill itself
    // lets go of the material.
    Step();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
