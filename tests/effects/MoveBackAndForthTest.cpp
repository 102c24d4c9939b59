// MoveBackAndForthTest: the cosine swing, the first speed that may run backwards, the repeating
// change of speed and a parented object's centre.
#include "effects/MoveBackAndForth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/Engine.h"
#include "platform/clock/Random.h"
#include "platform/scene/SceneObject.h"

namespace {

// The tests step an engine in frames of 1/60 s and read back the swing's speed, phase and place.
// Where exact speeds are expected, they come from a second random source with the same seed, so
// its draws must match the behaviour's in order and range. Settings are changed after the
// behaviour is added but before the first frame, since the first speed is drawn from them by the
// end of that frame.
constexpr double kFrame = 1.0 / 60.0;

struct SwingRig {
    platform::Engine engine;
    scene::SceneObject* object;
    MoveBackAndForth* swing;

    explicit SwingRig(uint64_t seed) : engine(seed) {
        object = &engine.scene.Create("Swing");
        object->transform().localPosition = {1.0f, 2.0f, 3.0f};
        swing = &object->AddBehaviour<MoveBackAndForth>();
        swing->direction = {0.0f, 2.0f, 0.5f};
        swing->speed = 0.5f;
        swing->randomSpeed = 1.0f;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kFrame);
    }
};

TEST(MoveBackAndForthTest, SwingsOnACosineOfThePhaseAroundWhereItStood) {
    SwingRig rig(5);
    clocks::Random twin(5);
    // The first speed is a product and the later ones a sum: with speed 0.5 and randomSpeed 1, the
    // first lies within -0.5 to 0.5 and the second within 0.5 to 1.5.
    const float first = twin.Range(-1.0f, 1.0f) * 0.5f;
    const float second = twin.Range(0.0f, 1.0f) + 0.5f;
    rig.Frames(1);
    EXPECT_EQ(rig.swing->centre(), glm::vec3(1.0f, 2.0f, 3.0f));
    // The first two frame steps run at the first speed; the change comes after the second.
    double phase = kFrame * first;
    EXPECT_NEAR(rig.swing->phase(), phase, 1e-6);
    rig.Frames(1);
    phase += kFrame * first;
    EXPECT_FLOAT_EQ(rig.swing->currentSpeed(), second);
    // These are frames 3 to 92, well before the next change at frame 182, so one speed holds
    // throughout.
    for (int i = 0; i < 90; ++i) {
        rig.Frames(1);
        phase += kFrame * second;
        const glm::vec3 expected =
            glm::vec3(1.0f, 2.0f, 3.0f) + glm::vec3(0.0f, 2.0f, 0.5f) * float(std::cos(phase));
        const glm::vec3 at = rig.object->transform().localPosition;
        ASSERT_NEAR(at.y, expected.y, 1e-4f) << "frame " << i + 3;
        ASSERT_NEAR(at.z, expected.z, 1e-4f) << "frame " << i + 3;
        // The direction has no x part, so x must stay exactly at the centre.
        ASSERT_EQ(at.x, 1.0f);
    }
}

TEST(MoveBackAndForthTest, TheFirstSpeedMayRunBackwardsUntilTheFirstChange) {
    // Seeds whose first draw is below and above 0.
    for (bool backwards : {true, false}) {
        uint64_t seed = 1;
        // This repeats the behaviour's own first draw, so the sign found here is the sign its
        // first speed will have; a draw of exactly 0 counts as forwards.
        while ((clocks::Random(seed).Range(-1.0f, 1.0f) < 0.0f) != backwards)
            ++seed;
        SwingRig rig(seed);
        rig.Frames(1);
        EXPECT_EQ(rig.swing->currentSpeed() < 0.0f, backwards) << "seed " << seed;
        EXPECT_EQ(rig.swing->phase() < 0.0f, backwards) << "seed " << seed;
        EXPECT_LE(std::abs(rig.swing->currentSpeed()), 0.5f);
        rig.Frames(1);
        EXPECT_GE(rig.swing->currentSpeed(), 0.5f);
        EXPECT_LE(rig.swing->currentSpeed(), 1.5f);
    }
}

TEST(MoveBackAndForthTest, TheSpeedIsDrawnAgainEveryThreeSecondsWithinSpeedAndSpeedPlusRandom) {
    SwingRig rig(9);
    rig.swing->speed = 2.0f;
    rig.swing->randomSpeed = 0.5f;
    clocks::Random twin(9);
    // The value is dropped, but the draw keeps the twin in step for the changes below.
    twin.Range(-0.5f, 0.5f);  // the first speed
    std::vector<int> changedAt;
    float last = 0.0f;
    for (int frame = 1; frame <= 60 * 10; ++frame) {
        rig.Frames(1);
        const float now = rig.swing->currentSpeed();
        // A change shows only as a different value, so the twin draws once per change seen, not
        // once per frame.
        if (frame == 1 || now != last) {
            if (frame > 1) {
                changedAt.push_back(frame);
                EXPECT_FLOAT_EQ(now, twin.Range(0.0f, 0.5f) + 2.0f) << "frame " << frame;
            }
            // The first speed is within 0.5 * 2 = 1 either side of 0; later ones run from 2 to
            // 2.5.
            EXPECT_GE(now, frame == 1 ? -1.0f : 2.0f);
            EXPECT_LE(now, frame == 1 ? 1.0f : 2.5f);
        }
        last = now;
    }
    // Right after the first frame, then every 180 frames of 1/60 s.
    EXPECT_EQ(changedAt, (std::vector<int>{2, 182, 362, 542}));
}

TEST(MoveBackAndForthTest, TheChangeCanBeCalledByHand) {
    SwingRig rig(4);
    rig.swing->speed = 10.0f;
    rig.swing->randomSpeed = 0.0f;
    rig.Frames(1);
    // With no random part the first speed is 0 * 10 = 0, so reading 10 proves this call set it.
    rig.swing->ChangeRandomValues();
    EXPECT_FLOAT_EQ(rig.swing->currentSpeed(), 10.0f);
}

TEST(MoveBackAndForthTest, AChildSwingsAroundItsPlaceUnderItsParent) {
    platform::Engine engine(2);
    scene::SceneObject& parent = engine.scene.Create("Carrier");
    parent.transform().localPosition = {0.0f, 0.0f, 50.0f};
    scene::SceneObject& child = engine.scene.Create("Shape", &parent);
    child.transform().localPosition = {2.0f, 0.0f, 0.0f};
    auto& swing = child.AddBehaviour<MoveBackAndForth>();
    swing.direction = {1.0f, 0.0f, 0.0f};
    // Both start outside the swing's range of 1 to 3, so the first frame replaces them.
    float lowest = 10.0f, highest = -10.0f;
    for (int i = 0; i < 60 * 20; ++i) {
        engine.Frame(kFrame);
        const glm::vec3 world = child.transform().position();
        ASSERT_NEAR(world.z, 50.0f, 1e-4f) << "frame " << i;
        lowest = std::min(lowest, world.x);
        highest = std::max(highest, world.x);
    }
    // The centre is x = 2 and the direction's length 1, giving 1 to 3 in the world, as the parent
    // adds nothing on x.
    EXPECT_GE(lowest, 1.0f - 1e-4f);
    EXPECT_LE(highest, 3.0f + 1e-4f);
    EXPECT_LT(lowest, 1.2f);  // twenty seconds at 0.5 rad/s and more sweep the whole swing
    EXPECT_GT(highest, 2.8f);
}

}  // namespace
