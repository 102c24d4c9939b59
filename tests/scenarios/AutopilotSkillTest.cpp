// AutopilotSkillTest: how a skill changes what the autopilot does in the real scene: when it
// first presses for a lone threat put in front of the player (its reaction time, its view, its
// lateness), whether it gets away (from a threat too near, from a swing it does not foresee), and
// that a skill with nothing of a person's limits presses as the perfect pilot does.
#include "autopilot/Autopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/outside/LocalAdverts.h"
#include "player/PlayerController.h"
#include "player/ThreatDetectionController.h"
#include "tunnel/Threat.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace {

using autopilot::Skill;

constexpr double kFrame = 1.0 / 60.0;

float Around(glm::vec3 p) {
    return std::atan2(p.x, -p.y);
}

// The game as the difficulty tool plays it: the autopilot of a skill presses Play from the main
// menu and steers a run at the stored level.
class AutopilotSkillTest : public ::testing::Test {
  protected:
    void Play(const Skill& skill, int level, uint64_t seed) {
        pilot.reset();
        engine = std::make_unique<platform::Engine>(seed);
        engine->adverts = std::make_unique<outside::LocalAdverts>(engine->scene);
        engine->settings->SetInt("Level", level);
        const auto levels =
            content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
        ASSERT_TRUE(levels) << levels.error();
        content::BuildGameScene(*engine, *levels);
        pilot.emplace(*engine, skill);
        engine->inputSource = &*pilot;
        player = engine->scene.FindObjectOfType<PlayerController>();
        for (int i = 0; i < 60 * 10 && !InPlay(); ++i)
            engine->Frame(kFrame);
        ASSERT_TRUE(InPlay()) << "the autopilot started a run";
    }
    bool InPlay() const { return player->acceptInput && !EventManager::TunnelFlexStop; }

    // No more threats: those on the tunnel go, no new ones come; then a second for the autopilot
    // to finish whatever move it was making.
    void EmptyTheTunnel() {
        TunnelManager::generateThreats = false;
        for (TunnelSegment* s : TunnelManager::activeTunnelSegments)
            s->RestoreDefaults();
        for (int i = 0; i < 60; ++i)
            engine->Frame(kFrame);
        ASSERT_TRUE(InPlay());
    }

    // Switches on the threat of the segment about `ahead` units in front whose slot faces the
    // player's hit detector; what it switched on, and how far ahead that is, exactly.
    struct Placed {
        Threat* threat;
        float ahead;
    };
    Placed ThreatInThePlayersLane(float ahead) {
        const float z = player->transform().position().z;
        TunnelSegment* segment = nullptr;
        for (TunnelSegment* s : TunnelManager::activeTunnelSegments)
            if (!segment || std::abs(s->transform().position().z - z - ahead) <
                                std::abs(segment->transform().position().z - z - ahead))
                segment = s;
        const float facing = Around(player->transform().Find("Hit Detector")->position());
        int slot = 0;
        float nearest = 1e9f;
        for (size_t i = 0; i < segment->threats.size(); ++i) {
            const float d = std::abs(std::remainder(
                Around(segment->threats[i]->transform().position()) - facing, 2.0f * M_PI));
            if (d < nearest) {
                nearest = d;
                slot = static_cast<int>(i);
            }
        }
        segment->ActivateThreat({slot});
        scene::SceneObject* on = segment->threats[slot];
        return {on->GetBehaviour<Threat>(), on->transform().position().z - z};
    }

    // Frames from now until the autopilot's next steering press; -1 when the run was struck
    // first or nothing was pressed within a second.
    int FramesToTheNextPress() {
        const int steps = pilot->steps();
        for (int frame = 1; frame <= 60; ++frame) {
            engine->Frame(kFrame);
            if (ThreatDetectionController::hitCount > 0) return -1;
            if (pilot->steps() != steps) return frame;
        }
        return -1;
    }
    bool StruckWithin(double seconds) {
        for (int i = 0; i < seconds * 60; ++i) {
            engine->Frame(kFrame);
            if (ThreatDetectionController::hitCount > 0) return true;
        }
        return false;
    }

