// PathSearchTest: hand-made rings of threats that can and cannot be steered through.
#include "fairness/PathSearch.h"

#include <cmath>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

namespace {

constexpr float kPi = 3.14159265358979f;

// A still box of the game's size in front of a lane's wall.
fairness::Obstacle LaneBox(int lane, float z) {
    const float a = static_cast<float>(lane) * kPi / 4;
    fairness::Obstacle o;
    o.centre = {1.75f * std::sin(a), -1.75f * std::cos(a), z};
    o.halfExtents = {0.6f, 0.25f, 0.25f};
    o.angle = a;
    return o;
}

struct Ring {
    float z;
    std::vector<int> blocked;  // lanes
};

// A run at `speed` from z 0 until past the last ring, turning as fast as a level-1 run.
fairness::Recording RunThrough(const std::vector<Ring>& rings, float speed) {
    fairness::Recording run;
    run.speed = speed;
    run.rotationSpeed = 15.0f;
    float end = 0.0f;
    for (const Ring& r : rings)
        end = std::max(end, r.z + 2.0f);
    for (float z = speed * run.stepSeconds; z < end; z += speed * run.stepSeconds) {
        run.AddStep(z);
        for (const Ring& r : rings)
            if (std::abs(r.z - z) < 3.0f)
                for (int lane : r.blocked)
                    run.AddObstacle(LaneBox(lane, r.z));
    }
    return run;
}

std::vector<int> AllBut(std::vector<int> free) {
    std::vector<int> blocked;
    for (int lane = 0; lane < 8; ++lane)
        if (std::find(free.begin(), free.end(), lane) == free.end()) blocked.push_back(lane);
    return blocked;
}

struct PathCase {
    const char* name;
    std::vector<Ring> rings;
    float speed;
    float pressInterval;
    bool through;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class PathCases : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathCases, FindsAWayThroughOnlyWhereThereIsOne) {
    const PathCase& c = GetParam();
    fairness::Steering steering;
    steering.pressInterval = c.pressInterval;
    const fairness::Path path = fairness::BestPath(RunThrough(c.rings, c.speed), steering);
    if (c.through) {
        EXPECT_GT(path.margin, 0.1f) << c.name;
        EXPECT_EQ(path.blockedStep, -1) << c.name;
    } else {
        EXPECT_EQ(path.margin, 0.0f) << c.name;
        EXPECT_GE(path.blockedStep, 0) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rings, PathCases,
    ::testing::Values(
        PathCase{"every lane blocked", {{20, AllBut({})}}, 15, 0.1f, false},
        PathCase{"one lane free, far from the start", {{20, AllBut({4})}}, 15, 0.1f, true},
        PathCase{"two rings with the same free lane",
                 {{20, AllBut({3})}, {22, AllBut({3})}},
                 25,
                 0.1f,
                 true},
        // Half a turn between rings 0.08 s apart is more than any roll can do.
        PathCase{"the next free lane half a turn away",
                 {{20, AllBut({0})}, {22, AllBut({4})}},
                 25,
                 0.1f,
                 false},
        PathCase{
            "the same, with time to roll", {{20, AllBut({0})}, {40, AllBut({4})}}, 15, 0.1f, true},
        // One lane further each ring, rings 0.23 s apart: a press every ring.
        PathCase{"a staircase, presses fast enough",
                 {{20, AllBut({1})}, {23.5f, AllBut({2})}, {27, AllBut({3})}, {30.5f, AllBut({4})}},
                 15,
                 0.1f,
                 true},
        PathCase{"a staircase, presses too slow",
                 {{20, AllBut({1})}, {23.5f, AllBut({2})}, {27, AllBut({3})}, {30.5f, AllBut({4})}},
                 15,
                 0.3f,
                 false}));

TEST(PathSearch, TheMarginIsTheNarrowestSqueeze) {
    // Only lane 0 open: the best path stays there, and its margin is the gap a still player in
    // the middle of that lane keeps to the boxes on either side.
    const fairness::Recording run = RunThrough({{20, AllBut({0})}}, 15);
    const fairness::Path path = fairness::BestPath(run, {});
    float neighbours = 1.0f;
    for (int lane : {1, 7})
        neighbours =
            std::min(neighbours, fairness::Clearance(run.detector, 0, 20, LaneBox(lane, 20), 1.0f));
    EXPECT_NEAR(path.margin, std::min(neighbours, fairness::Steering{}.cap), 0.02f);
    EXPECT_NEAR(run.playerZ[path.tightestStep], 20.0f, 1.0f);
}

TEST(PathSearch, AnEmptyRunHasTheWholeCap) {
    const fairness::Path path = fairness::BestPath(RunThrough({{20, {}}}, 15), {});
    EXPECT_FLOAT_EQ(path.margin, fairness::Steering{}.cap);
    EXPECT_EQ(path.blockedStep, -1);
}

}  // namespace
