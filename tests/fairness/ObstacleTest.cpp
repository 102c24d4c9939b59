// ObstacleTest: the gap between the player's hit box and a threat, across the tunnel and along it.
#include "fairness/Obstacle.h"

#include <cmath>

#include <ostream>

#include <gtest/gtest.h>

namespace {

using fairness::Clearance;
using fairness::Detector;
using fairness::Obstacle;

constexpr float kCap = 10.0f;
constexpr float kPi = 3.14159265358979f;

Obstacle Box(glm::vec3 centre, glm::vec3 half, float angle = 0.0f) {
    Obstacle o;
    o.kind = Obstacle::Kind::Box;
    o.centre = centre;
    o.halfExtents = half;
    o.angle = angle;
    return o;
}

Obstacle Ball(glm::vec3 centre, float radius) {
    Obstacle o;
    o.kind = Obstacle::Kind::Sphere;
    o.centre = centre;
    o.radius = radius;
    return o;
}

struct GapCase {
    const char* name;
    float roll;  // degrees
    Obstacle obstacle;
    float gap;
};

void PrintTo(const GapCase& c, std::ostream* os) {
    *os << c.name;
}

class ClearanceCases : public ::testing::TestWithParam<GapCase> {};

// The hit box is 0.5 a side, 1.75 below the axis, at z 0 (the player's z is 0).
TEST_P(ClearanceCases, MeasuresTheGap) {
    const GapCase& c = GetParam();
    EXPECT_NEAR(Clearance(Detector{}, c.roll, 0.0f, c.obstacle, kCap), c.gap, 1e-4f) << c.name;
}

const float kDiagonal = std::sqrt(0.5f * 0.5f + 0.5f * 0.5f);

INSTANTIATE_TEST_SUITE_P(
    Shapes, ClearanceCases,
    ::testing::Values(
        GapCase{"in the same place", 0, Box({0, -1.75f, 0}, {0.6f, 0.25f, 0.25f}), 0.0f},
        GapCase{"beside it", 0, Box({1.0f, -1.75f, 0}, {0.25f, 0.25f, 0.25f}), 0.5f},
        GapCase{"ahead of it", 0, Box({0, -1.75f, 1.0f}, {0.25f, 0.25f, 0.25f}), 0.5f},
        GapCase{"beside and ahead", 0, Box({1.0f, -1.75f, 1.0f}, {0.25f, 0.25f, 0.25f}), kDiagonal},
        // Rolled a quarter turn the hit box sits at (1.75, 0): the box below is far away and
        // one beside that place is close.
        GapCase{"rolled away", 90, Box({0, -1.75f, 0}, {0.25f, 0.25f, 0.25f}),
                std::sqrt(1.25f * 1.25f + 1.25f * 1.25f)},
        GapCase{"rolled onto it", 90, Box({1.75f, 0.8f, 0}, {0.25f, 0.25f, 0.25f}), 0.3f},
        // A diamond (a square turned 45 degrees) reaches 0.25 * sqrt 2 towards the box.
        GapCase{"a turned box", 0, Box({1.0f, -1.75f, 0}, {0.25f, 0.25f, 0.25f}, kPi / 4),
                1.0f - 0.25f - 0.25f * std::sqrt(2.0f)},
        GapCase{"a ball beside it", 0, Ball({1.0f, -1.75f, 0}, 0.25f), 0.5f},
        GapCase{"a ball off its corner", 0, Ball({0.75f, -1.0f, 0}, 0.2f),
                std::sqrt(0.5f * 0.5f + 0.5f * 0.5f) - 0.2f},
        GapCase{"a ball around it", 0, Ball({0, -1.75f, 0}, 1.0f), 0.0f}));

TEST(Clearance, NeverAboveTheCap) {
    EXPECT_FLOAT_EQ(Clearance(Detector{}, 0, 0, Box({0, -1.75f, 40}, glm::vec3(0.25f)), 0.6f),
                    0.6f);
    EXPECT_FLOAT_EQ(Clearance(Detector{}, 0, 0, Box({0, 1.75f, 0}, glm::vec3(0.25f)), 0.6f), 0.6f);
}

// Two long thin boxes crossing like a plus sign overlap with no corner inside the other.
TEST(RectangleGap, CrossingBoxesOverlapWithNoCornerInside) {
    EXPECT_EQ(fairness::RectangleGap({0, 0}, {1.0f, 0.1f}, 0, {0, 0}, {1.0f, 0.1f}, kPi / 2), 0);
    EXPECT_NEAR(fairness::RectangleGap({0, 0}, {1.0f, 0.1f}, 0, {0, 2.0f}, {1.0f, 0.1f}, 0), 1.8f,
                1e-5f);
}

}  // namespace
