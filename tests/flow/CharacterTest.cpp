// CharacterTest: the three steering tilts, where each one ends and how long it takes.
#include "flow/Character.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Engine.h"
#include "player/ClassState.h"

namespace {

constexpr double kFrame = 1.0 / 16.0;

// From the sine of the half angle, which stays precise for small angles (the cosine does not).
float DegreesBetween(const glm::quat& a, const glm::quat& b) {
    const glm::quat d = glm::inverse(a) * b;
    const float s = std::min(1.0f, glm::length(glm::vec3(d.x, d.y, d.z)));
    // Up to a half angle of 45 degrees the sine is used, beyond it the cosine, so each is taken
    // where it is accurate. For 10 degrees apart, s is about 0.087 and asin gives half of 10. The
    // absolute w treats a quaternion and its negative as the same rotation, and the clamps keep
    // rounding from pushing an argument above 1.
    const float half =
        std::abs(d.w) >= 0.70710678f ? std::asin(s) : std::acos(std::min(1.0f, std::abs(d.w)));
    return glm::degrees(2.0f * half);
}

class CharacterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGameClassState();
        scene::SceneObject& rider = engine.scene.Create("Player");
        // The parent's turn makes local and world rotation differ, so a tilt applied to the world
        // rotation would miss its pose.
        rider.transform().localRotation = scene::Euler({0.0f, 0.0f, 135.0f});
        scene::SceneObject& model = engine.scene.Create("Model", &rider);
        character = &model.AddBehaviour<Character>();
        character->AdditionalRotationSpeed = 2.0f;
        engine.Frame(kFrame);
    }
    void TearDown() override { ResetGameClassState(); }

    platform::Engine engine{2};
    Character* character = nullptr;
};

TEST_F(CharacterTest, EachTiltTurnsTheModelsOwnRotationToItsPoseInThreeTenths) {
    struct Case {
        const char* name;
        void (*tilt)(Character&);
        glm::vec3 pose;  // with AdditionalRotationSpeed 2
    };
    const Case cases[] = {
        {"left", [](Character& c) { c.AnimateLeftSlope(); }, {11.0f, -23.0f, 11.0f}},
        {"right", [](Character& c) { c.AnimateRightSlope(); }, {11.0f, 23.0f, -11.0f}},
        {"upright", [](Character& c) { c.AnimateFixRotation(); }, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from a pose none of them ends at.
        scene::Transform& t = character->transform();
        t.localRotation = scene::Euler({-5.0f, 40.0f, 7.0f});
        c.tilt(*character);
        const glm::quat target = scene::Euler(c.pose);
        for (int i = 0; i < 4; ++i)
            engine.Frame(kFrame);
        EXPECT_GT(DegreesBetween(t.localRotation, target), 0.5f) << "0.25 s: not there yet";
        engine.Frame(kFrame);
        EXPECT_LT(DegreesBetween(t.localRotation, target), 1e-3f) << "0.3 s: there";
        engine.Frame(kFrame);
        EXPECT_LT(DegreesBetween(t.localRotation, target), 1e-3f) << "and it stays";
    }
}

TEST_F(CharacterTest, TheBonusWidensTheYawOfBothSlopes) {
    // The yaw is 3 * bonus + 17 degrees, so these values give 17, 23 and 32. The left slope starts
    // from the finished right one and so crosses from one side to the other.
    for (float a : {0.0f, 2.0f, 5.0f}) {
        SCOPED_TRACE(::testing::Message() << "bonus " << a);
        character->AdditionalRotationSpeed = a;
        scene::Transform& t = character->transform();
        t.localRotation = glm::quat(1, 0, 0, 0);
        character->AnimateRightSlope();
        for (int i = 0; i < 6; ++i)
            engine.Frame(kFrame);
        EXPECT_LT(DegreesBetween(t.localRotation, scene::Euler({11.0f, 3 * a + 17, -11.0f})),
                  1e-3f);
        character->AnimateLeftSlope();
        for (int i = 0; i < 6; ++i)
            engine.Frame(kFrame);
        EXPECT_LT(DegreesBetween(t.localRotation, scene::Euler({11.0f, -3 * a - 17, 11.0f})),
                  1e-3f);
    }
}

}  // namespace
