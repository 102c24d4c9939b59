// ColliderTest: the world volume of each shape under scale, rotation and centre, and copies.
#include "platform/physics/Collider.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsFixture.h"
#include "platform/physics/SphereCollider.h"

namespace physics::testing {
namespace {

using ::testing::ElementsAre;

// A trigger built under a parent with some placement and scale, and a point that is or is not
// inside its world volume.
struct VolumeCase {
    const char* name;
    glm::vec3 parentScale;
    glm::vec3 parentEuler;  // degrees
    std::function<Collider&(scene::SceneObject&)> make;
    glm::vec3 probe;
    bool inside;
};

Collider& MakeBox(scene::SceneObject& o, glm::vec3 size, glm::vec3 center = glm::vec3(0.0f)) {
    auto& box = o.AddBehaviour<BoxCollider>();
    box.size = size;
    box.center = center;
    return box;
}

Collider& MakeSphere(scene::SceneObject& o, float radius) {
    auto& ball = o.AddBehaviour<SphereCollider>();
    ball.radius = radius;
    return ball;
}

Collider& MakeCapsule(scene::SceneObject& o, float radius, float height, int direction) {
    auto& capsule = o.AddBehaviour<CapsuleCollider>();
    capsule.radius = radius;
    capsule.height = height;
    capsule.direction = direction;
    return capsule;
}

class VolumeTest : public PhysicsFixture, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeTest, ProbeBodyEntersOnlyInsideTheWorldVolume) {
    const VolumeCase& c = GetParam();
    scene::SceneObject& parent = scene.Create("Parent");
    parent.transform().localScale = c.parentScale;
    parent.transform().SetLocalEulerAngles(c.parentEuler);
    scene::SceneObject& holder = Object("Holder", {0, 0, 0}, &parent);
    c.make(holder).isTrigger = true;

