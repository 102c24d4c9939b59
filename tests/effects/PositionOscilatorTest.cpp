// PositionOscilatorTest: three sine wobbles at their own speeds, and a long run that stays on the
// sine however far the phase has gone.
#include "effects/PositionOscilator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct WobbleRig {
    platform::Engine engine{1};
    scene::SceneObject* object;
    PositionOscilator* wobble;

    WobbleRig(glm::vec3 speed, glm::vec3 amp) {
        scene::SceneObject& parent = engine.scene.Create("Holder");
        parent.transform().localPosition = {0.0f, 100.0f, 0.0f};
        object = &engine.scene.Create("Wobble", &parent);
        object->transform().localPosition = {3.0f, 4.0f, 5.0f};
        wobble = &object->AddBehaviour<PositionOscilator>();
        wobble->speed = speed;
        wobble->amp = amp;
    }
};

TEST(PositionOscilatorTest, EachAxisFollowsItsOwnSineAroundTheLocalStart) {
    const glm::vec3 speed{1.0f, 2.0f, -0.5f}, amp{1.0f, 0.5f, 2.0f};
    WobbleRig rig(speed, amp);
    const glm::vec3 start{3.0f, 4.0f, 5.0f};
    const int times[] = {1, 30, 60, 94, 157, 240};  // frames
    int done = 0;
    for (int frames : times) {
        for (; done < frames; ++done)
            rig.engine.Frame(kFrame);
        const double t = frames * kFrame;
        const glm::vec3 at = rig.object->transform().localPosition;
        for (int k = 0; k < 3; ++k) {
            const double expected = start[k] + std::sin(speed[k] * t) * amp[k];
            EXPECT_NEAR(at[k], expected, 1e-4) << "axis " << k << " at frame " << frames;
            EXPECT_NEAR(rig.wobble->offset()[k], expected - start[k], 1e-4);
        }
    }
}

TEST(PositionOscilatorTest, FarOnThePhaseStaysBoundedAndTheMotionStaysSmooth) {
    // 100 rad/s passes 360 radians after 3.6 s; a bound that is not a whole number of turns
    // would make the object jump there.
    const glm::vec3 speed{100.0f, -100.0f, 37.0f};
    WobbleRig rig(speed, glm::vec3(1.0f));
    double worst = 0.0;
    glm::vec3 before = rig.object->transform().localPosition;
    for (int frame = 1; frame <= 60 * 8; ++frame) {
        rig.engine.Frame(kFrame);
        const double t = frame * kFrame;
        const glm::vec3 at = rig.object->transform().localPosition;
        for (int k = 0; k < 3; ++k) {
            worst =
                std::max(worst, std::abs(at[k] - (glm::vec3(3, 4, 5)[k] + std::sin(speed[k] * t))));
            // One frame at 100 rad/s moves at most 100/60 of the amplitude's slope.
            ASSERT_LE(std::abs(at[k] - before[k]), std::abs(speed[k]) * kFrame + 1e-3)
                << "axis " << k << " jumped at frame " << frame;
            ASSERT_LE(std::abs(rig.wobble->phase()[k]), 2.0f * 3.14159275f);
        }
        before = at;
    }
    EXPECT_LT(worst, 2e-3);
}

TEST(PositionOscilatorTest, ANegativeSpeedRunsTheSineBackwards) {
    WobbleRig rig({-1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    for (int i = 0; i < 30; ++i)
        rig.engine.Frame(kFrame);
    EXPECT_NEAR(rig.object->transform().localPosition.x, 3.0f - std::sin(0.5f), 1e-4f);
    EXPECT_LT(rig.wobble->phase().x, 0.0f);
    // No speed, no motion, whatever the amplitude.
    EXPECT_FLOAT_EQ(rig.object->transform().localPosition.y, 4.0f);
}

}  // namespace
