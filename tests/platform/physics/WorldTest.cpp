// WorldTest: trigger pairs, their events and order, the layer matrix and the queries.
#include "platform/physics/World.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsFixture.h"
#include "platform/physics/SphereCollider.h"

namespace physics::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Moves its object's body by a fixed amount every physics step, as a player controller does.
class Mover : public scene::Behaviour {
  public:
    explicit Mover(glm::vec3 perStep) : perStep_(perStep) {}
    void FixedUpdate() override {
        Body& body = *object().GetBehaviour<Body>();
        body.MovePosition(body.position() + perStep_);
    }

  private:
    glm::vec3 perStep_;
};

// Collects the lines the log writes while it lives.
class LogCapture {
  public:
    LogCapture() {
        logging::SetCapture(
            [this](logging::Level, std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { logging::SetCapture(nullptr); }
    std::vector<std::string> lines;
};

using WorldTest = PhysicsFixture;

// --- A body passing through a trigger, through the engine's real frame ----------------------

class PassageTest : public PhysicsFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(PassageTest, OneEnterAndOneExitOnEverySide) {
    const bool onChild = GetParam();
    scene::SceneObject& gate = Object("Gate", {0, 0, 5});
    BoxCollider& gateBox = Box(gate, {2, 2, 2}, true);  // z from 4 to 6

    // Starts off the grid of 0.25 steps so that no step lands exactly on touching.
    scene::SceneObject& player = Object("Player", {0, 0, 0.1f});
    player.AddBehaviour<Body>();
    player.AddBehaviour<Mover>(glm::vec3(0, 0, 0.25f));
    scene::SceneObject& hull = onChild ? Object("Hull", {0, 0, 0}, &player) : player;
    BoxCollider& hullBox = Box(hull, {1, 1, 1}, false);

    // The body's z when each of the gate's events arrives: the pair must overlap exactly then.
    std::vector<float> zAtEvent;
    RecorderOf(gate).onEvent = [&](Recorder&, Collider&, bool) {
        zAtEvent.push_back(player.transform().position().z);
    };

    for (int frame = 0; frame < 70; ++frame)
        engine.Frame(1.0 / 60.0);
    ASSERT_GT(player.transform().position().z, 8.0f) << "the body did not get through";

    if (onChild) {
        EXPECT_THAT(log,
                    ElementsAre(Enter(gate, hullBox), Enter(hull, gateBox), Enter(player, gateBox),
                                Exit(gate, hullBox), Exit(hull, gateBox), Exit(player, gateBox)));
    } else {
        EXPECT_THAT(log, ElementsAre(Enter(gate, hullBox), Enter(player, gateBox),
                                     Exit(gate, hullBox), Exit(player, gateBox)));
    }
    // Overlap is 3.5 < z < 6.5; the first step inside is at 3.6, the first outside at 6.6.
    ASSERT_EQ(zAtEvent.size(), 2u);
    EXPECT_NEAR(zAtEvent[0], 3.6f, 1e-3f);
    EXPECT_NEAR(zAtEvent[1], 6.6f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(ColliderOnBodyOrChild, PassageTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnChild" : "OnBody"; });

// --- Which pairs report --------------------------------------------------------------------

struct PairCase {
    const char* name;
    bool aTrigger, aBody, bTrigger, bBody;
    bool reports;
};

class PairRuleTest : public PhysicsFixture, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairRuleTest, ReportsOnlyWithATriggerAndABody) {
    const PairCase& c = GetParam();
    scene::SceneObject& a = Object("A", {0, 0, 0});
    if (c.aBody) a.AddBehaviour<Body>();
    BoxCollider& boxA = Box(a, {1, 1, 1}, c.aTrigger);
    scene::SceneObject& b = Object("B", {0.5f, 0, 0});
    if (c.bBody) b.AddBehaviour<Body>();
    BoxCollider& boxB = Box(b, {1, 1, 1}, c.bTrigger);
    Step();
    if (c.reports)
        EXPECT_THAT(log, ElementsAre(Enter(a, boxB), Enter(b, boxA)));
    else
        EXPECT_THAT(log, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PairRuleTest,
    ::testing::Values(PairCase{"TriggerAndSolidWithoutBodies", true, false, false, false, false},
                      PairCase{"TwoTriggersWithoutBodies", true, false, true, false, false},
                      PairCase{"TwoSolidsWithBodies", false, true, false, true, false},
                      PairCase{"SolidBodyInTrigger", true, false, false, true, true},
                      PairCase{"TriggerBodyOverSolid", false, false, true, true, true},
                      PairCase{"TwoTriggerBodies", true, true, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldTest, CollidersOfOneBodyNeverPair) {
    scene::SceneObject& player = BodyCube("Player", {0, 0, 0}, true);
    scene::SceneObject& detector = Object("Detector", {0, 0, 0}, &player);
    Box(detector, {1, 1, 1}, true);
    Step();
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(WorldTest, NearestBodyOwnsAChildsColliders) {
    scene::SceneObject& outer = BodyCube("Outer", {0, 0, 0});
    scene::SceneObject& inner = Object("Inner", {0, 0, 0}, &outer);
    inner.AddBehaviour<Body>();
    scene::SceneObject& part = Object("Part", {0, 0, 0}, &inner);
    BoxCollider& partBox = Box(part, {1, 1, 1}, true);
    // The outer body's cube and the part now belong to different bodies, so they pair.
    Step();
    BoxCollider& outerBox = *outer.GetBehaviour<BoxCollider>();
    EXPECT_THAT(log,
                ElementsAre(Enter(outer, partBox), Enter(part, outerBox), Enter(inner, outerBox)));
}

// --- Leaving the world drops pairs silently -------------------------------------------------

enum class Leave { Deactivate, DisableCollider };

class LeaveTest : public PhysicsFixture, public ::testing::WithParamInterface<Leave> {
  protected:
    void Set(scene::SceneObject& o, bool on) {
        if (GetParam() == Leave::Deactivate)
            o.SetActive(on);
        else
            o.GetBehaviour<BoxCollider>()->SetEnabled(on);
    }
};

TEST_P(LeaveTest, LeavingMidOverlapGivesNoExitAndComingBackEntersAfresh) {
    scene::SceneObject& gate = Object("Gate", {0, 0, 0});
    BoxCollider& gateBox = Box(gate, {4, 4, 4}, true);
    scene::SceneObject& player = BodyCube("Player", {0, 0, 0});
    BoxCollider& playerBox = *player.GetBehaviour<BoxCollider>();
    Step();
    ASSERT_EQ(log.size(), 2u);
    log.clear();

    Set(player, false);
    EXPECT_EQ(world.colliderCount(), 1);
    Step();
    Step();
    EXPECT_THAT(log, IsEmpty()) << "leaving must not send exit events";

    Set(player, true);
    Step();
    EXPECT_THAT(log, ElementsAre(Enter(gate, playerBox), Enter(player, gateBox)));
    log.clear();

    // Away while out of the world, back where nothing overlaps: nothing at all.
    Set(player, false);
    player.transform().localPosition = {10, 0, 0};
    Step();
    Set(player, true);
    Step();
    EXPECT_THAT(log, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveTest,
                         ::testing::Values(Leave::Deactivate, Leave::DisableCollider),
                         [](const auto& info) {
                             return info.param == Leave::Deactivate ? "Deactivate"
                                                                    : "DisableCollider";
                         });

// A collider that leaves keeps its place for its return (threats come and go all run long): it
// comes back with whatever changed while it was away, and one destroyed while away frees it.
TEST_F(WorldTest, AColliderBackFromLeavingIsReadAfreshAndOneDestroyedAwayMakesRoom) {
    scene::SceneObject& gate = Object("Gate", {0, 0, 0});
    BoxCollider& gateBox = Box(gate, {1, 1, 1}, true);
    scene::SceneObject& player = BodyCube("Player", {3, 0, 0});
    BoxCollider& playerBox = *player.GetBehaviour<BoxCollider>();
    Step();
    EXPECT_THAT(log, IsEmpty());

    // Away, it grows to reach the player: back, it meets it at once.
    gate.SetActive(false);
    Step();
    gateBox.size = {6, 1, 1};
    gate.SetActive(true);
    Step();
    // It joined again after the player did, so the player hears first.
    EXPECT_THAT(log, ElementsAre(Enter(player, gateBox), Enter(gate, playerBox)));
    log.clear();

    // Away again, and destroyed while away: gone for good, and a newcomer takes its place.
    gate.SetActive(false);
    scene.Destroy(gate);
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(world.colliderCount(), 1);
    scene::SceneObject& next = Object("Next", {3, 0, 0});
    BoxCollider& nextBox = Box(next, {2, 2, 2}, true);
    Step();
    EXPECT_THAT(log, ElementsAre(Enter(player, nextBox), Enter(next, playerBox)));
    EXPECT_EQ(world.colliderCount(), 2);
}

TEST_F(WorldTest, DestroyDropsPairsSilentlyOnBothSides) {
    scene::SceneObject& gate = Object("Gate", {0, 0, 0});
    Box(gate, {4, 4, 4}, true);
    scene::SceneObject& other = Object("Other", {0, 0, 0});
    Box(other, {4, 4, 4}, true);
    scene::SceneObject& player = BodyCube("Player", {0, 0, 0});
    Step();
    ASSERT_EQ(log.size(), 4u);
    log.clear();

    scene.Destroy(player);
    scene.FlushDestroys();
    EXPECT_EQ(world.colliderCount(), 2);
    Step();
    EXPECT_THAT(log, IsEmpty());

    // And the other way round: the trigger goes while a body sits in it.
    scene::SceneObject& second = BodyCube("Second", {0, 0, 0});
    Step();
    ASSERT_EQ(log.size(), 4u);
    log.clear();
    scene.Destroy(gate);
    engine.Frame(1.0 / 60.0);  // the frame's destroy phase
    Step();
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(world.colliderCount(), 2);
    EXPECT_EQ(second.GetBehaviour<Body>()->registered(), true);
}

// --- Handlers that change the scene during delivery -----------------------------------------

TEST_F(WorldTest, HandlerDeactivatingTheOtherSideStopsItsRemainingEvents) {
    // A hit detector that switches the threat it touches off, as the game does.
    scene::SceneObject& player = Object("Player", {0, 0, 0});
    player.AddBehaviour<Body>();
    scene::SceneObject& detector = Object("Detector", {0, 0, 0}, &player);
    BoxCollider& detectorBox = Box(detector, {1, 1, 1}, true);
    scene::SceneObject& threat = Object("Threat", {0, 0, 0.5f});
    BoxCollider& threatBox = Box(threat, {1, 1, 1}, false);
    scene::SceneObject& nearby = Object("Nearby", {0, 0, -0.5f});
    BoxCollider& nearbyBox = Box(nearby, {1, 1, 1}, true);
    RecorderOf(detector).onEvent = [&](Recorder&, Collider& other, bool enter) {
        if (enter && &other == &threatBox) other.object().SetActive(false);
    };

    Step();
    // The detector's side goes first (it joined first): once the threat is off, neither the
    // body's object nor the threat hears of that pair. The pair with the nearby trigger is
    // untouched.
    EXPECT_THAT(log, ElementsAre(Enter(detector, threatBox), Enter(detector, nearbyBox),
                                 Enter(player, nearbyBox), Enter(nearby, detectorBox)));
    EXPECT_FALSE(threat.activeSelf());
    log.clear();

    // Switched back on while still overlapping: a fresh enter (and the handler hits it again).
    threat.SetActive(true);
    Step();
    EXPECT_THAT(log, ElementsAre(Enter(detector, threatBox)));
    EXPECT_FALSE(threat.activeSelf());
}

TEST_F(WorldTest, HandlerMayDestroyAndAddThroughTheRealFrame) {
    scene::SceneObject& player = BodyCube("Player", {0, 0, 0});
    scene::SceneObject& gate = Object("Gate", {0, 0, 0});
    BoxCollider& gateBox = Box(gate, {3, 3, 3}, true);
    scene::SceneObject* added = nullptr;
    RecorderOf(gate).onEvent = [&](Recorder& self, Collider&, bool enter) {
        if (!enter || added) return;
        scene.Destroy(self.object());
        added = &Object("Added", {0, 0, 0});
        Box(*added, {2, 2, 2}, true);
    };

    for (int frame = 0; frame < 10; ++frame)
        engine.Frame(1.0 / 60.0);

    ASSERT_NE(added, nullptr);
    const BoxCollider& addedBox = *added->GetBehaviour<BoxCollider>();
    const BoxCollider& playerBox = *player.GetBehaviour<BoxCollider>();
    // The gate's pair entered once and vanished with it silently; the added trigger joined at
    // the next step.
    EXPECT_THAT(log, ElementsAre(Enter(player, gateBox), Enter(gate, playerBox),
                                 Enter(player, addedBox), Enter(*added, playerBox)));
    EXPECT_EQ(world.colliderCount(), 2);
}

TEST_F(WorldTest, HandlerDestroyingItsOwnSideMidDeliveryIsSafe) {
    // Every side destroys both objects and switches both off: under the sanitizers nothing may
    // touch a freed entry, and nothing more is delivered once both are off.
    scene::SceneObject& a = BodyCube("A", {0, 0, 0}, true);
    scene::SceneObject& b = BodyCube("B", {0, 0, 0}, true);
    for (scene::SceneObject* o : {&a, &b})
        RecorderOf(*o).onEvent = [&](Recorder&, Collider& other, bool) {
            scene.Destroy(a);
            scene.Destroy(b);
            other.object().SetActive(false);
        };
    Step();
    EXPECT_THAT(log, ElementsAre(Enter(a, *b.GetBehaviour<BoxCollider>())));
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(world.colliderCount(), 0);
    EXPECT_EQ(world.bodyCount(), 0);
}

// --- Order ----------------------------------------------------------------------------------

TEST_F(WorldTest, EventsFollowTheOrderInWhichCollidersJoined) {
    scene::SceneObject& player = BodyCube("Player", {10, 0, 0});
    BoxCollider& playerBox = *player.GetBehaviour<BoxCollider>();
    // Spread along z so that all three hold the player at z = 0; created far to near, so
    // neither creation order nor position explains the result.
    scene::SceneObject& t1 = Object("T1", {0, 0, 1.5f});
    scene::SceneObject& t2 = Object("T2", {0, 0, 0});
    scene::SceneObject& t3 = Object("T3", {0, 0, -1.5f});
    BoxCollider& b1 = Box(t1, {3, 3, 3}, true);
    BoxCollider& b2 = Box(t2, {3, 3, 3}, true);
    BoxCollider& b3 = Box(t3, {3, 3, 3}, true);
    b1.SetEnabled(false);
    b1.SetEnabled(true);  // joins again, now last
    Body& body = *player.GetBehaviour<Body>();
    body.MovePosition({0, 0, 0});
    Step();
    EXPECT_THAT(log, ElementsAre(Enter(player, b2), Enter(t2, playerBox), Enter(player, b3),
                                 Enter(t3, playerBox), Enter(player, b1), Enter(t1, playerBox)));
    log.clear();

    // Leaving one trigger and entering another in the same step: the exit comes first.
    body.MovePosition({0, 0, 2.6f});  // out of T2 and T3, still in T1
    Step();
    body.MovePosition({0, 0, -2.6f});  // out of T1, into T3
    Step();
    EXPECT_THAT(log, ElementsAre(Exit(player, b2), Exit(t2, playerBox), Exit(player, b3),
                                 Exit(t3, playerBox), Exit(player, b1), Exit(t1, playerBox),
                                 Enter(player, b3), Enter(t3, playerBox)));
}

// --- Layers ---------------------------------------------------------------------------------

TEST_F(WorldTest, LayerMatrixIsSymmetricAndAllCollideByDefault) {
    for (int a = 0; a < World::layerCount; ++a)
        for (int b = 0; b < World::layerCount; ++b)
            ASSERT_TRUE(world.GetLayerCollision(a, b)) << a << "," << b;
    world.SetLayerCollision(3, 17, false);
    EXPECT_FALSE(world.GetLayerCollision(3, 17));
    EXPECT_FALSE(world.GetLayerCollision(17, 3));
    EXPECT_TRUE(world.GetLayerCollision(3, 3));
    EXPECT_TRUE(world.GetLayerCollision(17, 16));
    world.SetLayerCollision(17, 3, true);
    EXPECT_TRUE(world.GetLayerCollision(3, 17));
}

struct LayerCase {
    const char* name;
    int triggerLayer, bodyLayer;
    int offA, offB;  // the pair switched off
    bool reports;
};

class LayerTest : public PhysicsFixture, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerTest, MatrixDecidesAndItsChangesReachOverlappingPairs) {
    const LayerCase& c = GetParam();
    world.SetLayerCollision(c.offA, c.offB, false);
    scene::SceneObject& gate = Object("Gate", {0, 0, 0});
    gate.SetLayer(c.triggerLayer);
    Box(gate, {2, 2, 2}, true);
    scene::SceneObject& player = BodyCube("Player", {0, 0, 0});
    player.SetLayer(c.bodyLayer);
    Step();
    EXPECT_EQ(log.size(), c.reports ? 2u : 0u);
    log.clear();

    // Flipping the matrix while the two still overlap takes effect at the next step.
    world.SetLayerCollision(c.offA, c.offB, true);
    Step();
    EXPECT_EQ(log.size(), c.reports ? 0u : 2u) << "switched on: enters if it did not before";
    log.clear();
    world.SetLayerCollision(c.triggerLayer, c.bodyLayer, false);
    Step();
    ASSERT_EQ(log.size(), 2u) << "switched off: the pair exits";
    EXPECT_FALSE(log[0].enter);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayerTest,
                         ::testing::Values(LayerCase{"PairOff", 3, 5, 3, 5, false},
                                           LayerCase{"PairOffTheOtherWay", 3, 5, 5, 3, false},
                                           LayerCase{"AnotherPairOff", 3, 5, 3, 4, true},
                                           LayerCase{"SameLayerOff", 7, 7, 7, 7, false},
                                           LayerCase{"HighestLayers", 31, 30, 30, 31, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldTest, ObjectLayerChangeIsReadAtTheNextStep) {
    world.SetLayerCollision(0, 9, false);
    scene::SceneObject& gate = Object("Gate", {0, 0, 0});
    Box(gate, {2, 2, 2}, true);
    scene::SceneObject& player = BodyCube("Player", {0, 0, 0});
    Step();
    ASSERT_EQ(log.size(), 2u);
    log.clear();
    player.SetLayer(9);
    Step();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_FALSE(log[0].enter);
    log.clear();
    player.SetLayer(4);
    Step();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].enter);
}

// --- Changes made by frame code -------------------------------------------------------------

struct ChangeCase {
    const char* name;
    std::function<void(scene::SceneObject& gate)> change;
};

class ChangeTest : public PhysicsFixture, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeTest, EachChangeIsPickedUpAtTheNextStep) {
    // The gate starts just out of reach of the player's cube; each change brings it in.
    scene::SceneObject& root = scene.Create("Root");
    scene::SceneObject& gate = Object("Gate", {0, 0, 2}, &root);
    Box(gate, {1, 1, 1}, true);
    BodyCube("Player", {0, 0, 0});
    Step();
    Step();
    ASSERT_THAT(log, IsEmpty());
    GetParam().change(gate);
    Step();
    EXPECT_EQ(log.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeTest,
    ::testing::Values(
        ChangeCase{"MovedDirectly",
                   [](scene::SceneObject& g) { g.transform().localPosition.z = 0.5f; }},
        ChangeCase{"ParentMoved",
                   [](scene::SceneObject& g) { g.parent()->transform().localPosition.z = -1.5f; }},
        // The gate comes to z = 0.4 and shrinks to a depth of 0.2.
        ChangeCase{"ParentScaled",
                   [](scene::SceneObject& g) { g.parent()->transform().localScale.z = 0.2f; }},
        ChangeCase{"Reparented",
                   [](scene::SceneObject& g) {
                       scene::SceneObject& holder = g.scene().Create("Holder");
                       holder.transform().localPosition.z = -1.5f;
                       g.transform().SetParent(&holder.transform(), false);
                   }},
        ChangeCase{"SizeGrown",
                   [](scene::SceneObject& g) { g.GetBehaviour<BoxCollider>()->size.z = 4; }},
        ChangeCase{"CenterMoved",
                   [](scene::SceneObject& g) { g.GetBehaviour<BoxCollider>()->center.z = -1.5f; }},
        ChangeCase{"SphereAdded",
                   [](scene::SceneObject& g) {
                       auto& ball = g.AddBehaviour<SphereCollider>();
                       ball.radius = 1.8f;
                       ball.isTrigger = true;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// A collider whose own object moves every step (a threat spinning on its segment) while its
// parents stand still, until one of them moves too.
struct AncestorCase {
    const char* name;
    std::function<void(scene::SceneObject& track, scene::SceneObject& slot)> move;
};

class AncestorTest : public PhysicsFixture, public ::testing::WithParamInterface<AncestorCase> {};

TEST_P(AncestorTest, AnAncestorMovedBetweenTheObjectsOwnMovesIsSeen) {
    // Track (z 5) -> Slot (z 5 in it) -> Gate: the gate starts at z 10, out of the player's reach;
    // each move brings it to the origin.
    scene::SceneObject& track = scene.Create("Track");
    track.transform().localPosition = {0, 0, 5};
    scene::SceneObject& slot = scene.Create("Slot", &track);
    slot.transform().localPosition = {0, 0, 5};
    scene::SceneObject& gate = Object("Gate", {0, 0, 0}, &slot);
    BoxCollider& gateBox = Box(gate, {1, 1, 1}, true);
    BodyCube("Player", {0, 0, 0});
    auto spin = [&] { gate.transform().Rotate({0, 0, 10}); };
    for (int i = 0; i < 3; ++i) {
        spin();
        Step();
    }
    ASSERT_THAT(log, IsEmpty());
    EXPECT_THAT(world.OverlapSphere({0, 0, 10}, 0.1f), ElementsAre(&gateBox));

    GetParam().move(track, slot);
    spin();
    Step();
    EXPECT_EQ(log.size(), 2u) << "the gate is still seen where its parents were";
    EXPECT_THAT(world.OverlapSphere({0, 0, 10}, 0.1f), IsEmpty());

    // Back out again while it goes on spinning: both sides leave.
    track.transform().localPosition = {0, 0, 50};
    spin();
    Step();
    EXPECT_EQ(log.size(), 4u);
    EXPECT_THAT(world.OverlapSphere(gate.transform().position(), 0.1f), ElementsAre(&gateBox));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AncestorTest,
    ::testing::Values(AncestorCase{"TrackMoved",
                                   [](scene::SceneObject& t, scene::SceneObject&) {
                                       t.transform().localPosition.z = -5;
                                   }},
                      AncestorCase{"SlotMoved",
                                   [](scene::SceneObject&, scene::SceneObject& s) {
                                       s.transform().localPosition.z = -5;
                                   }},
                      AncestorCase{"TrackTurned",
                                   [](scene::SceneObject& t, scene::SceneObject&) {
                                       t.transform().SetLocalEulerAngles({0, 180, 0});
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldTest, TriggerFlagIsReadAtTheNextStep) {
    scene::SceneObject& wall = Object("Wall", {0, 0, 0});
    BoxCollider& wallBox = Box(wall, {2, 2, 2}, false);
    BodyCube("Player", {0, 0, 0});
    Step();
    ASSERT_THAT(log, IsEmpty());
    wallBox.isTrigger = true;
    Step();
    EXPECT_EQ(log.size(), 2u);
}

// --- Bad input ------------------------------------------------------------------------------

TEST_F(WorldTest, ColliderWithNoVolumeSaysSoOnceAndJoinsWhenFixed) {
    LogCapture capture;
    BodyCube("Player", {0, 0, 0});
    scene::SceneObject& gate = Object("Gate", {0, 0, 0});
    auto& capsule = gate.AddBehaviour<CapsuleCollider>();
    capsule.isTrigger = true;
    capsule.direction = 3;
    scene::SceneObject& other = Object("Other", {0, 0, 0});
    BoxCollider& otherBox = Box(other, {1, 1, 1}, true);
    otherBox.size.x = std::nanf("");
    Step();
    Step();
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_THAT(capture.lines[0], ::testing::HasSubstr("'Gate'"));
    EXPECT_THAT(capture.lines[0], ::testing::HasSubstr("direction"));
    EXPECT_THAT(capture.lines[1], ::testing::HasSubstr("'Other'"));
    EXPECT_THAT(capture.lines[1], ::testing::HasSubstr("not a finite number"));
    EXPECT_THAT(log, IsEmpty());

    capsule.direction = 2;
    otherBox.size.x = 1;
    Step();
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(capture.lines.size(), 2u);
}

TEST_F(WorldTest, BadCallsSayWhatAndWhere) {
    LogCapture capture;
    world.SetLayerCollision(32, 0, false);
    world.SetLayerCollision(0, -1, false);
    EXPECT_TRUE(world.GetLayerCollision(0, 0));
    EXPECT_FALSE(world.GetLayerCollision(0, 32));
    EXPECT_THAT(world.OverlapSphere({0, 0, 0}, -1.0f), IsEmpty());
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 10.0f));

    scene::Scene bare;  // a scene outside any engine
    scene::SceneObject& loose = bare.Create("Loose");
    loose.AddBehaviour<BoxCollider>();
    loose.AddBehaviour<Body>().MovePosition({1, 2, 3});

    scene::SceneObject& player = BodyCube("Player", {0, 0, 0});
    player.GetBehaviour<Body>()->MovePosition({0, std::nanf(""), 0});
    Step();
    EXPECT_EQ(player.transform().position(), glm::vec3(0.0f));

    ASSERT_EQ(capture.lines.size(), 7u);
    EXPECT_THAT(capture.lines[0], ::testing::HasSubstr("SetLayerCollision(32, 0)"));
    EXPECT_THAT(capture.lines[1], ::testing::HasSubstr("SetLayerCollision(0, -1)"));
    EXPECT_THAT(capture.lines[2], ::testing::HasSubstr("OverlapSphere"));
    EXPECT_THAT(capture.lines[3], ::testing::HasSubstr("Raycast"));
    EXPECT_THAT(capture.lines[4], ::testing::HasSubstr("collider on 'Loose'"));
    EXPECT_THAT(capture.lines[5], ::testing::HasSubstr("body on 'Loose'"));
    EXPECT_THAT(capture.lines[6], ::testing::HasSubstr("MovePosition on 'Player'"));
    EXPECT_EQ(world.colliderCount(), 1);
}

// --- Queries --------------------------------------------------------------------------------

TEST_F(WorldTest, OverlapSphereFindsWhatItTouchesNow) {
    scene::SceneObject& far = Object("Far", {0, 0, 10});
    BoxCollider& farBox = Box(far, {1, 1, 1}, false);
    scene::SceneObject& near = Object("Near", {0, 0, 1.2f});
    BoxCollider& nearBox = Box(near, {1, 1, 1}, true);
    scene::SceneObject& masked = Object("Masked", {0, 0, 0});
    masked.SetLayer(6);
    BoxCollider& maskedBox = Box(masked, {1, 1, 1}, false);
    Step();

    EXPECT_THAT(world.OverlapSphere({0, 0, 0}, 1.0f), ElementsAre(&nearBox, &maskedBox));
    EXPECT_THAT(world.OverlapSphere({0, 0, 0}, 1.0f, ~(1u << 6)), ElementsAre(&nearBox));
    EXPECT_THAT(world.OverlapSphere({0, 0, 0}, 0.6f), ElementsAre(&maskedBox))
        << "Near's face is at 0.7";
    // Moved since the last step, and one added since: a query sees the scene as it is.
    far.transform().localPosition.z = -1.0f;
    scene::SceneObject& fresh = Object("Fresh", {1, 0, 0});
    auto& freshBall = fresh.AddBehaviour<SphereCollider>();
    EXPECT_THAT(world.OverlapSphere({0, 0, 0}, 1.0f),
                ElementsAre(&farBox, &nearBox, &maskedBox, &freshBall));

    // A query between steps changes nothing about the events of the next step.
    scene::SceneObject& player = BodyCube("Player", {0, 0, 1.2f});
    EXPECT_EQ(world.OverlapSphere({0, 0, 1.2f}, 0.1f).size(), 2u);
    Step();
    EXPECT_THAT(
        log, ElementsAre(Enter(near, *player.GetBehaviour<BoxCollider>()), Enter(player, nearBox)));
}

TEST_F(WorldTest, RaycastHitsTheNearestOnTheMask) {
    scene::SceneObject& a = Object("A", {0, 0, 5});
    BoxCollider& aBox = Box(a, {2, 2, 2}, false);
    scene::SceneObject& b = Object("B", {0, 0, 10});
    b.SetLayer(2);
    BoxCollider& bBox = Box(b, {2, 2, 2}, true);
    scene::SceneObject& c = Object("C", {0, 0, 20});
    c.AddBehaviour<SphereCollider>().radius = 1.0f;
    Step();

    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 2}, 100.0f, &hit));
    EXPECT_EQ(hit.collider, &aBox);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, &hit, 1u << 2));
    EXPECT_EQ(hit.collider, &bBox);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);

    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 3.9f)) << "A begins at 4";
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 1, 0}, 100.0f));

    // From inside A the ray does not hit A, only what lies beyond.
    ASSERT_TRUE(world.Raycast({0, 0, 5}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_EQ(hit.collider, &bBox);
}

}  // namespace
}  // namespace physics::testing
