// ClockTest: frame time cap, time scale, fixed steps, and the seeded random source.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/clock/Clock.h"
#include "platform/clock/Random.h"

namespace {

// Feeds the clock and the seeded random source fixed inputs, then checks exact totals, step counts
// and bounds. Each test builds its own objects, so no state passes between tests. Clock tests set
// the scale before BeginFrame and read the results after it.
TEST(Clock, FrameTimeIsCappedAndScaled) {
    clocks::Clock c;
    c.BeginFrame(0.5);
    EXPECT_DOUBLE_EQ(c.unscaledDeltaTime(), 0.1f);
    c.timeScale = 0.5f;
    c.BeginFrame(0.04);
    EXPECT_FLOAT_EQ(c.deltaTime(), 0.02f);
    // Game time is 0.1 + 0.04 * 0.5 = 0.12. The tolerance is tight enough that summing float
    // deltas would miss it.
    EXPECT_NEAR(c.time(), 0.12, 1e-9);
    EXPECT_NEAR(c.unscaledTime(), 0.14, 1e-9);
    EXPECT_EQ(c.frameCount(), 2);
}

TEST(Clock, FixedStepsDrawOnTheAccumulator) {
    clocks::Clock c;
    int steps = 0;
    for (int i = 0; i < 60; ++i) {
        c.BeginFrame(1.0 / 60.0);
        // A frame holds five sixths of a step, so the remainder must carry over; dropping it would
        // give 0 steps.
        steps += c.physicsSteps();
    }
    EXPECT_EQ(steps, 50);  // one second of 0.02 s steps
}

TEST(Clock, TimeScaleZeroStopsStepsAndTheGameClock) {
    clocks::Clock c;
    c.timeScale = 0.0f;
    for (int i = 0; i < 10; ++i) {
        c.BeginFrame(1.0 / 60.0);
        EXPECT_EQ(c.physicsSteps(), 0);
    }
    EXPECT_EQ(c.time(), 0.0);
    EXPECT_GT(c.unscaledTime(), 0.16);
}

TEST(Clock, CatchUpIsBoundedAndTheBacklogDropped) {
    clocks::Clock c;
    c.timeScale = 10.0f;  // a 0.1 s frame asks for 50 steps
    c.BeginFrame(0.1);
    EXPECT_EQ(c.physicsSteps(), clocks::Clock::maxStepsPerFrame);
    c.timeScale = 1.0f;
    c.BeginFrame(0.001);
    // 0.001 s is less than one step, so a 0 here proves the earlier backlog is gone.
    EXPECT_EQ(c.physicsSteps(), 0);
}

TEST(Random, SameSeedSameSequence) {
    clocks::Random a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        differs |= x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
}

TEST(Random, RangesHoldTheirBounds) {
    clocks::Random r(3);
    struct Case {
        int min, max, expectMin, expectMax;
    };
    // The upper bound is exclusive, and an empty or reversed range gives min.
    const Case cases[] = {{0, 8, 0, 7}, {-3, 3, -3, 2}, {5, 6, 5, 5}, {5, 5, 5, 5}, {9, 2, 9, 9}};
    for (const auto& c : cases) {
        int lo = INT32_MAX, hi = INT32_MIN;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.min, c.max);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_EQ(lo, c.expectMin) << c.min << ".." << c.max;
        EXPECT_EQ(hi, c.expectMax) << c.min << ".." << c.max;
    }
    for (int i = 0; i < 2000; ++i) {
        const float f = r.Range(-2.0f, 2.0f);
        EXPECT_GE(f, -2.0f);
        EXPECT_LE(f, 2.0f);
        EXPECT_LE(glm::length(r.InsideUnitSphere()), 1.0f);
    }
}

TEST(Random, IntegerRangeIsUniform) {
    clocks::Random r(11);
    int counts[8] = {};
    const int n = 80000;
    for (int i = 0; i < n; ++i)
        ++counts[r.Range(0, 8)];
    // Expects 10000 per bucket, give or take 500.
    for (int c : counts)
        EXPECT_NEAR(c, n / 8, n / 8 * 0.05);
}

}  // namespace
