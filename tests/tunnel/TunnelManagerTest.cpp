// TunnelManagerTest: the pool, the recycle cadence, seeded threat placement and the level moves.
#include "tunnel/TunnelManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tunnel/TunnelFixture.h"

using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::FloatNear;
using ::testing::IsEmpty;
using ::testing::Pointwise;
using tunneltest::kPool;
using tunneltest::SeedWhere;
using tunneltest::Spaced;
using tunneltest::WorldZ;

namespace {

// Common base of the suites below. Tests queue segments with Pass, then either call the builder
// directly or set its static flags and run frames, and compare the resulting lists, positions and
// settings.
class TunnelManagerTest : public tunneltest::TunnelFixture {
  protected:
    store::SettingsStore& settings() { return *engine.settings; }

    // Returns a copy, so a pool captured before a recycle or a level move keeps its old order
    // while the builder's own list changes.
    static std::vector<TunnelSegment*> Active() { return TunnelManager::activeTunnelSegments; }
};

// A threat's creation step, as it draws when the threat first switches on.
void ReplayCreation(clocks::Random& r, int level) {
    r.Range(0, 2);  // material
    // The second draw happens only for a sum above 250, so the number of draws depends on the
    // level and on the value drawn. At level 0 the sum is at most 149 and a creation always takes
    // three draws.
    if (r.Range(50, 150) + level * 5 > 250) r.Range(50, 250);
    r.Range(-4, 4);
}

TEST_F(TunnelManagerTest, FirstPoolLinesUpFromTwoToFiftyUnderTheBuilder) {
    AddTemplate({.maxThreats = 4});
    AddTemplate();
    EventManager& flow = CreateFlow();
    TunnelManager& builder = CreateBuilder([](TunnelManager& b) {
        // Where the builder stands must not move the tunnel.
        b.transform().localPosition = {3.0f, 1.0f, 5.0f};
        b.transform().localRotation = scene::Euler({0.0f, 90.0f, 0.0f});
    });

    const std::vector<TunnelSegment*> pool = Active();
    ASSERT_EQ(pool.size(), static_cast<size_t>(kPool));
    // The turned parent costs a little float precision on the way through its matrices.
    EXPECT_THAT(WorldZ(pool), Pointwise(FloatNear(1e-3f), Spaced(0.0f, kPool)));
    // A set drops repeated pointers, so equal sizes mean that no segment was listed twice.
    std::set<TunnelSegment*> distinct(pool.begin(), pool.end());
    EXPECT_EQ(distinct.size(), pool.size());
    for (TunnelSegment* s : pool) {
        EXPECT_NE(s, templates[0]);
        EXPECT_EQ(s->object().parent(), &builder.object());
        EXPECT_NEAR(s->transform().position().x, 0.0f, 1e-5f);
        EXPECT_NEAR(s->transform().position().y, 0.0f, 1e-5f);
        // The builder is turned by 90 degrees, yet the segments must have no rotation in world
        // space. An absolute dot of 1 with the identity quaternion says so, whichever sign the
        // quaternion has.
        EXPECT_NEAR(std::abs(glm::dot(s->transform().rotation(), glm::quat(1, 0, 0, 0))), 1.0f,
                    1e-5f);
        EXPECT_EQ(s->segmentLevel, 0);
        // Each copy's slots are its own, switched off as in the template.
        EXPECT_EQ(s->threats[3]->parent(), &s->object());
        EXPECT_FALSE(s->threats[3]->activeSelf());
    }
    EXPECT_EQ(builder.segmentNo, kPool);
    // The pool leaves its far end here, 25 segments at a spacing of 2, and the next segment to be
    // placed goes 2 beyond it.
    EXPECT_NEAR(builder.lastTunnelSegmentPosition.z, 50.0f, 1e-3f);
    // These are the slot indices of the current template, which has eight slots.
    EXPECT_THAT(builder.segmentNumbers, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));
    // The baseline is copied from the template of the current level. It has to be kept apart
    // because threat placement overwrites the template's own maxThreats.
    EXPECT_EQ(builder.tempMaxThreats, 4);
    EXPECT_EQ(TunnelManager::currentTunnelSegment, templates[0]);
    EXPECT_EQ(TunnelManager::tunnelSegmentTemplatesCount, 2);
    EXPECT_EQ(builder.eventManager, &flow);
    EXPECT_THAT(TunnelManager::Recyclables, IsEmpty());
}

