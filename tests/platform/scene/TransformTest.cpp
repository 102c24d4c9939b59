// TransformTest: world/local conversions, Euler angles, look-at and re-parenting.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/scene/Scene.h"

namespace {

// Compares each component against an absolute tolerance. The check is EXPECT, not ASSERT, so a
// test goes on and reports its later mismatches too.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z
        << ")";
}

// Angles are read back per axis in the range 0 to 360: -45 returns as 315, 370 as 10 and -20 as
// 340.
TEST(Euler, AnglesRoundTripAndReadBackInZeroTo360) {
    struct Case {
        glm::vec3 in, out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},           {{0, 0, 45}, {0, 0, 45}},  {{0, 0, -45}, {0, 0, 315}},
        {{30, 60, 90}, {30, 60, 90}},     {{0, 370, 0}, {0, 10, 0}}, {{-20, 0, 0}, {340, 0, 0}},
        {{10, 200, 300}, {10, 200, 300}},
    };
    // These are degrees in the hundreds that went through a float quaternion and back, so rounding
    // can exceed the default tolerance of 1e-4.
    for (const auto& c : cases)
        ExpectNear(scene::EulerAngles(scene::Euler(c.in)), c.out, 2e-3f);
}

TEST(Euler, RollPitchYawOrder) {
    // z first, then x, then y: a roll of 90 then a yaw of 90 sends +x to +y, not to -z.
    const glm::quat q = scene::Euler({0, 90, 90});
    // The roll takes +x to +y, and the yaw about y then leaves it there. Yaw first would send +x
    // to -z, which a roll about z does not move.
    ExpectNear(q * glm::vec3(1, 0, 0), {0, 1, 0});
    ExpectNear(scene::Euler({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
    // A positive pitch tips forward downwards.
    ExpectNear(scene::Euler({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
}

// 350 and 10 degrees are 20 apart by way of 0, so halfway is 0. The long way round would give 180.
TEST(Nlerp, TakesTheShortArc) {
    const glm::quat a = scene::Euler({0, 0, 350});
    const glm::quat b = scene::Euler({0, 0, 10});
    ExpectNear(scene::EulerAngles(scene::Nlerp(a, b, 0.5f)), {0, 0, 0}, 1e-2f);
    ExpectNear(scene::EulerAngles(scene::Nlerp(a, b, 5.0f)), {0, 0, 10}, 1e-2f);  // clamped
}

class TransformTest : public ::testing::Test {
  protected:
    // Must stay declared before parent and child: members are initialised in declaration order,
    // and both are created in this scene.
    scene::Scene scene;
    scene::SceneObject& parent = scene.Create("parent");
    scene::SceneObject& child = scene.Create("child", &parent);
};

TEST_F(TransformTest, WorldFollowsTheParentChain) {
    parent.transform().localPosition = {10, 0, 0};
    parent.transform().SetLocalEulerAngles({0, 90, 0});
    parent.transform().localScale = glm::vec3(2);
    child.transform().localPosition = {0, 0, 1};
    // Scale, then rotation, then offset: (0, 0, 1) doubles to (0, 0, 2), the yaw of 90 turns that
    // to (2, 0, 0), and the parent's position makes it (12, 0, 0).
    ExpectNear(child.transform().position(), {12, 0, 0});
    ExpectNear(child.transform().forward(), {1, 0, 0});
    ExpectNear(child.transform().lossyScale(), {2, 2, 2});
    ExpectNear(parent.transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    // The world offset from the parent is (0, 4, 0). The yaw leaves y alone and the scale of 2
    // halves it, hence a local y of 2.
    child.transform().SetPosition({10, 4, 0});
    ExpectNear(child.transform().localPosition, {0, 2, 0});
}

TEST_F(TransformTest, TranslateAndRotateInOwnOrWorldAxes) {
    auto& t = parent.transform();
    t.SetLocalEulerAngles({0, 90, 0});
    // In its own axes a step along z follows the yaw and lands on world +x; the same step in world
    // axes below adds to z.
    t.Translate({0, 0, 1});
    ExpectNear(t.position(), {1, 0, 0});
    t.Translate({0, 0, 1}, scene::Space::World);
    ExpectNear(t.position(), {1, 0, 1});
    t.Rotate({0, 0, 90});  // roll about its own forward (+x in the world): +y turns to +z
    ExpectNear(t.up(), {0, 0, 1});
    t.Rotate({0, 0, 90}, scene::Space::World);  // about the world's z: forward +x turns to +y
    ExpectNear(t.forward(), {0, 1, 0});
}

TEST_F(TransformTest, LookAtPointsForwardAndKeepsUpright) {
    auto& t = parent.transform();
    t.localPosition = {0, 0, 0};
    t.LookAt({5, 0, 5});
    ExpectNear(t.forward(), glm::normalize(glm::vec3(1, 0, 1)));
    ExpectNear(t.up(), {0, 1, 0});
    // The direction is parallel to the up axis here, so only forward is checked; there is no
    // upright to keep.
    t.LookAt({0, 10, 0});  // straight up: still a valid rotation
    ExpectNear(t.forward(), {0, 1, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
    parent.transform().localPosition = {5, 0, 0};
    parent.transform().localScale = {2, 2, 2};
    auto& other = scene.Create("other");
    other.transform().localPosition = {1, 1, 1};

    // World placement is kept by default, so the local values are recomputed: (1 - 5) / 2 = -2, 1
    // / 2 = 0.5, and a scale of 1 / 2.
    other.transform().SetParent(&parent.transform());
    ExpectNear(other.transform().position(), {1, 1, 1});
    ExpectNear(other.transform().localPosition, {-2, 0.5f, 0.5f});
    ExpectNear(other.transform().localScale, {0.5f, 0.5f, 0.5f});

    // With false the local values stay as they are, so without a parent (-2, 0.5, 0.5) becomes the
    // world position.
    other.transform().SetParent(nullptr, false);
    ExpectNear(other.transform().position(), {-2, 0.5f, 0.5f});
    EXPECT_EQ(other.parent(), nullptr);
    EXPECT_EQ(parent.children().size(), 1u);
}

// The child already hangs under the parent. The refused call must leave both links as they were,
// or walking up the chain would never end.
TEST_F(TransformTest, SetParentRefusesCycles) {
    parent.transform().SetParent(&child.transform());
    EXPECT_EQ(parent.parent(), nullptr);
    EXPECT_EQ(child.parent(), &parent);
}

// The object's own flag stays true; only the state that takes its ancestors into account turns
// false. Find must follow the new link and drop the old one.
TEST_F(TransformTest, ReparentingUnderAnInactiveObjectDeactivates) {
    auto& off = scene.Create("off");
    off.SetActive(false);
    child.transform().SetParent(&off.transform());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(parent.transform().Find("child"), nullptr);
    EXPECT_EQ(off.transform().Find("child"), &child.transform());
}

}  // namespace