    std::unique_ptr<platform::Engine> engine;
    std::optional<autopilot::Autopilot> pilot;
    PlayerController* player = nullptr;
};

struct LoneThreat {
    const char* name;
    Skill skill;
    float ahead;  // units in front of the player when the threat is switched on
    // The frames to the first press after that (from the first to the last allowed), or none.
    int earliest, latest;
    bool struck;
};

void PrintTo(const LoneThreat& c, std::ostream* os) {
    *os << c.name;
}

class LoneThreatTest : public AutopilotSkillTest,
                       public ::testing::WithParamInterface<LoneThreat> {};

// At level 1 (15 units a second) a threat 6 units ahead is 0.4 s away, near enough for any
// pilot to move at once, and well within five segments' view.
const LoneThreat kLoneThreats[] = {
    {"ThePerfectPilotPressesAtOnce", Skill::perfect, 6.0f, 1, 1, false},
    {"APersonPressesItsReactionTimeLater", Skill{"person", 0.2f, 5, false, 0.0f}, 6.0f, 13, 13,
     false},
    // 3 units: gone by before a person a quarter of a second slow has seen it.
    {"APersonTooSlowForAThreatSoNearIsStruck", Skill{"person", 0.25f, 5, false, 0.0f}, 3.0f, -1, -1,
     true},
    {"ThePerfectPilotGetsAwayFromItThough", Skill::perfect, 3.0f, 1, 1, false},
};

TEST_P(LoneThreatTest, FirstPressAndOutcome) {
    const LoneThreat& c = GetParam();
    Play(c.skill, 0, 11);
    EmptyTheTunnel();
    ThreatInThePlayersLane(c.ahead);
    const int frames = FramesToTheNextPress();
    EXPECT_GE(frames, c.earliest);
    EXPECT_LE(frames, c.latest);
    EXPECT_EQ(ThreatDetectionController::hitCount > 0 || StruckWithin(1.0), c.struck);
}

INSTANTIATE_TEST_SUITE_P(Skills, LoneThreatTest, ::testing::ValuesIn(kLoneThreats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutopilotSkillTest, APersonsLatenessSpreadsItsPressesOverItsLength) {
    // A fifth of a second to see the threat, then up to a tenth (six frames) more to press.
    std::vector<int> frames;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        Play(Skill{"person", 0.2f, 5, false, 0.1f}, 0, seed);
        EmptyTheTunnel();
        ThreatInThePlayersLane(6.0f);
        frames.push_back(FramesToTheNextPress());
        EXPECT_GE(frames.back(), 13) << "seed " << seed;
        EXPECT_LE(frames.back(), 13 + 6 + 1) << "seed " << seed;
    }
    EXPECT_GT(*std::max_element(frames.begin(), frames.end()),
              *std::min_element(frames.begin(), frames.end()))
        << "the presses come at different moments";
}

TEST_F(AutopilotSkillTest, AThreatBeyondTheLookAheadIsSeenWhenItComesWithin) {
    // Three segments (6 units) of view, no reaction time: the press comes as the threat's near
    // side (a quarter unit before its middle) meets the detector's front (a quarter unit ahead
    // of the player) six units out.
    const Skill skill{"person", 0.0f, 3, true, 0.0f};
    Play(skill, 0, 11);
    EmptyTheTunnel();
    const float ahead = ThreatInThePlayersLane(14.0f).ahead;
    const float perFrame = player->speed / 60.0f;
    const int inView = static_cast<int>(std::ceil((ahead - 6.5f) / perFrame));
    const int frames = FramesToTheNextPress();
    EXPECT_GE(frames, inView);
    EXPECT_LE(frames, inView + 1);
}

