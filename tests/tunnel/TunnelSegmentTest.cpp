// TunnelSegmentTest: switching slots on and off, and what the segment cleaner's passing does.
#include "tunnel/TunnelSegment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tunnel/TunnelFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tunneltest::kPool;

namespace {

using TunnelSegmentTest = tunneltest::TunnelFixture;

// Two orders are checked: activeThreats lists slots as they were switched on, while OnThreats
// reports them in slot order, so {5, 0, 3} reads as 5, 0, 3 in one and 0, 3, 5 in the other.
TEST_F(TunnelSegmentTest, ActivateThreatSwitchesTheGivenSlotsOnInOrder) {
    AddTemplate();
    CreateBuilder();
    TunnelSegment& s = *TunnelManager::activeTunnelSegments[0];
    const std::vector<scene::SceneObject*>& t = s.threats;

    s.ActivateThreat({5, 0, 3});
    EXPECT_THAT(s.activeThreats, ElementsAre(t[5], t[0], t[3]));
    EXPECT_THAT(OnThreats(s), ElementsAre(t[0], t[3], t[5]));

    // An empty list leaves earlier slots on, because activation adds to activeThreats rather than
    // replacing it.
    s.ActivateThreat({});
    EXPECT_THAT(s.activeThreats, ElementsAre(t[5], t[0], t[3]));

    s.ActivateThreat({7});
    EXPECT_THAT(s.activeThreats, ElementsAre(t[5], t[0], t[3], t[7]));
    EXPECT_THAT(OnThreats(s), ElementsAre(t[0], t[3], t[5], t[7]));
}

TEST_F(TunnelSegmentTest, RestoreDefaultsSwitchesOffAndAMovedThreatComesBackWhereItStopped) {
    AddTemplate({.threatType = ThreatTypes::Coming});
    CreateBuilder();
    TunnelSegment& s = *TunnelManager::activeTunnelSegments[0];
    scene::SceneObject& threat = *s.threats[1];
    const float startZ = threat.transform().localPosition.z;

    s.ActivateThreat({1});
    Frames(5);
    const glm::vec3 moved = threat.transform().localPosition;
    // An assertion that stops the test: without a real move towards lower z, the later position
    // checks would pass on a threat that had stayed at its start.
    ASSERT_LT(moved.z, startZ - 0.5f);

    s.RestoreDefaults();
    EXPECT_FALSE(threat.activeSelf());
    EXPECT_THAT(s.activeThreats, IsEmpty());
    // Compared exactly: restoring switches the object off but leaves its position alone, so it
    // does not return to startZ.
    EXPECT_EQ(threat.transform().localPosition, moved);

    // Nothing active: nothing to restore, and a threat switched on by other means stays on.
    s.threats[3]->SetActive(true);
    s.RestoreDefaults();
    EXPECT_TRUE(s.threats[3]->activeSelf());
    // Switched off by hand, because RestoreDefaults has just been shown to leave it on.
    s.threats[3]->SetActive(false);

    // These frames run with the threat off, so the equality after reactivation covers two things:
    // no movement while off and no reset on activation.
    Frames(5);
    s.ActivateThreat({1});
    EXPECT_EQ(threat.transform().localPosition, moved);
    Frames(1);
    EXPECT_LT(threat.transform().localPosition.z, moved.z);
}

// Two carriers move through the first two segments side by side; only the one tagged as the
// segment cleaner counts.
TEST_F(TunnelSegmentTest, CleanerLeavingTheTriggerRestoresQueuesAndScores) {
    AddTemplate();
    CreateBuilder();
    // A copy, as the manager's list shrinks while segments are passed; the indexes here keep
    // meaning the original order.
    const std::vector<TunnelSegment*> pool = TunnelManager::activeTunnelSegments;
    pool[0]->ActivateThreat({2, 6});
    pool[1]->ActivateThreat({4});
    ScoreManager::calculateScore = true;
    physics::Body& cleaner = CreateCleaner({0.0f, 0.0f, 0.0f});
    physics::Body& other = CreateCleaner({1.5f, 0.0f, 0.0f}, "Player");

    auto moveTo = [&](float z) {
        cleaner.MovePosition({0.0f, 0.0f, z});
        other.MovePosition({1.5f, 0.0f, z});
        Frames(1, tunneltest::kStepFrame);
    };
    // Steps of 0.25 are exact in a float, so the loop does reach z = 2.0, on its eighth step.
    for (float z = 0.25f; z <= 2.0f; z += 0.25f)
        moveTo(z);
    // Inside the first segment: nothing yet.
    EXPECT_EQ(TunnelManager::activeTunnelSegments, pool);
    EXPECT_EQ(pool[0]->activeThreats.size(), 2u);
    EXPECT_EQ(ScoreManager::score, 0);

    for (float z = 2.25f; z <= 5.0f; z += 0.25f)
        moveTo(z);

    EXPECT_THAT(TunnelManager::Recyclables, ElementsAre(pool[0], pool[1]));
    const std::vector<TunnelSegment*> rest(pool.begin() + 2, pool.end());
    EXPECT_EQ(TunnelManager::activeTunnelSegments, rest);
    for (TunnelSegment* s : {pool[0], pool[1]}) {
        EXPECT_THAT(s->activeThreats, IsEmpty());
        EXPECT_THAT(OnThreats(*s), IsEmpty());
    }
    // One point a segment. The Player carrier took the same path, so counting it too could give 4.
    EXPECT_EQ(ScoreManager::score, 2);
    EXPECT_EQ(ScoreManager::levelScore, 2.0f);
    EXPECT_EQ(TunnelSegment::passedCount, 2);
}

// The defaults describe an ordinary pass by the cleaner, so each case names just the fields in
// which it differs.
struct PassCase {
    const char* name;
    std::string tag = "SegmentCleaner";
    bool oldLevel = false;
    bool scoring = true;
    bool alreadyOutOfList = false;
    // Expected:
    bool restored = true;
    bool recycled = true;
    int points = 1;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class TunnelSegmentPass : public TunnelSegmentTest,
                          public ::testing::WithParamInterface<PassCase> {};

TEST_P(TunnelSegmentPass, Outcome) {
    const PassCase& c = GetParam();
    AddTemplate();
    CreateBuilder();
    // A segment from behind the front of the list, so removal must go by identity and not simply
    // take the first.
    TunnelSegment& s = *TunnelManager::activeTunnelSegments[3];
    s.ActivateThreat({0, 4});
    if (c.oldLevel) s.segmentLevel = 5;  // left behind by a level-up
    if (c.alreadyOutOfList) std::erase(TunnelManager::activeTunnelSegments, &s);
    // Counted after the erase above, so a segment that was already out is expected to leave the
    // size unchanged.
    const size_t activeBefore = TunnelManager::activeTunnelSegments.size();
    const bool wasListed = !c.alreadyOutOfList;
    ScoreManager::calculateScore = c.scoring;

    Pass(s, c.tag);

    EXPECT_EQ(s.activeThreats.empty(), c.restored);
    EXPECT_EQ(OnThreats(s).empty(), c.restored);
    const bool passed = c.tag == "SegmentCleaner";
    EXPECT_EQ(TunnelManager::activeTunnelSegments.size(),
              activeBefore - (passed && wasListed ? 1 : 0));
    // The size alone would not show which segment left the list.
    EXPECT_EQ(std::count(TunnelManager::activeTunnelSegments.begin(),
                         TunnelManager::activeTunnelSegments.end(), &s),
              passed ? 0 : 1);
    if (c.recycled) {
        EXPECT_THAT(TunnelManager::Recyclables, ElementsAre(&s));
    } else {
        EXPECT_THAT(TunnelManager::Recyclables, IsEmpty());
    }
    EXPECT_EQ(ScoreManager::score, c.points);
    EXPECT_EQ(ScoreManager::levelScore, static_cast<float>(c.points));
}

INSTANTIATE_TEST_SUITE_P(
    TunnelCases, TunnelSegmentPass,
    ::testing::Values(
        PassCase{.name = "CurrentLevel"},
        PassCase{.name = "OldLevelScoresButIsNotRecycled", .oldLevel = true, .recycled = false},
        PassCase{.name = "NotScoring", .scoring = false, .points = 0},
        PassCase{.name = "AlreadyOutOfTheList", .alreadyOutOfList = true},
        PassCase{.name = "OtherTag",
                 .tag = "Player",
                 .restored = false,
                 .recycled = false,
                 .points = 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
