// RunRecorderTest: runs of the real game scene on small hand-made levels, recorded and searched.
#include "fairness/RunRecorder.h"

#include <algorithm>

#include <ostream>

#include <gtest/gtest.h>

#include "fairness/PathSearch.h"

namespace {

// One level of eight slots of the given pattern (boxes of the game's size in front of the walls).
content::LevelFile OneLevel(ThreatTypes type, int maxThreats, int threatChance,
                            ThreatShape shape = ThreatShape::Box) {
    content::LevelFile file;
    content::LevelSpec level;
    level.maxThreats = maxThreats;
    level.threatChance = threatChance;
    for (int k = 0; k < 8; ++k) {
        content::ThreatSpec t;
        t.type = type;
        t.shape = shape;
        if (shape == ThreatShape::Sphere) t.size = glm::vec3(0.8f);
        level.slots.push_back({false, {t}});
    }
    file.levels.push_back(level);
    return file;
}

TEST(RunRecorder, RecordsARunAtTheLevelsSpeedAndTurningRate) {
    const auto run = fairness::RecordRun(OneLevel(ThreatTypes::Spin, 2, 100), {0, false, 3, 40});
    ASSERT_EQ(run.problem, "");
    EXPECT_EQ(run.speed, 15.0f);
    EXPECT_EQ(run.rotationSpeed, 15.0f);
    EXPECT_GE(run.segmentsPassed, 40);
    EXPECT_GT(run.threatsPlaced, 20);
    // The player moves on by the speed every physics step.
    ASSERT_GT(run.steps(), 100);
    EXPECT_NEAR(run.playerZ[100] - run.playerZ[99], 15.0f * run.stepSeconds, 1e-3f);
    EXPECT_EQ(run.detector.offset, glm::vec3(0.0f, -1.75f, 0.0f));
    EXPECT_EQ(run.detector.halfExtents, glm::vec3(0.25f));
}

// Eight still boxes a segment can close every lane; moved off the walls to the tunnel's axis, the
// box of one slot leaves its lane open whatever the draw.
TEST(RunRecorder, EveryLaneClosedHasNoPathAndOneLaneOpenHasOne) {
    content::LevelFile closed = OneLevel(ThreatTypes::OpenCloseLeft, 8, 100);
    const fairness::Path none =
        fairness::BestPath(fairness::RecordRun(closed, {0, false, 5, 60}), {});
    EXPECT_EQ(none.margin, 0.0f);
    EXPECT_GE(none.blockedStep, 0);

    content::LevelFile open = closed;
    open.levels[0].slots[5].threats[0].at = {0.0f, 0.0f};
    const fairness::Path through =
        fairness::BestPath(fairness::RecordRun(open, {0, false, 5, 60}), {});
    EXPECT_GT(through.margin, 0.1f);
    EXPECT_EQ(through.blockedStep, -1);
}

struct SightCase {
    const char* name;
    ThreatTypes type;
    ThreatShape shape;
    bool late;  // some threat reaches the player less than half a second after it showed up
};

void PrintTo(const SightCase& c, std::ostream* os) {
    *os << c.name;
}

class Sightings : public ::testing::TestWithParam<SightCase> {};

// A coming threat keeps the ground it travelled when it is switched off, so the next time its
// slot is chosen it shows up much nearer the player; a spinning one always shows up far ahead.
TEST_P(Sightings, SayHowLongAThreatWasInSight) {
    const SightCase& c = GetParam();
    const auto run = fairness::RecordRun(OneLevel(c.type, 2, 100, c.shape), {0, false, 9, 150});
    ASSERT_EQ(run.problem, "");
    ASSERT_FALSE(run.sightings.empty());
    float shortest = 1e9f;
    for (const fairness::Sighting& s : run.sightings)
        shortest = std::min(shortest, s.warning);
    if (c.late)
        EXPECT_LT(shortest, 0.5f) << c.name;
    else
        EXPECT_GT(shortest, 1.0f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, Sightings,
    ::testing::Values(SightCase{"spinning", ThreatTypes::Spin, ThreatShape::Box, false},
                      SightCase{"coming", ThreatTypes::Coming, ThreatShape::Sphere, true}));

TEST(RunRecorder, CrazyModeThreatsPulseInSize) {
    const auto run = fairness::RecordRun(OneLevel(ThreatTypes::Spin, 2, 100), {0, true, 4, 40});
    ASSERT_EQ(run.problem, "");
    float smallest = 1e9f, largest = 0.0f;
    for (const fairness::Obstacle& o : run.obstacles) {
        smallest = std::min(smallest, o.halfExtents.x);
        largest = std::max(largest, o.halfExtents.x);
    }
    EXPECT_NEAR(largest, 0.6f, 0.01f);
    EXPECT_LT(smallest, 0.6f * 0.8f);
}

// A busy level at the top speed (the 34th level of a file runs at 25 units a second): the best
// path the search finds, pressed through the game's own keys, gets through where standing still
// does not. This ties the search's roll, timing and volumes to the game's.
TEST(RunRecorder, TheBestPathPressedThroughTheKeysIsNeverStruck) {
    content::LevelFile file = OneLevel(ThreatTypes::Spin, 2, 100);
    std::vector<content::SlotSpec>& slots = file.levels[0].slots;
    const auto set = [&](int slot, ThreatTypes type, glm::vec3 size, float min, float max) {
        content::ThreatSpec& t = slots[slot].threats[0];
        t.type = type;
        t.size = size;
        t.minValue = min;
        t.maxValue = max;
    };
    set(1, ThreatTypes::LeftRight, {1.0f, 0.5f, 0.5f}, -0.6f, 0.6f);
    set(2, ThreatTypes::SpinLeftRight, {1.0f, 0.4f, 0.4f}, -0.5f, 0.5f);
    set(3, ThreatTypes::SpinBack, {1.2f, 0.5f, 0.5f}, -2, 2);
    set(5, ThreatTypes::SpinUpDown, {1.0f, 0.4f, 0.4f}, -1.9f, -1.2f);
    set(6, ThreatTypes::OpenCloseLeft, {1.2f, 0.5f, 0.5f}, -2, 2);
    file.levels.resize(34, file.levels[0]);
    const fairness::RunSetup setup{33, false, 11, 60};

    const fairness::Recording run = fairness::RecordRun(file, setup);
    ASSERT_EQ(run.problem, "");
    ASSERT_EQ(run.speed, 25.0f);
    fairness::Steering steering;
    steering.keepPresses = true;
    const fairness::Path path = fairness::BestPath(run, steering);
    ASSERT_GT(path.margin, 0.05f) << "this draw needs a way through";
    EXPECT_GE(path.presses.size(), 5u) << "a way that needs steering";

    const fairness::Replay steered = fairness::ReplayPresses(file, setup, path.presses);
    EXPECT_EQ(steered.problem, "");
    EXPECT_EQ(steered.hits, 0);
    EXPECT_GE(steered.segmentsPassed, 60);

    const fairness::Replay still = fairness::ReplayPresses(file, setup, {});
    EXPECT_EQ(still.hits, 1);
    EXPECT_LT(still.segmentsPassed, 60);
}

TEST(RunRecorder, SaysWhenTheLevelDoesNotExist) {
    const auto run = fairness::RecordRun(OneLevel(ThreatTypes::Spin, 2, 100), {3, false, 1, 10});
    EXPECT_EQ(run.problem, "there is no level 4");
}

}  // namespace
