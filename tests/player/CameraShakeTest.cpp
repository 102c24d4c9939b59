// CameraShakeTest: the shake's sideways jumps, what it keeps, how long it lasts and where it ends.
#include "player/CameraShake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "player/ClassState.h"

namespace {

constexpr double kFrame = 1.0 / 16.0;
constexpr glm::vec3 kRest{5.0f, 2.0f, -10.0f};

class CameraShakeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGameClassState();
        // Under a moved parent, so local and world positions differ.
        scene::SceneObject& rig = engine.scene.Create("CameraRig");
        rig.transform().localPosition = {100.0f, 50.0f, 0.0f};
        scene::SceneObject& camera = engine.scene.Create("Main Camera", &rig);
        camera.transform().localPosition = kRest;
        cam = &camera.AddBehaviour<CameraShake>();
        engine.Frame(kFrame);
    }
    void TearDown() override { ResetGameClassState(); }
    glm::vec3 at() const { return cam->transform().localPosition; }

    platform::Engine engine{3};
    CameraShake* cam = nullptr;
};

TEST_F(CameraShakeTest, XJumpsWithinThreeTimesTheMagnitudeAndReplacesTheRestX) {
    for (float magnitude : {0.1f, 0.5f}) {
        SCOPED_TRACE(::testing::Message() << "magnitude " << magnitude);
        cam->shake = true;
        cam->StartRoutine(cam->Shake(30.0f, magnitude));
        EXPECT_FALSE(cam->shake) << "the request is cleared on the first step";
        float lo = at().x, hi = at().x;
        int changes = 0;
        float last = at().x;
        for (int i = 0; i < 400; ++i) {
            engine.Frame(kFrame);
            const glm::vec3 p = at();
            ASSERT_LE(std::abs(p.x), 3.0f * magnitude);
            ASSERT_EQ(p.y, kRest.y);
            ASSERT_EQ(p.z, kRest.z);
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
            changes += p.x != last;
            last = p.x;
        }
        // The whole range is used, on both sides of the centre.
        EXPECT_LT(lo, -2.7f * magnitude);
        EXPECT_GT(hi, 2.7f * magnitude);
        EXPECT_GT(changes, 390) << "a new x every frame";
        cam->StopAllRoutines();
        cam->transform().localPosition = kRest;
    }
}

TEST_F(CameraShakeTest, EndsOnTheFirstFrameItsDurationHasPassedBackAtRest) {
    // At 1/16 s a frame, an offset is set at 0, 1/16, 2/16 ... s elapsed while below the
    // duration; 0.25 s is reached exactly and counts as over.
    struct Case {
        float duration;
        int shakenFrames;  // frames after the start that still show an offset
    };
    for (const Case c : {Case{0.3f, 4}, Case{0.25f, 3}}) {
        SCOPED_TRACE(::testing::Message() << "duration " << c.duration);
        cam->StartRoutine(cam->Shake(c.duration, 0.1f));
        EXPECT_NE(at(), kRest);
        for (int frame = 1; frame <= c.shakenFrames; ++frame) {
            engine.Frame(kFrame);
            EXPECT_NE(at().x, kRest.x) << "frame " << frame;
        }
        engine.Frame(kFrame);
        EXPECT_EQ(at(), kRest);
        EXPECT_EQ(engine.routines.runningCount(), 0);
    }
}

TEST_F(CameraShakeTest, StandsStillWhileTheTimeScaleIsZero) {
    cam->StartRoutine(cam->Shake(0.3f, 0.1f));
    engine.clock.timeScale = 0.0f;
    for (int i = 0; i < 20; ++i)
        engine.Frame(kFrame);
    EXPECT_NE(at(), kRest) << "no game time has passed";
    engine.clock.timeScale = 1.0f;
    for (int i = 0; i < 4; ++i)
        engine.Frame(kFrame);
    EXPECT_NE(at(), kRest);
    engine.Frame(kFrame);
    EXPECT_EQ(at(), kRest);
}

}  // namespace