    scene::SceneObject& probe = Object("Probe", c.probe);
    probe.AddBehaviour<Body>();
    probe.AddBehaviour<SphereCollider>().radius = 0.01f;
    Step();
    EXPECT_EQ(log.size(), c.inside ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, VolumeTest,
    ::testing::Values(
        // A unit box stretched 3 times along x: half extents 1.5, 0.5, 0.5.
        VolumeCase{"BoxStretchedInside",
                   {3, 1, 1},
                   {},
                   [](auto& o) -> Collider& {
                       return MakeBox(o, {1, 1, 1});
                   },
                   {1.4f, 0, 0},
                   true},
        VolumeCase{"BoxStretchedOutside",
                   {3, 1, 1},
                   {},
                   [](auto& o) -> Collider& {
                       return MakeBox(o, {1, 1, 1});
                   },
                   {1.6f, 0, 0},
                   false},
        VolumeCase{"BoxStretchedNotAcross",
                   {3, 1, 1},
                   {},
                   [](auto& o) -> Collider& {
                       return MakeBox(o, {1, 1, 1});
                   },
                   {0, 0.6f, 0},
                   false},
        VolumeCase{"BoxMirrored",
                   {-2, 1, 1},
                   {},
                   [](auto& o) -> Collider& {
                       return MakeBox(o, {1, 1, 1});
                   },
                   {-0.9f, 0, 0},
                   true},
        // The centre is in local space, so it scales too: centre at z 2, reaching 1 to 3.
        VolumeCase{"BoxCenterScaledInside",
                   {2, 2, 2},
                   {},
                   [](auto& o) -> Collider& {
                       return MakeBox(o, {1, 1, 1}, {0, 0, 1});
                   },
                   {0, 0, 2.9f},
                   true},
        VolumeCase{"BoxCenterScaledOutside",
                   {2, 2, 2},
                   {},
                   [](auto& o) -> Collider& {
                       return MakeBox(o, {1, 1, 1}, {0, 0, 1});
                   },
                   {0, 0, 0.9f},
                   false},
        // A long box along z, turned a quarter about y: it now lies along x.
        VolumeCase{"BoxTurnedAlong",
                   {1, 1, 1},
                   {0, 90, 0},
                   [](auto& o) -> Collider& {
                       return MakeBox(o, {1, 1, 4});
                   },
                   {1.9f, 0, 0},
                   true},
        VolumeCase{"BoxTurnedAcross",
                   {1, 1, 1},
                   {0, 90, 0},
                   [](auto& o) -> Collider& {
                       return MakeBox(o, {1, 1, 4});
                   },
                   {0, 0, 1.9f},
                   false},
        // A ball takes the largest scale: radius 0.5 × 4.
        VolumeCase{"SphereInside",
                   {1, 4, 1},
                   {},
                   [](auto& o) -> Collider& { return MakeSphere(o, 0.5f); },
                   {1.9f, 0, 0},
                   true},
        VolumeCase{"SphereOutside",
                   {1, 4, 1},
                   {},
                   [](auto& o) -> Collider& { return MakeSphere(o, 0.5f); },
                   {2.1f, 0, 0},
                   false},
        VolumeCase{"SphereMirrored",
                   {-3, 1, 1},
                   {},
                   [](auto& o) -> Collider& { return MakeSphere(o, 0.5f); },
                   {0, 1.4f, 0},
                   true},
        // Capsule along y under scale (2, 3, 1): radius 0.5 × 2, full height 2 × 3.
        VolumeCase{"CapsuleTipInside",
                   {2, 3, 1},
                   {},
                   [](auto& o) -> Collider& { return MakeCapsule(o, 0.5f, 2, 1); },
                   {0, 2.9f, 0},
                   true},
        VolumeCase{"CapsuleTipOutside",
                   {2, 3, 1},
                   {},
                   [](auto& o) -> Collider& { return MakeCapsule(o, 0.5f, 2, 1); },
                   {0, 3.1f, 0},
                   false},
        VolumeCase{"CapsuleSideInside",
                   {2, 3, 1},
                   {},
                   [](auto& o) -> Collider& { return MakeCapsule(o, 0.5f, 2, 1); },
                   {0, 0, 0.9f},
                   true},
        VolumeCase{"CapsuleSideOutside",
                   {2, 3, 1},
                   {},
                   [](auto& o) -> Collider& { return MakeCapsule(o, 0.5f, 2, 1); },
                   {0, 0, 1.1f},
                   false},
        // Along x, length 3: the caps' centres are at x ±1, so (1.3, 0.3) is inside the rounded
        // end and (1.4, 0.4), though inside the capsule's bounding box, is not.
        VolumeCase{"CapsuleAlongXCapInside",
                   {1, 1, 1},
                   {},
                   [](auto& o) -> Collider& { return MakeCapsule(o, 0.5f, 3, 0); },
                   {1.3f, 0.3f, 0},
                   true},
        VolumeCase{"CapsuleAlongXCapOutside",
                   {1, 1, 1},
                   {},
                   [](auto& o) -> Collider& { return MakeCapsule(o, 0.5f, 3, 0); },
                   {1.4f, 0.4f, 0},
                   false},
        // Shorter than its two caps: a ball of the radius.
        VolumeCase{"CapsuleShortIsABall",
                   {1, 1, 1},
                   {},
                   [](auto& o) -> Collider& { return MakeCapsule(o, 0.5f, 0.2f, 2); },
                   {0, 0, 0.45f},
                   true},
        VolumeCase{"CapsuleShortNotLonger",
                   {1, 1, 1},
                   {},
                   [](auto& o) -> Collider& { return MakeCapsule(o, 0.5f, 0.2f, 2); },
                   {0, 0, 0.55f},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

using ColliderTest = PhysicsFixture;

TEST_F(ColliderTest, ScaleOfEveryParentEnlargesTheVolume) {
    scene::SceneObject& top = scene.Create("Top");
    top.transform().localScale = glm::vec3(2.0f);
    scene::SceneObject& middle = scene.Create("Middle", &top);
    middle.transform().localScale = glm::vec3(1.5f);
    scene::SceneObject& gate = Object("Gate", {0, 0, 0}, &middle);
    Box(gate, {1, 1, 1}, true);                                    // half extent 1.5 in the world
    scene::SceneObject& probe = BodyCube("Probe", {2.05f, 0, 0});  // reaches in to 1.55
    Step();
    EXPECT_TRUE(log.empty());
    probe.GetBehaviour<Body>()->MovePosition({1.95f, 0, 0});  // to 1.45
    Step();
    EXPECT_EQ(log.size(), 2u);
    log.clear();

    // A pulse of the top's scale is seen at the next step, both ways.
    top.transform().localScale = glm::vec3(1.0f);  // half extent 0.75
    Step();
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(log[0].enter);
}

TEST_F(ColliderTest, ShrinkingInPlaceEndsTheOverlap) {
    // Nothing moves; only the volume changes. Contacts kept from the last step must not linger.
    scene::SceneObject& gate = Object("Gate", {0, 0, 0});
    BoxCollider& gateBox = Box(gate, {2, 2, 2}, true);
    for (float x : {0.9f, -0.9f}) {
        scene::SceneObject& probe = Object(x > 0 ? "Right" : "Left", {x, 0, 0});
        probe.AddBehaviour<Body>();
        probe.AddBehaviour<SphereCollider>().radius = 0.25f;
    }
    scene::SceneObject& top = Object("Top", {0, 0.9f, 0});
    top.AddBehaviour<Body>();
    auto& lying = top.AddBehaviour<CapsuleCollider>();  // along x, reaching down to y 0.65
    lying.radius = 0.25f;
    lying.direction = 0;
    Step();
    ASSERT_EQ(log.size(), 6u) << ::testing::PrintToString(log);
    log.clear();

    gateBox.size = {1, 1, 1};  // faces at ±0.5; the probes reach in to ±0.65 only
    Step();
    ASSERT_EQ(log.size(), 6u) << ::testing::PrintToString(log);
    for (const Event& e : log)
        EXPECT_FALSE(e.enter);
}

// Signed distance from a point to a box centred on the origin, in the box's axes.
float PointToBox(const glm::vec3& p, const glm::vec3& half) {
    const glm::vec3 q = glm::abs(p) - half;
    return glm::length(glm::max(q, 0.0f)) + std::min(std::max({q.x, q.y, q.z}), 0.0f);
}

// How far two boxes reach into each other along their least overlapping separating axis;
// negative when they are apart.
float BoxOverlap(const glm::mat3& ra, const glm::vec3& ha, const glm::vec3& pb, const glm::mat3& rb,
                 const glm::vec3& hb) {
    std::vector<glm::vec3> axes;
    for (int i = 0; i < 3; ++i) {
        axes.push_back(ra[i]);
        axes.push_back(rb[i]);
        for (int j = 0; j < 3; ++j)
            if (const glm::vec3 c = glm::cross(ra[i], rb[j]); glm::length(c) > 1e-4f)
                axes.push_back(glm::normalize(c));
    }
    float least = 1e9f;
    for (const glm::vec3& axis : axes) {
        float reach = 0.0f;
        for (int i = 0; i < 3; ++i)
            reach +=
                ha[i] * std::abs(glm::dot(ra[i], axis)) + hb[i] * std::abs(glm::dot(rb[i], axis));
        least = std::min(least, reach - std::abs(glm::dot(pb, axis)));
    }
    return least;
}

enum class Probe { Sphere, Box, Capsule };

class ExactnessTest : public PhysicsFixture, public ::testing::WithParamInterface<Probe> {};

TEST_P(ExactnessTest, OverlapAgreesWithTheGeometryToTheCorner) {
    // A turned trigger box, and a body of the probe's kind put at random places, turns and sizes
    // around it; whether they overlap must match the exact geometry, corners and edges included
    // (Bullet's default margins round them off by a few hundredths).
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto turn = [&] {
        return glm::normalize(glm::quat(unit(random), unit(random), unit(random), unit(random)));
    };
    const glm::vec3 half(1.2f, 0.5f, 0.8f);
    const glm::quat gateTurn = turn();
    scene::SceneObject& gate = Object("Gate", {0, 0, 0});
    gate.transform().localRotation = gateTurn;
    Box(gate, half * 2.0f, true);
    bool inside = false;
    RecorderOf(gate).onEvent = [&](Recorder&, Collider&, bool enter) { inside = enter; };

    scene::SceneObject& probe = scene.Create("Probe");
    Body& body = probe.AddBehaviour<Body>();
    auto* ball = GetParam() == Probe::Sphere ? &probe.AddBehaviour<SphereCollider>() : nullptr;
    auto* box = GetParam() == Probe::Box ? &probe.AddBehaviour<BoxCollider>() : nullptr;
    auto* capsule = GetParam() == Probe::Capsule ? &probe.AddBehaviour<CapsuleCollider>() : nullptr;

    int checked = 0, overlapping = 0;
    for (int sample = 0; sample < 600; ++sample) {
        const glm::vec3 at = glm::vec3(unit(random), unit(random), unit(random)) * 2.2f;
        const glm::quat q = turn();
        const glm::vec3 size(0.05f + std::abs(unit(random)), 0.05f + std::abs(unit(random)),
                             0.05f + std::abs(unit(random)));
        body.MovePosition(at);
        body.MoveRotation(q);
        const glm::vec3 local = glm::inverse(gateTurn) * at;  // the probe in the gate's axes
        float distance = 0.0f;
        if (ball) {
            ball->radius = size.x;
            distance = PointToBox(local, half) - size.x;
        } else if (box) {
            box->size = size * 2.0f;
            distance = -BoxOverlap(glm::mat3(1.0f), half, local,
                                   glm::mat3_cast(glm::inverse(gateTurn) * q), size);
        } else {
            capsule->radius = size.x;
            capsule->height = 2.0f * (size.x + size.y);  // the caps' centres are ±size.y apart
            const glm::vec3 axis = glm::inverse(gateTurn) * (q * glm::vec3(0, 1, 0));
            float nearest = 1e9f;
            for (int k = 0; k <= 2000; ++k)
                nearest = std::min(nearest,
                                   PointToBox(local + axis * (size.y * (k / 1000.0f - 1)), half));
            distance = nearest - size.x;
        }
        Step();
        if (std::abs(distance) < 3e-3f) continue;  // too close to touching to call
        ++checked;
        overlapping += distance < 0.0f;
        ASSERT_EQ(inside, distance < 0.0f) << "sample " << sample << ", distance " << distance;
    }
    EXPECT_GT(checked, 500);
    EXPECT_GT(overlapping, 50);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExactnessTest,
                         ::testing::Values(Probe::Sphere, Probe::Box, Probe::Capsule),
                         [](const auto& info) {
                             return info.param == Probe::Sphere ? "Sphere"
                                    : info.param == Probe::Box  ? "Box"
                                                                : "Capsule";
                         });

TEST_F(ColliderTest, CopyIsAnIndependentCollider) {
    // A segment template with a trigger volume; its copy sits further along the tunnel.
    scene::SceneObject& segment = Object("Segment", {0, 0, 0});
    BoxCollider& original = Box(segment, {2, 2, 2}, true);
    original.center = {0, 0, 1};
    scene::SceneObject& copy = scene.Instantiate(segment);
    copy.transform().localPosition = {0, 0, 10};
    auto* copied = copy.GetBehaviour<BoxCollider>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->size, original.size);
    EXPECT_EQ(copied->center, original.center);
    EXPECT_TRUE(copied->isTrigger);
    EXPECT_TRUE(copied->registered());
    EXPECT_EQ(world.colliderCount(), 2);

    // Inside the copy's volume (z 10 to 12) only; the copy's recorder hears of it.
    scene::SceneObject& player = BodyCube("Player", {0, 0, 11.5f});
    Step();
    const Collider& playerBox = *player.GetBehaviour<BoxCollider>();
    EXPECT_THAT(log, ElementsAre(Enter(copy, playerBox), Enter(player, *copied)));
    log.clear();

    // Switching the original off leaves the copy alone.
    segment.SetActive(false);
    Step();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(copied->registered());
    EXPECT_FALSE(original.registered());
}

TEST_F(ColliderTest, AttachedBodyIsTheNearestEnabledOne) {
    scene::SceneObject& outer = scene.Create("Outer");
    Body& outerBody = outer.AddBehaviour<Body>();
    scene::SceneObject& inner = scene.Create("Inner", &outer);
    Body& innerBody = inner.AddBehaviour<Body>();
    scene::SceneObject& leaf = scene.Create("Leaf", &inner);
    Collider& c = leaf.AddBehaviour<SphereCollider>();
    EXPECT_EQ(c.attachedBody(), &innerBody);
    innerBody.SetEnabled(false);
    EXPECT_EQ(c.attachedBody(), &outerBody);
    outerBody.SetEnabled(false);
    EXPECT_EQ(c.attachedBody(), nullptr);
}

}  // namespace
}  // namespace physics::testing
