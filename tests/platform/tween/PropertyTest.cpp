// PropertyTest: each kind of property reads, writes and blends its own field and nothing else.
#include <memory>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "TweenFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Group.h"

namespace {

using tween::Property;

// The angle in degrees between two rotations, whichever sign their quaternions carry.
float DegreesBetween(const glm::quat& a, const glm::quat& b) {
    // A quaternion and its negative are the same rotation, so abs folds the two signs together.
    // min caps a dot product that rounding has pushed just above 1, for which acos would return
    // NaN.
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    // The dot of two unit quaternions is the cosine of half the angle between them, hence the
    // doubling: for a quarter turn d is about 0.7071, acos gives 45 degrees and the result is 90.
    return glm::degrees(2.0f * std::acos(d));
}

class PropertyTest : public TweenFixture {};

TEST_F(PropertyTest, TransformPropertiesTouchOnlyTheirOwnField) {
    transform.localPosition = {1, 2, 3};
    transform.localScale = {4, 5, 6};
    // The 7s sit in the components LocalX must ignore, so a write that leaked into y or z would
    // show up as a 7 in the next check.
    Property::LocalX(transform).Write({9, 7, 7, 7});
    EXPECT_EQ(transform.localPosition, glm::vec3(9, 2, 3));
    EXPECT_EQ(Property::LocalX(transform).Read().x, 9.0f);

    Property::LocalPosition(transform).Write({-1, -2, -3, 7});
    EXPECT_EQ(transform.localPosition, glm::vec3(-1, -2, -3));
    EXPECT_EQ(transform.localScale, glm::vec3(4, 5, 6));

    Property::LocalScale(transform).Write({2, 2, 2, 7});
    EXPECT_EQ(transform.localScale, glm::vec3(2));
    EXPECT_EQ(transform.localPosition, glm::vec3(-1, -2, -3));
    // glm::quat takes w first, so this is the identity: neither the position nor the scale writes
    // have disturbed the rotation.
    EXPECT_EQ(transform.localRotation, glm::quat(1, 0, 0, 0));
}

TEST_F(PropertyTest, RotationRoundTripsThroughTheVec4) {
    const glm::quat q = scene::Euler({10, 20, 30});
    const Property p = Property::LocalRotation(transform);
    // The vec4 carries a rotation as x, y, z, w, while the glm::quat constructor takes w first.
    // Code that converts between the two has to reorder by hand.
    p.Write(glm::vec4(q.x, q.y, q.z, q.w));
    EXPECT_EQ(transform.localRotation, q);
    EXPECT_EQ(p.Read(), glm::vec4(q.x, q.y, q.z, q.w));
}

TEST_F(PropertyTest, BehaviourTargetsKnowTheirObject) {
    auto& group = object.AddBehaviour<ui::Group>();
    auto& graphic = object.AddBehaviour<ui::Graphic>();
    auto& camera = object.AddBehaviour<render::Camera>();
    for (const Property& p : {Property::GroupAlpha(group), Property::GraphicColor(graphic),
                              Property::FieldOfView(camera)}) {
        EXPECT_EQ(p.object(), &object);
        EXPECT_NE(p.behaviour(), nullptr);
    }
    EXPECT_EQ(Property::LocalPosition(transform).object(), &object);
    // A transform property still reports its scene object, but it has no behaviour to name, so
    // callers must expect null here.
    EXPECT_EQ(Property::LocalPosition(transform).behaviour(), nullptr);

    Property::FieldOfView(camera).Write({75, 0, 0, 0});
    EXPECT_EQ(camera.fieldOfView, 75.0f);
    Property::GraphicColor(graphic).Write({0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(graphic.color, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST_F(PropertyTest, GroupAlphaStaysWithinZeroToOne) {
    auto& group = object.AddBehaviour<ui::Group>();
    const Property p = Property::GroupAlpha(group);
    // An overshooting ease hands Write values like this: blending 0 to 1 at 1.08 gives 1.08. The
    // clamp belongs to the write, since Blend itself lets values run past the end.
    p.Write({1.08f, 0, 0, 0});
    EXPECT_EQ(group.alpha, 1.0f);
    p.Write({-0.2f, 0, 0, 0});
    EXPECT_EQ(group.alpha, 0.0f);
    p.Write({0.4f, 0, 0, 0});
    EXPECT_FLOAT_EQ(group.alpha, 0.4f);
}

TEST_F(PropertyTest, MaterialColourIsWrittenThroughTheSharedMaterial) {
    auto material = std::make_shared<render::Material>();
    const Property p = Property::MaterialColor(material);
    // A material is shared and belongs to no scene object, so there is no owner to report.
    EXPECT_EQ(p.object(), nullptr);
    p.Write({0.5f, 0.25f, 0, 1});
    EXPECT_EQ(material->color, glm::vec4(0.5f, 0.25f, 0, 1));

    // A null material moves nothing, and reading it does not crash.
    const Property none = Property::MaterialColor(nullptr);
    EXPECT_EQ(none.kind(), Property::Kind::None);
    none.Write({1, 1, 1, 1});
    EXPECT_EQ(none.Read(), glm::vec4(0));
}

TEST_F(PropertyTest, VectorsBlendStraightAndOvershootWithTheEase) {
    const Property p = Property::LocalPosition(transform);
    EXPECT_EQ(p.Blend({0, 0, 0, 0}, {4, 8, -4, 0}, 0.25f), glm::vec4(1, 2, -1, 0));
    // The fraction is not clamped: at 1.5 the x component goes to 4 * 1.5 = 6, past its end of 4.
    EXPECT_EQ(p.Blend({0, 0, 0, 0}, {4, 8, -4, 0}, 1.5f), glm::vec4(6, 12, -6, 0));
}

// One blend case. The angles are Euler degrees, and e is the fraction after easing, so it may
// exceed 1.
struct Turn {
    glm::vec3 fromDegrees;
    glm::vec3 toDegrees;
    float e;
    glm::vec3 expectedDegrees;
};

class RotationBlend : public PropertyTest, public ::testing::WithParamInterface<Turn> {};

TEST_P(RotationBlend, TurnsTheShortWayAtAnEvenSpeed) {
    const Turn turn = GetParam();
    const Property p = Property::LocalRotation(transform);
    const glm::quat a = scene::Euler(turn.fromDegrees), b = scene::Euler(turn.toDegrees);
    const glm::vec4 v =
        p.Blend(glm::vec4(a.x, a.y, a.z, a.w), glm::vec4(b.x, b.y, b.z, b.w), turn.e);
    // Back from the vec4's w-last order to the constructor's w-first order.
    const glm::quat got(v.w, v.x, v.y, v.z);
    // Length is checked on its own because DegreesBetween normalizes its inputs and would hide a
    // result that is not a unit quaternion.
    EXPECT_NEAR(glm::length(got), 1.0f, 1e-5f);
    // The results are compared by angle, not component by component, because a blend may come out
    // with the opposite sign and still be the right rotation.
    EXPECT_LT(DegreesBetween(got, scene::Euler(turn.expectedDegrees)), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    ShortestPath, RotationBlend,
    ::testing::Values(
        // 350 to 10 about z crosses 0, not 180.
        Turn{{0, 0, 350}, {0, 0, 10}, 0.5f, {0, 0, 0}},
        Turn{{0, 0, 350}, {0, 0, 10}, 0.25f, {0, 0, 355}},
        // 0 to 190 goes back through 275 (-85), the 170-degree way.
        Turn{{0, 0, 0}, {0, 0, 190}, 0.5f, {0, 0, 275}},
        // A quarter of the time is a quarter of the angle (a straight blend would give ~324).
        Turn{{0, 0, 0}, {0, 0, 190}, 0.25f, {0, 0, 317.5f}},
        // 360 is the same turn as 0 with the quaternion's sign flipped: nothing moves.
        Turn{{0, 0, 0}, {0, 0, 360}, 0.5f, {0, 0, 0}},
        // An overshooting ease carries on past the end.
        Turn{{0, 0, 0}, {0, 0, 40}, 1.1f, {0, 0, 44}},
        Turn{{0, 90, 0}, {0, 0, 0}, 0.5f, {0, 45, 0}}));

}  // namespace
