// EaseTest: each ease at points worked out by hand from its curve.
#include <gtest/gtest.h>

#include "platform/tween/Ease.h"

namespace {

using tween::Ease;

// One sample of a curve: the ease, the progress put in and the value that should come out.
struct Point {
    Ease ease;
    float t;
    float expected;
};

class EaseAt : public ::testing::TestWithParam<Point> {};

TEST_P(EaseAt, GivesTheCurvesValue) {
    const Point p = GetParam();
    // The tolerance covers float rounding in the sine and back curves; the exact end points are
    // tested separately below.
    EXPECT_NEAR(tween::Evaluate(p.ease, p.t), p.expected, 1e-5f)
        << "ease " << static_cast<int>(p.ease) << " at " << p.t;
}

// The second half of an in-out curve mirrors the first: InOutQuad at 0.75 is 1 - 2 * 0.25^2 =
// 0.875, and InOutCubic there is 1 - 4 * 0.25^3 = 0.9375.
INSTANTIATE_TEST_SUITE_P(
    KnownPoints, EaseAt,
    ::testing::Values(
        Point{Ease::Linear, 0.25f, 0.25f}, Point{Ease::Linear, 0.8f, 0.8f},
        Point{Ease::InQuad, 0.5f, 0.25f}, Point{Ease::InQuad, 0.25f, 0.0625f},
        Point{Ease::OutQuad, 0.5f, 0.75f}, Point{Ease::OutQuad, 0.25f, 0.4375f},
        Point{Ease::InOutQuad, 0.25f, 0.125f}, Point{Ease::InOutQuad, 0.5f, 0.5f},
        Point{Ease::InOutQuad, 0.75f, 0.875f}, Point{Ease::InCubic, 0.5f, 0.125f},
        Point{Ease::OutCubic, 0.5f, 0.875f}, Point{Ease::InOutCubic, 0.25f, 0.0625f},
        Point{Ease::InOutCubic, 0.75f, 0.9375f},
        // 1 - cos(pi/4), sin(pi/4), (1 - cos(pi/4)) / 2
        Point{Ease::InSine, 0.5f, 0.29289322f}, Point{Ease::OutSine, 0.5f, 0.70710678f},
        Point{Ease::InOutSine, 0.25f, 0.14644661f}, Point{Ease::InOutSine, 0.5f, 0.5f},
        // 2.70158 t^3 - 1.70158 t^2 at 0.5; OutBack mirrors it, and peaks above 1
        Point{Ease::InBack, 0.5f, -0.0876975f}, Point{Ease::OutBack, 0.5f, 1.0876975f},
        Point{Ease::OutBack, 0.25f, 0.81740969f}));

// Kept by hand, so a new ease is covered by the two tests below only once it is added here.
const Ease every[] = {Ease::Linear,  Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,
                      Ease::InCubic, Ease::OutCubic,  Ease::InOutCubic, Ease::InSine,
                      Ease::OutSine, Ease::InOutSine, Ease::InBack,     Ease::OutBack};

// Compared exactly, because a curve's formula alone could miss 1 by a rounding error and leave a
// finished tween just off its target.
TEST(Ease, EveryEaseStartsAtExactlyZeroAndEndsAtExactlyOne) {
    for (Ease e : every) {
        EXPECT_EQ(tween::Evaluate(e, 0.0f), 0.0f) << static_cast<int>(e);
        EXPECT_EQ(tween::Evaluate(e, 1.0f), 1.0f) << static_cast<int>(e);
    }
}

// Without the clamp, InQuad would give 0.25 at -0.5 and 2.25 at 1.5.
TEST(Ease, ProgressOutsideZeroToOneIsClamped) {
    for (Ease e : every) {
        EXPECT_EQ(tween::Evaluate(e, -0.5f), 0.0f) << static_cast<int>(e);
        EXPECT_EQ(tween::Evaluate(e, 1.5f), 1.0f) << static_cast<int>(e);
    }
}

}  // namespace