TEST_F(AutopilotSkillTest, APersonWhoTakesASwingToGoStraightOnIsStruckWhereItTurns) {
    // Level 13 (19 units a second): a ball in the player's lane rises from the wall towards the
    // axis, turns 0.6 from it 0.35 s before it passes and comes back down into the player's way.
    // Seen 0.4 s late, its turn shows only once it has gone by: a person who foresees the turn
    // gets away, one who takes the ball to go straight on (and stop 0.6 from the axis) does not.
    const struct {
        bool foresees;
        bool struck;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        Play(Skill{"person", 0.4f, 0, c.foresees, 0.0f}, 12, 11);
        EmptyTheTunnel();
        const Placed ball = ThreatInThePlayersLane(0.62f * player->speed);
        ASSERT_NE(ball.threat, nullptr);
        ASSERT_EQ(ball.threat->threatType, ThreatTypes::UpDown) << "a ball faces the player";
        const float passes = ball.ahead / player->speed, turns = passes - 0.35f;
        ASSERT_GT(turns, 0.2f);
        ball.threat->minValue = -1.9f;
        ball.threat->maxValue = -0.6f;
        ball.threat->randomMoveSpeed = 4.0f;
        ball.threat->currentValueY = ball.threat->maxValue - 4.0f * turns;
        ASSERT_GE(ball.threat->currentValueY, ball.threat->minValue);
        EXPECT_EQ(StruckWithin(1.5), c.struck) << (c.foresees ? "foresees" : "straight on");
    }
}

// What the steering pressed on each frame of a run: 0 none, else the steps' count then.
std::vector<int> Presses(autopilot::Autopilot& pilot, platform::Engine& engine, double seconds) {
    std::vector<int> presses;
    int steps = pilot.steps();
    for (int i = 0; i < seconds * 60; ++i) {
        engine.Frame(kFrame);
        presses.push_back(pilot.steps() != steps ? pilot.steps() : 0);
        steps = pilot.steps();
    }
    return presses;
}

TEST_F(AutopilotSkillTest, APersonWithNoneOfAPersonsLimitsPressesAsThePerfectPilot) {
    // Level 34: threats in groups at 25 units a second. Twenty segments are 40 units, further
    // than the second ahead the steering ever looks.
    Play(Skill::perfect, 33, 3);
    const std::vector<int> perfect = Presses(*pilot, *engine, 20);
    const int perfectHits = ThreatDetectionController::hitCount;
    Play(Skill{"person", 0.0f, 20, true, 0.0f}, 33, 3);
    const std::vector<int> person = Presses(*pilot, *engine, 20);
    EXPECT_GT(pilot->steps(), 20) << "it had to steer";
    EXPECT_EQ(person, perfect);
    EXPECT_EQ(ThreatDetectionController::hitCount, perfectHits);
}

TEST_F(AutopilotSkillTest, APersonsLatenessIsSeededAndLeavesTheTunnelAsItIs) {
    // The threats the tunnel builder placed, frame by frame: each segment's switched-on slots.
    const auto layout = [this] {
        std::vector<int> slots;
        for (int i = 0; i < 60 * 15; ++i) {
            engine->Frame(kFrame);
            for (const TunnelSegment* s : TunnelManager::activeTunnelSegments)
                for (const scene::SceneObject* on : s->activeThreats)
                    for (size_t k = 0; k < s->threats.size(); ++k)
                        if (s->threats[k] == on) slots.push_back(static_cast<int>(k));
            slots.push_back(-1);
        }
        return slots;
    };
    Play(Skill::perfect, 3, 8);
    const std::vector<int> perfectLayout = layout();
    const Skill late{"person", 0.0f, 0, true, 0.1f};
    Play(late, 3, 8);
    const std::vector<int> presses = Presses(*pilot, *engine, 15);
    Play(late, 3, 8);
    EXPECT_EQ(Presses(*pilot, *engine, 15), presses) << "the same seed, the same presses";
    Play(late, 3, 8);
    EXPECT_EQ(layout(), perfectLayout) << "the tunnel's threats do not depend on who plays";
}

}  // namespace
