// BodyTest: kinematic moves are requests applied at the step, and they carry the body's colliders.
#include "platform/physics/Body.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/physics/PhysicsFixture.h"

namespace physics::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using BodyTest = PhysicsFixture;

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(BodyTest, MovesWaitForTheStepAndTheLastRequestWins) {
    scene::SceneObject& parent = scene.Create("Parent");
    parent.transform().localPosition = {0, 5, 0};
    parent.transform().localScale = glm::vec3(2.0f);
    scene::SceneObject& player = scene.Create("Player", &parent);
    Body& body = player.AddBehaviour<Body>();

    body.MovePosition({1, 1, 1});
    body.MovePosition({3, 7, 9});
    const glm::quat quarter = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    body.MoveRotation(quarter * 2.0f);  // normalised on the way in
    ExpectNear(body.position(), {0, 5, 0});
    Step();
    // World values, under a moved and scaled parent.
    ExpectNear(body.position(), {3, 7, 9});
    ExpectNear(player.transform().localPosition, {1.5f, 1, 4.5f});
    EXPECT_NEAR(glm::dot(body.rotation(), quarter), 1.0f, 1e-5f);

    // Applied once: frame code moving the object afterwards is not undone by the next step.
    player.transform().localPosition = {0, 0, 0};
    Step();
    ExpectNear(body.position(), {0, 5, 0});
}

TEST_F(BodyTest, RequestsOfABodyThatIsNotLiveAreDropped) {
    scene::SceneObject& player = scene.Create("Player");
    Body& body = player.AddBehaviour<Body>();
    body.MovePosition({1, 0, 0});
    player.SetActive(false);  // pending when it stops
    player.SetActive(true);
    Step();
    ExpectNear(body.position(), {0, 0, 0});

    player.SetActive(false);
    body.MovePosition({2, 0, 0});  // asked while off
    player.SetActive(true);
    Step();
    ExpectNear(body.position(), {0, 0, 0});
}

TEST_F(BodyTest, RotationSwingsChildCollidersIntoPlace) {
    // A detector one unit ahead of the body; a quarter turn about y puts it one unit to the right,
    // inside the gate. Both moves are applied before overlaps are computed.
    scene::SceneObject& player = Object("Player", {0, 0, 0});
    Body& body = player.AddBehaviour<Body>();
    scene::SceneObject& detector = Object("Detector", {0, 0, 1}, &player);
    Box(detector, {0.2f, 0.2f, 0.2f}, true);
    scene::SceneObject& gate = Object("Gate", {6, 0, 0});
    BoxCollider& gateBox = Box(gate, {0.5f, 0.5f, 0.5f}, false);
    Step();
    ASSERT_THAT(log, IsEmpty());

    body.MoveRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    body.MovePosition({5, 0, 0});
    Step();
    ExpectNear(detector.transform().position(), {6, 0, 0});
    EXPECT_THAT(log, ElementsAre(Enter(detector, gateBox), Enter(player, gateBox),
                                 Enter(gate, *detector.GetBehaviour<BoxCollider>())));
}

TEST_F(BodyTest, CollidersFollowTheBodyTheyAreUnder) {
    // A trigger with no body of its own, over a solid wall: nothing, until a body owns it.
    scene::SceneObject& wall = Object("Wall", {0, 0, 0});
    BoxCollider& wallBox = Box(wall, {2, 2, 2}, false);
    scene::SceneObject& first = Object("First", {0, 0, 0});
    scene::SceneObject& second = Object("Second", {0, 0, 0});
    scene::SceneObject& detector = Object("Detector", {0, 0, 0}, &first);
    Box(detector, {1, 1, 1}, true);
    Step();
    ASSERT_THAT(log, IsEmpty());

    first.AddBehaviour<Body>();
    Step();
    EXPECT_THAT(log, ElementsAre(Enter(wall, *detector.GetBehaviour<BoxCollider>()),
                                 Enter(detector, wallBox), Enter(first, wallBox)));
    log.clear();

    // Handed to another body while still overlapping: the pair goes on, and its exit reaches
    // the new body's object.
    second.AddBehaviour<Body>();
    detector.transform().SetParent(&second.transform());
    Step();
    ASSERT_THAT(log, IsEmpty());
    second.GetBehaviour<Body>()->MovePosition({0, 5, 0});
    Step();
    EXPECT_THAT(log, ElementsAre(Exit(wall, *detector.GetBehaviour<BoxCollider>()),
                                 Exit(detector, wallBox), Exit(second, wallBox)));
}

TEST_F(BodyTest, DisablingTheBodyEndsItsPairsWithExits) {
    // Unlike a collider leaving, the colliders stay; their pairs no longer qualify.
    scene::SceneObject& gate = Object("Gate", {0, 0, 0});
    Box(gate, {2, 2, 2}, true);
    scene::SceneObject& player = BodyCube("Player", {0, 0, 0});
    Step();
    ASSERT_EQ(log.size(), 2u);
    log.clear();
    player.GetBehaviour<Body>()->SetEnabled(false);
    Step();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_FALSE(log[0].enter);
    EXPECT_FALSE(log[1].enter);
    log.clear();
    player.GetBehaviour<Body>()->SetEnabled(true);
    Step();
    EXPECT_EQ(log.size(), 2u);
}

}  // namespace
}  // namespace physics::testing