// One start of the builder: what the settings hold and which switches are on, then the level it
// must play and what must be stored afterwards. An empty `stored` means the key is not written
// before the start.
struct StartCase {
    const char* name;
    std::optional<int> stored;
    bool set30Lwl = false;
    bool setAllLevel = false;
    bool clearAllData = false;
    int level = 0;
    std::optional<int> storedAfter;  // none: no "Level" key
    float requiredScore = 200.0f;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class TunnelManagerStart : public TunnelManagerTest,
                           public ::testing::WithParamInterface<StartCase> {};

TEST_P(TunnelManagerStart, TakesTheStoredLevelAfterTheSwitches) {
    const StartCase& c = GetParam();
    // With 32 templates the levels run from 0 to 31, so level 29 of Set30Lwl is inside the list
    // and a stored 40 is past it.
    AddTemplates(32);
    if (c.stored) settings().SetInt("Level", *c.stored);
    settings().SetInt("BestScore", 10);

    // The switches are set while the builder is still inactive, because it reads them when it is
    // switched on.
    CreateBuilder([&](TunnelManager& b) {
        b.Set30Lwl = c.set30Lwl;
        b.SetAllLevel = c.setAllLevel;
        b.ClearAllData = c.clearAllData;
    });

    EXPECT_EQ(TunnelManager::currentLevel, c.level);
    EXPECT_EQ(TunnelManager::currentTunnelSegment, templates[c.level]);
    ASSERT_FALSE(Active().empty());
    EXPECT_EQ(Active().front()->segmentLevel, c.level);
    EXPECT_EQ(settings().HasKey("Level"), c.storedAfter.has_value());
    if (c.storedAfter) {
        EXPECT_EQ(settings().GetInt("Level"), *c.storedAfter);
    }
    // An unrelated key shows whether the whole store was cleared or just the level.
    EXPECT_EQ(settings().HasKey("BestScore"), !c.clearAllData);
    EXPECT_EQ(ScoreManager::levelUpRequiredScore, c.requiredScore);
}

// A stored level outside the list is clamped for play but left as it is in the settings: 40 plays
// as 31, -3 as 0. Clearing comes after the level switches, so Set30Lwl with ClearAllData ends at
// level 0 with no key. The required score is 200 for levels 0 and 2 and 350 for level 3 and the
// higher ones here.
INSTANTIATE_TEST_SUITE_P(
    TunnelCases, TunnelManagerStart,
    ::testing::Values(StartCase{"NothingStored", {}, false, false, false, 0, {}, 200},
                      StartCase{"StoredTwo", 2, false, false, false, 2, 2, 200},
                      StartCase{"StoredThree", 3, false, false, false, 3, 3, 350},
                      StartCase{"StoredPastTheList", 40, false, false, false, 31, 40, 350},
                      StartCase{"StoredBelowZero", -3, false, false, false, 0, -3, 200},
                      StartCase{"Set30Lwl", {}, true, false, false, 29, 29, 350},
                      StartCase{"SetAllLevel", 4, false, true, false, 31, 31, 350},
                      StartCase{"ClearAllData", 5, false, false, true, 0, {}, 200},
                      StartCase{"Set30LwlThenCleared", {}, true, false, true, 0, {}, 200},
                      StartCase{"SetAllLevelWinsOverSet30Lwl", {}, true, true, false, 31, 31, 350}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TunnelManagerTest, LastLevelHidesTheBarAtOnceAndShowsTheMaxText) {
    AddTemplates(3);
    ui::Image& bar = scene.Create("LevelBar").AddBehaviour<ui::Image>();
    // A half-transparent start makes both changes visible: alpha goes to 1 when the builder starts
    // below the last level and to 0 on reaching it, while the colour must stay.
    bar.color = {0.2f, 0.4f, 0.6f, 0.5f};
    scene::SceneObject& maxText = scene.Create("MaxLevelText");
    settings().SetInt("Level", 1);
    CreateBuilder([&](TunnelManager& b) {
        b.levelBar = &bar;
        b.maxLevelText = &maxText;
    });

    EXPECT_FLOAT_EQ(bar.color.w, 1.0f);
    EXPECT_FALSE(maxText.activeSelf());

    // The flag is a request that the builder picks up in its next frame. Level 1 becomes 2, the
    // last of three templates.
    TunnelManager::levelUp = true;
    Frames(1);
    ASSERT_EQ(TunnelManager::currentLevel, 2);
    EXPECT_FLOAT_EQ(bar.color.w, 0.0f);
    EXPECT_FLOAT_EQ(bar.color.x, 0.2f);
    EXPECT_TRUE(maxText.activeSelf());

    // A level change takes its target from currentLevel, so the level is written before the flag.
    // Leaving the last level must bring the bar back and hide the text.
    TunnelManager::currentLevel = 0;
    TunnelManager::levelChange = true;
    Frames(1);
    EXPECT_FLOAT_EQ(bar.color.w, 1.0f);
    EXPECT_FALSE(maxText.activeSelf());
}

TEST_F(TunnelManagerTest, RecyclesOnEveryThirtiethFrame) {
    AddTemplate();
    TunnelManager& builder = CreateBuilder();
    const std::vector<TunnelSegment*> pool = Active();

    Pass(*pool[0]);
    // One frame short of the cadence: the segment is still queued at its old place, and the
    // counter shows the 29 frames.
    Frames(29);
    EXPECT_THAT(TunnelManager::Recyclables, ElementsAre(pool[0]));
    EXPECT_FLOAT_EQ(pool[0]->transform().position().z, 2.0f);
    EXPECT_EQ(builder.frames, 29);

    Frames(1);
    EXPECT_THAT(TunnelManager::Recyclables, IsEmpty());
    // The far end was 50, so the recycled segment lands at 52.
    EXPECT_FLOAT_EQ(pool[0]->transform().position().z, 52.0f);
    EXPECT_EQ(builder.frames, 0);
    // segmentNo starts at the pool size and goes up by one for a recycle step that moved
    // something.
    EXPECT_EQ(builder.segmentNo, kPool + 1);

    // A step with nothing queued counts nothing.
    Frames(30);
    EXPECT_EQ(builder.frames, 0);
    EXPECT_EQ(builder.segmentNo, kPool + 1);

    // Queued right after a step that found nothing, this segment still waits the full 30 frames,
    // which shows that the empty step restarted the counter as well.
    Pass(*pool[1]);
    Frames(29);
    EXPECT_FLOAT_EQ(pool[1]->transform().position().z, 4.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(pool[1]->transform().position().z, 54.0f);
}

TEST_F(TunnelManagerTest, RecycleWithNothingQueuedChangesNothing) {
    AddTemplate({.maxThreats = 5});
    TunnelManager& builder = CreateBuilder();
    TunnelManager::generateThreats = true;
    const std::vector<TunnelSegment*> pool = Active();
    // Seeded after the pool is built, so that the check at the end sees just the draws of the
    // recycle call.
    engine.random.Seed(11);

    builder.RecycleObjects();

    EXPECT_EQ(builder.segmentNo, kPool);
    EXPECT_FLOAT_EQ(builder.lastTunnelSegmentPosition.z, 50.0f);
    EXPECT_EQ(Active(), pool);
    EXPECT_EQ(templates[0]->maxThreats, 5);
    // A fresh generator from the same seed gives the same next value only if the builder's has not
    // been used since seeding.
    clocks::Random untouched(11);
    EXPECT_EQ(engine.random.NextU32(), untouched.NextU32());
}

TEST_F(TunnelManagerTest, QueuedSegmentsGoToTheFarEndInQueueOrder) {
    AddTemplate();
    TunnelManager& builder = CreateBuilder();
    const std::vector<TunnelSegment*> pool = Active();
    engine.random.Seed(5);

    // Queued out of pool order on purpose: 4, 0, 9 must land at 52, 54, 56, so the queue decides
    // the place and not the index.
    Pass(*pool[4]);
    Pass(*pool[0]);
    Pass(*pool[9]);
    builder.RecycleObjects();

    EXPECT_FLOAT_EQ(pool[4]->transform().position().z, 52.0f);
    EXPECT_FLOAT_EQ(pool[0]->transform().position().z, 54.0f);
    EXPECT_FLOAT_EQ(pool[9]->transform().position().z, 56.0f);
    EXPECT_FLOAT_EQ(builder.lastTunnelSegmentPosition.z, 56.0f);
    std::vector<TunnelSegment*> expected;
    for (int i = 0; i < kPool; ++i)
        if (i != 4 && i != 0 && i != 9) expected.push_back(pool[i]);
    // The segments that were not moved keep their order, and the moved ones follow in queue order.
    // The front of the list therefore stays the nearest segment, on which the level change relies
    // when it places the player.
    expected.insert(expected.end(), {pool[4], pool[0], pool[9]});
    EXPECT_EQ(Active(), expected);
    EXPECT_THAT(TunnelManager::Recyclables, IsEmpty());
    EXPECT_THAT(builder.tempRecyclables, IsEmpty());
    // One step, however many it moved.
    EXPECT_EQ(builder.segmentNo, kPool + 1);
    // Threats are off while generateThreats is not set, and nothing was drawn.
    for (TunnelSegment* s : {pool[4], pool[0], pool[9]})
        EXPECT_THAT(s->activeThreats, IsEmpty());
    clocks::Random untouched(5);
    EXPECT_EQ(engine.random.NextU32(), untouched.NextU32());
}

TEST_F(TunnelManagerTest, ThreatPlacementFollowsTheSeededDrawsInOrder) {
    constexpr int kBaseline = 5;
    constexpr int kChance = 70;
    AddTemplate({.maxThreats = kBaseline, .threatChance = kChance});
    TunnelManager& builder = CreateBuilder();
    TunnelManager::generateThreats = true;
    engine.random.Seed(2024);
    // Repeats the builder's draws from the same seed. The loop below models the placement step by
    // step, so any change in the order or number of draws makes the two drift apart.
    clocks::Random replay(2024);

    // Holds the threats that have been switched on before. Fifteen rounds of two move 30 segments
    // through a pool of 25, so five segments come round twice, and a threat woken again there must
    // not be given a second set of creation draws.
    std::set<const scene::SceneObject*> woken;
    int limit = kBaseline;
    bool sawMiss = false, sawShrunkLimit = false, sawPlacement = false;
    for (int round = 0; round < 15; ++round) {
        const std::vector<TunnelSegment*> active = Active();
        // Taken before the recycle call, which moves these two from the front of the list to its
        // end.
        const std::vector<TunnelSegment*> passed(active.begin(), active.begin() + 2);
        for (TunnelSegment* s : passed)
            Pass(*s);
        builder.RecycleObjects();

        for (TunnelSegment* s : passed) {
            // Range leaves out its upper bound, so limit + 1 makes the limit itself a possible
            // count.
            const int count = replay.Range(0, limit + 1);
            // Drawn right after the count, even for a count of 0, and before any slot. The values
            // run from 0 to 100.
            const int roll = replay.Range(0, 101);
            std::vector<scene::SceneObject*> expected;
            if (roll < kChance) {
                // Slots are drawn without repeats: a position in the list of free slots is drawn
                // and that entry is removed. Drawing position 2 twice in a row gives slot 2 and
                // then slot 3.
                std::vector<int> free{0, 1, 2, 3, 4, 5, 6, 7};
                for (int k = 0; k < count; ++k) {
                    const int p = replay.Range(0, static_cast<int>(free.size()));
                    expected.push_back(s->threats[free[p]]);
                    free.erase(free.begin() + p);
                }
                // Threats wake as they switch on, after every slot is drawn.
                for (scene::SceneObject* t : expected)
                    if (woken.insert(t).second) ReplayCreation(replay, 0);
                sawPlacement = sawPlacement || count > 0;
            } else {
                sawMiss = true;
            }
            SCOPED_TRACE("round " + std::to_string(round));
            EXPECT_EQ(s->activeThreats, expected);
            EXPECT_EQ(OnThreats(*s).size(), expected.size());
            // Integer division decides whether the segment was crowded. A count of 3 gives 8 / 3 =
            // 2, so the next limit is 8 - 3 - 1 = 4; a count of 2 gives 4, and the baseline
            // returns. The count is tested first because 0 cannot divide. The drawn count is used
            // even when the roll failed and nothing was placed.
            limit = count >= 1 && 8 / count <= 2 ? 8 - count - 1 : kBaseline;
            sawShrunkLimit = sawShrunkLimit || limit != kBaseline;
        }
        // The limit travels through the template's maxThreats, so one segment's count bounds the
        // next one's, also within a single recycle step.
        EXPECT_EQ(templates[0]->maxThreats, limit) << "round " << round;
    }
    EXPECT_EQ(engine.random.NextU32(), replay.NextU32()) << "a draw out of order";
    // The seed must exercise every branch for the run to mean anything.
    EXPECT_TRUE(sawMiss);
    EXPECT_TRUE(sawShrunkLimit);
    EXPECT_TRUE(sawPlacement);
}

// A drawn threat count and the limit that must be written to the template after it.
struct WriteBackCase {
    int count;
    int limitAfter;
};

void PrintTo(const WriteBackCase& c, std::ostream* os) {
    *os << "count " << c.count;
}

class TunnelManagerWriteBack : public TunnelManagerTest,
                               public ::testing::WithParamInterface<WriteBackCase> {};

// Eight slots and a baseline of eight, so that every count can be drawn.
TEST_P(TunnelManagerWriteBack, LimitAfterACountOnEightSlots) {
    const WriteBackCase& c = GetParam();
    AddTemplate({.maxThreats = 8});
    TunnelManager& builder = CreateBuilder();
    TunnelManager::generateThreats = true;
    // With a limit of 8 the count is drawn from 0 to 8. The roll must be below 100 because the
    // chance is 100, and a roll of exactly 100 would place nothing.
    const uint64_t seed = SeedWhere(
        [&](clocks::Random& r) { return r.Range(0, 9) == c.count && r.Range(0, 101) < 100; });
    ASSERT_NE(seed, 0u);
    engine.random.Seed(seed);
    TunnelSegment& s = *Active().front();

    Pass(s);
    builder.RecycleObjects();

    EXPECT_EQ(s.activeThreats.size(), static_cast<size_t>(c.count));
    // Collecting the threats in a set shows that no slot was chosen twice.
    EXPECT_EQ(std::set<scene::SceneObject*>(s.activeThreats.begin(), s.activeThreats.end()).size(),
              static_cast<size_t>(c.count));
    EXPECT_EQ(templates[0]->maxThreats, c.limitAfter);
    // The baseline stays at 8 while the template's value changes, or there would be nothing to
    // return to after a crowded segment.
    EXPECT_EQ(builder.tempMaxThreats, 8);
    EXPECT_THAT(builder.segmentsToActivate, IsEmpty());
}

// Counts 1 and 2 divide 8 into 8 and 4, above the threshold of 2, and keep the baseline. From 3 on
// the limit is 8 - count - 1, which falls from 4 to -1 at a full segment.
INSTANTIATE_TEST_SUITE_P(
    TunnelTable, TunnelManagerWriteBack,
    ::testing::Values(WriteBackCase{0, 8}, WriteBackCase{1, 8}, WriteBackCase{2, 8},
                      WriteBackCase{3, 4}, WriteBackCase{4, 3}, WriteBackCase{5, 2},
                      WriteBackCase{6, 1}, WriteBackCase{7, 0}, WriteBackCase{8, -1}),
    [](const auto& info) { return "Count" + std::to_string(info.param.count); });

TEST_F(TunnelManagerTest, AfterAFullSegmentTheNextIsEmptyAndTheBaselineReturns) {
    AddTemplate({.maxThreats = 8});
    TunnelManager& builder = CreateBuilder();
    TunnelManager::generateThreats = true;
    const uint64_t seed =
        SeedWhere([](clocks::Random& r) { return r.Range(0, 9) == 8 && r.Range(0, 101) < 100; });
    ASSERT_NE(seed, 0u);
    engine.random.Seed(seed);
    // Both references are taken before the first recycle, which moves the full segment to the end
    // and would shift the indices.
    TunnelSegment& full = *Active()[0];
    TunnelSegment& next = *Active()[1];

    Pass(full);
    builder.RecycleObjects();
    ASSERT_EQ(templates[0]->maxThreats, -1);
    EXPECT_EQ(full.activeThreats.size(), 8u);

    // A limit of -1 makes the upper bound of the next draw 0, so the count is 0. A count of 0 in
    // turn writes the baseline back, so the tunnel does not stay empty.
    Pass(next);
    builder.RecycleObjects();
    EXPECT_THAT(next.activeThreats, IsEmpty());
    EXPECT_EQ(templates[0]->maxThreats, 8);
}

// A chance, the roll drawn against it, and whether threats must appear.
struct RollCase {
    const char* name;
    int chance;
    int roll;
    bool placed;
};

void PrintTo(const RollCase& c, std::ostream* os) {
    *os << c.name;
}

class TunnelManagerRoll : public TunnelManagerTest,
                          public ::testing::WithParamInterface<RollCase> {};

TEST_P(TunnelManagerRoll, PlacesOnlyBelowTheChanceAndWritesBackEitherWay) {
    const RollCase& c = GetParam();
    AddTemplate({.maxThreats = 8, .threatChance = c.chance});
    TunnelManager& builder = CreateBuilder();
    TunnelManager::generateThreats = true;
    // The count is fixed at 5 in these cases, so that the roll alone decides between five threats
    // and none.
    const uint64_t seed = SeedWhere(
        [&](clocks::Random& r) { return r.Range(0, 9) == 5 && r.Range(0, 101) == c.roll; });
    ASSERT_NE(seed, 0u);
    engine.random.Seed(seed);
    TunnelSegment& s = *Active().front();

    Pass(s);
    builder.RecycleObjects();

    EXPECT_EQ(s.activeThreats.size(), c.placed ? 5u : 0u);
    EXPECT_EQ(OnThreats(s).size(), c.placed ? 5u : 0u);
    EXPECT_EQ(templates[0]->maxThreats, 2);  // 8 / 5 <= 2: 8 - 5 - 1
    if (!c.placed) {
        // After a failed roll just the count and the roll have been drawn. Slot draws for threats
        // that are not placed would shift the sequence for later segments.
        clocks::Random replay(seed);
        replay.Range(0, 9);
        replay.Range(0, 101);
        EXPECT_EQ(engine.random.NextU32(), replay.NextU32()) << "slots drawn after a failed roll";
    }
}

// Placement needs a roll strictly below the chance. As the roll goes up to 100, a chance of 100
// still fails on one value out of 101, and a chance of 0 fails on all of them.
INSTANTIATE_TEST_SUITE_P(TunnelCases, TunnelManagerRoll,
                         ::testing::Values(RollCase{"HundredNeverPlaces", 100, 100, false},
                                           RollCase{"NinetyNineAtHundred", 100, 99, true},
                                           RollCase{"ChanceZeroNeverPlaces", 0, 0, false},
                                           RollCase{"JustBelowHalf", 50, 49, true},
                                           RollCase{"AtHalf", 50, 50, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TunnelManagerTest, LevelUpStartsAFreshPoolAfterTheLastPlacedSegment) {
    AddTemplate();
    // Slot count and limit differ from the first template, so values left over from level 0 would
    // show in the checks below.
    AddTemplate({.slots = 6, .maxThreats = 2});
    AddTemplate();
    ui::Text& info = scene.Create("LevelUpInfoText").AddBehaviour<ui::Text>();
    CreateFlow();
    TunnelManager& builder = CreateBuilder();
    const std::vector<TunnelSegment*> old = Active();
    Pass(*old[0]);
    builder.RecycleObjects();  // old[0] now at 52
    Pass(*old[1]);             // queued, and dropped by the level-up
    // A nonzero score, so that the reset by the level-up can be seen.
    ScoreManager::levelScore = 57.0f;

    TunnelManager::levelUp = true;
    Frames(1);

    EXPECT_EQ(TunnelManager::currentLevel, 1);
    EXPECT_EQ(TunnelManager::currentTunnelSegment, templates[1]);
    const std::vector<TunnelSegment*> fresh = Active();
    ASSERT_EQ(fresh.size(), static_cast<size_t>(kPool));
    // The last placed segment is the recycled one at 52, so the new pool runs from 54 to 102 and
    // continues the tunnel without a gap.
    EXPECT_THAT(WorldZ(fresh), Pointwise(FloatEq(), Spaced(52.0f, kPool)));
    for (TunnelSegment* s : fresh) {
        EXPECT_EQ(s->segmentLevel, 1);
        EXPECT_EQ(s->segments.size(), 6u);
        EXPECT_EQ(std::count(old.begin(), old.end(), s), 0);
    }
    EXPECT_THAT(TunnelManager::Recyclables, IsEmpty());
    // The count had reached 26 with the recycle above and starts over with the new pool.
    EXPECT_EQ(builder.segmentNo, kPool);
    EXPECT_THAT(builder.segmentNumbers, ElementsAre(0, 1, 2, 3, 4, 5));
    EXPECT_FALSE(builder.tempSegmentNumbers.has_value());
    EXPECT_EQ(builder.tempMaxThreats, 2);
    EXPECT_FALSE(TunnelManager::levelUp);
    // The level-up request is used up in that frame, while the sound request stays set for the
    // audio side to pick up.
    EXPECT_TRUE(AudioManager::levelup);
    EXPECT_EQ(ScoreManager::levelScore, 0.0f);
    EXPECT_EQ(settings().GetInt("Level"), 1);
    EXPECT_FALSE(settings().HasKey("NewCharacterAlert"));
    // The old pool stays where it was, in neither list.
    EXPECT_EQ(Tunnel().size(), 2u * kPool);
    EXPECT_FLOAT_EQ(old[0]->transform().position().z, 52.0f);
    for (int i = 1; i < kPool; ++i)
        EXPECT_FLOAT_EQ(old[i]->transform().position().z, 2.0f * static_cast<float>(i + 1));
    // The flow controller shows the new level.
    EXPECT_EQ(info.text, "LEVEL 2");
    EXPECT_EQ(engine.routines.runningCount(), 1);
}

// A level-up from `from` with a best level already stored. `alert` is the flag written to the
// settings, `notice` the message on screen; the two can differ.
struct LevelUpStoreCase {
    const char* name;
    int from;
    int storedBefore;
    int storedAfter;
    bool alert;
    bool notice;
};

void PrintTo(const LevelUpStoreCase& c, std::ostream* os) {
    *os << c.name;
}

class TunnelManagerLevelUpStore : public TunnelManagerTest,
                                  public ::testing::WithParamInterface<LevelUpStoreCase> {};

TEST_P(TunnelManagerLevelUpStore, StoresOnlyANewBestAndAlertsOnCharacterLevels) {
    const LevelUpStoreCase& c = GetParam();
    // With 31 templates the last level is 30, so the step from 28 to 29 is an ordinary level-up.
    AddTemplates(31);
    CreateFlow();
    // The builder takes its starting level from the settings when it is created, so `from` is
    // stored first and replaced by the earlier best only afterwards.
    settings().SetInt("Level", c.from);
    CreateBuilder();
    settings().SetInt("Level", c.storedBefore);  // reached in an earlier run

    TunnelManager::levelUp = true;
    Frames(1);

    ASSERT_EQ(TunnelManager::currentLevel, c.from + 1);
    EXPECT_EQ(settings().GetInt("Level"), c.storedAfter);
    EXPECT_EQ(settings().GetInt("NewCharacterAlert", 0), c.alert ? 1 : 0);
    EXPECT_EQ(engine.routines.runningCount(), c.notice ? 1 : 0);
    // Forty frames at 1/60 s are about 0.67 s, enough for the notice to have begun to appear.
    Frames(40);  // past the notice's half-second delay
    EXPECT_EQ(notification->alpha > 0.0f, c.notice);
}

// BelowTheBest reaches 19, a character level, but 25 is already stored, so neither the level nor
// the alert is written. Level 29 sets the alert without a notice.
INSTANTIATE_TEST_SUITE_P(
    TunnelCases, TunnelManagerLevelUpStore,
    ::testing::Values(LevelUpStoreCase{"NewBest", 0, 0, 1, false, false},
                      LevelUpStoreCase{"NewBestOnACharacterLevel", 18, 18, 19, true, true},
                      LevelUpStoreCase{"BelowTheBest", 18, 25, 25, false, false},
                      LevelUpStoreCase{"CrazyModeLevelHasNoNotice", 28, 28, 29, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A level handed straight to the check, with the flag and the notice it must cause.
struct AlertCase {
    int level;
    bool alert;
    bool notice;
};

void PrintTo(const AlertCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class TunnelManagerAlert : public TunnelManagerTest,
                           public ::testing::WithParamInterface<AlertCase> {};

TEST_P(TunnelManagerAlert, CharacterLevelsSetTheAlertAndAllButTwentyNineShowTheNotice) {
    const AlertCase& c = GetParam();
    AddTemplate();
    CreateFlow();
    TunnelManager& builder = CreateBuilder();

    // Called directly, so neither the current level nor the stored best plays a part. One template
    // is therefore enough, even for level 39.
    builder.CheckAndOpenedNewCharacterALert(c.level);

    EXPECT_EQ(settings().GetInt("NewCharacterAlert", 0), c.alert ? 1 : 0);
    EXPECT_EQ(engine.routines.runningCount(), c.notice ? 1 : 0);
}

// The character levels are 19, 24, 29, 34 and 39; the rows for 18, 20 and 40 pin the neighbours,
// which do nothing.
INSTANTIATE_TEST_SUITE_P(TunnelLevels, TunnelManagerAlert,
                         ::testing::Values(AlertCase{0, false, false}, AlertCase{18, false, false},
                                           AlertCase{19, true, true}, AlertCase{20, false, false},
                                           AlertCase{24, true, true}, AlertCase{29, true, false},
                                           AlertCase{34, true, true}, AlertCase{39, true, true},
                                           AlertCase{40, false, false}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

TEST_F(TunnelManagerTest, AlertWithoutAFlowControllerStillSetsTheFlag) {
    AddTemplate();
    TunnelManager& builder = CreateBuilder();
    // Makes sure the case is the intended one: with no flow controller in the scene the builder
    // has none to ask for the notice, but the stored flag must not depend on it.
    ASSERT_EQ(builder.eventManager, nullptr);

    builder.CheckAndOpenedNewCharacterALert(24);

    EXPECT_EQ(settings().GetInt("NewCharacterAlert", 0), 1);
}

TEST_F(TunnelManagerTest, LevelChangeRebuildsClearsOtherLevelsAndMovesThePlayer) {
    AddTemplates(3);
    EventManager::TunnelFlexStop = true;  // the world stands still while the level menu is up
    physics::Body& player = CreatePlayer({0.5f, -1.0f, 9.0f});
    TunnelManager& builder = CreateBuilder();
    const std::vector<TunnelSegment*> level0 = Active();
    TunnelManager::levelUp = true;
    Frames(1);
    // The first pool ended at 50, so this one runs from 52 to 100, and the rebuild below starts
    // after 100.
    const std::vector<TunnelSegment*> level1 = Active();
    ASSERT_EQ(TunnelManager::currentLevel, 1);
    // Leaves a segment in the queue, which the level change must empty because that segment is
    // about to be destroyed.
    Pass(*level1[0]);

    // The level menu picks level 0.
    TunnelManager::currentLevel = 0;
    TunnelManager::levelChange = true;
    // Called directly instead of through a frame, so that the destroy requests can be seen before
    // the end of the frame carries them out.
    builder.LevelChange();

    const std::vector<TunnelSegment*> fresh = Active();
    ASSERT_EQ(fresh.size(), static_cast<size_t>(kPool));
    EXPECT_THAT(WorldZ(fresh), Pointwise(FloatEq(), Spaced(100.0f, kPool)));
    for (TunnelSegment* s : fresh)
        EXPECT_EQ(s->segmentLevel, 0);
    EXPECT_EQ(TunnelManager::currentTunnelSegment, templates[0]);
    EXPECT_THAT(TunnelManager::Recyclables, IsEmpty());
    EXPECT_EQ(builder.segmentNo, kPool);
    EXPECT_THAT(builder.segmentNumbers, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));
    EXPECT_FALSE(builder.tempSegmentNumbers.has_value());
    EXPECT_FALSE(TunnelManager::levelChange);
    EXPECT_EQ(settings().GetInt("Level"), 1);  // never lowered
    // Segments of another level go at the end of the frame; those of the chosen level stay.
    for (TunnelSegment* s : level1)
        EXPECT_TRUE(s->object().destroyRequested());
    for (TunnelSegment* s : level0)
        EXPECT_FALSE(s->object().destroyRequested());
    // Moved at once: a request for the next physics step would lose to the controller's own.
    EXPECT_NEAR(player.position().z, 102.0f, 1e-4f);

    Frames(1, tunneltest::kStepFrame);

    // Tunnel() lists segments in creation order: the level 0 pool from the start, then the new
    // one. The level 1 pool between them is gone after the frame.
    std::vector<TunnelSegment*> kept = level0;
    kept.insert(kept.end(), fresh.begin(), fresh.end());
    EXPECT_EQ(Tunnel(), kept);
    EXPECT_NEAR(player.position().x, 0.5f, 1e-5f);
    EXPECT_NEAR(player.position().y, -1.0f, 1e-5f);
    EXPECT_NEAR(player.position().z, 102.0f, 1e-4f);
}

TEST_F(TunnelManagerTest, LevelChangeMovesThePlayerAlsoWhileTheWorldRuns) {
    AddTemplates(2);
    physics::Body& player = CreatePlayer({0.0f, 0.0f, 9.0f});
    TunnelManager& builder = CreateBuilder();
    TunnelManager::currentLevel = 1;
    TunnelManager::levelChange = true;
    builder.LevelChange();
    // Level 0 filled the tunnel from 2 to 50, so the new pool begins at 52, far from the player's
    // old place at 9.
    const float first = TunnelManager::activeTunnelSegments.front()->transform().position().z;

    // The controller's forward move in the next step starts from the new place.
    Frames(1, tunneltest::kStepFrame);
    // A move that got lost would leave the player near 9. The upper bound allows for one step of
    // forward motion and no more.
    EXPECT_GE(player.position().z, first);
    EXPECT_LT(player.position().z, first + 1.0f);
}

TEST_F(TunnelManagerTest, PendingLevelUpWaitsAtTheLastLevelAndALevelChangeDropsIt) {
    AddTemplates(3);
    settings().SetInt("Level", 2);
    CreateBuilder();
    const std::vector<TunnelSegment*> pool = Active();

    TunnelManager::levelUp = true;
    // Level 2 is the last of three, so the request stays pending over several frames without a
    // sound or a new pool.
    Frames(3);
    EXPECT_EQ(TunnelManager::currentLevel, 2);
    EXPECT_TRUE(TunnelManager::levelUp);
    EXPECT_FALSE(AudioManager::levelup);
    EXPECT_EQ(Active(), pool);

    TunnelManager::currentLevel = 0;
    TunnelManager::levelChange = true;
    Frames(1);
    EXPECT_EQ(TunnelManager::currentLevel, 0);
    EXPECT_FALSE(TunnelManager::levelUp);
    // From level 0 a level-up would be possible again, so these frames would reveal a request that
    // had survived the change.
    Frames(2);
    EXPECT_EQ(TunnelManager::currentLevel, 0);
    EXPECT_FALSE(AudioManager::levelup);
}

TEST_F(TunnelManagerTest, LevelUpAndLevelChangeInOneFrameKeepTheChosenLevel) {
    AddTemplates(4);
    CreateBuilder();

    TunnelManager::currentLevel = 1;  // picked in the level menu
    TunnelManager::levelChange = true;
    // With both requests in one frame the level change wins and discards the level-up. Had the
    // level-up run too, the player would be on level 2 and the settings would hold a new best.
    TunnelManager::levelUp = true;
    Frames(1);

    EXPECT_EQ(TunnelManager::currentLevel, 1);
    EXPECT_EQ(Active().front()->segmentLevel, 1);
    EXPECT_FALSE(TunnelManager::levelUp);
    EXPECT_FALSE(AudioManager::levelup);
    EXPECT_FALSE(settings().HasKey("Level"));
}

TEST_F(TunnelManagerTest, ClearRemainingThreatsTouchesOnlyTheActiveList) {
    AddTemplates(2);
    CreateBuilder();
    TunnelSegment& oldSegment = *Active()[3];
    // The numbers are slot indices. This segment leaves the active list with the level-up below
    // but stays in the scene, so its two threats show that clearing does not reach outside the
    // list.
    oldSegment.ActivateThreat({1, 2});
    TunnelManager::levelUp = true;
    Frames(1);
    TunnelSegment& a = *Active()[0];
    TunnelSegment& b = *Active()[5];
    a.ActivateThreat({0});
    b.ActivateThreat({4, 6});

    TunnelManager::ClearRemainingThreats();

    EXPECT_THAT(a.activeThreats, IsEmpty());
    EXPECT_THAT(b.activeThreats, IsEmpty());
    EXPECT_THAT(OnThreats(a), IsEmpty());
    EXPECT_THAT(OnThreats(b), IsEmpty());
    EXPECT_THAT(oldSegment.activeThreats,
                ElementsAre(oldSegment.threats[1], oldSegment.threats[2]));
    EXPECT_THAT(OnThreats(oldSegment), ElementsAre(oldSegment.threats[1], oldSegment.threats[2]));
}

// A faulty setup of the builder and the text its error message must contain.
struct WiringCase {
    const char* name;
    int templates;
    int missing;  // index of a template left empty, or -1
    int recycleFrames;
    const char* message;
};

void PrintTo(const WiringCase& c, std::ostream* os) {
    *os << c.name;
}

class TunnelManagerWiring : public TunnelManagerTest,
                            public ::testing::WithParamInterface<WiringCase> {};

TEST_P(TunnelManagerWiring, IsReportedOnceAndPlayGoesOn) {
    const WiringCase& c = GetParam();
    AddTemplates(c.templates);
    // The builder copies this list when it is created, so the entry is emptied before that.
    if (c.missing >= 0) templates[c.missing] = nullptr;
    CreatePlayer({0.0f, 0.0f, 0.0f});
    std::vector<std::string> errors;
    // Keeps error lines alone, and copies them because a string_view does not own its text.
    logging::SetCapture([&](logging::Level level, std::string_view line) {
        if (level == logging::Level::Error) errors.emplace_back(line);
    });

    CreateBuilder([&](TunnelManager& b) { b.recycleFrames = c.recycleFrames; });
    // Through every level and back to the first.
    for (int i = 0; i < c.templates; ++i) {
        // The list can be empty on the level whose template is missing, and there is then no front
        // segment to pass.
        if (!TunnelManager::activeTunnelSegments.empty())
            Pass(*TunnelManager::activeTunnelSegments.front());
        TunnelManager::levelUp = true;
        // One frame more than the normal cadence, so that a recycle step falls into each round.
        Frames(31);
    }
    // Chooses the missing template directly, or level 0 when `missing` is -1, as a second chance
    // to repeat the message.
    TunnelManager::currentLevel = std::max(0, c.missing);
    TunnelManager::levelChange = true;
    Frames(31);
    // The capture refers to the local error list, so it is removed before that goes out of scope,
    // and ahead of the assertion that can end the test early.
    logging::SetCapture(nullptr);

    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("'Tunnel'"));
    EXPECT_THAT(errors[0], ::testing::HasSubstr(c.message));
    // The request counts as handled even if there was nothing to build; otherwise it would come up
    // again in the frames that follow.
    EXPECT_FALSE(TunnelManager::levelChange);
}

INSTANTIATE_TEST_SUITE_P(
    TunnelCases, TunnelManagerWiring,
    ::testing::Values(WiringCase{"NoTemplates", 0, -1, 30, "no segment templates"},
                      WiringCase{"MissingTemplate", 3, 1, 30, "segment template 1 is missing"},
                      WiringCase{"RecycleFramesZero", 2, -1, 0, "recycleFrames is 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TunnelManagerTest, NoTemplatesLeavesTheTunnelEmpty) {
    TunnelManager& builder = CreateBuilder();
    // Both requests are pending with no level to go to, and LevelChange is also called directly,
    // so neither way in may index the empty template list.
    TunnelManager::levelUp = true;
    TunnelManager::levelChange = true;
    Frames(2);
    builder.LevelChange();

    EXPECT_THAT(Active(), IsEmpty());
    EXPECT_THAT(Tunnel(), IsEmpty());
    EXPECT_EQ(TunnelManager::currentLevel, 0);
}

TEST_F(TunnelManagerTest, RecycleCadenceBelowOneMeansEveryFrame) {
    AddTemplate();
    TunnelManager& builder = CreateBuilder([](TunnelManager& b) { b.recycleFrames = 0; });
    TunnelSegment& s = *Active().front();

    Pass(s);
    Frames(1);

    // The builder raises a cadence of 0 to 1 in its own field, and the segment then moves after a
    // single frame.
    EXPECT_EQ(builder.recycleFrames, 1);
    EXPECT_FLOAT_EQ(s.transform().position().z, 52.0f);
}

}  // namespace
