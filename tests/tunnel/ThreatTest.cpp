// ThreatTest: the creation step's seeded draws, and the motions of each threat type per frame.
#include "tunnel/Threat.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/render/MeshRenderer.h"
#include "tunnel/TunnelFixture.h"

using tunneltest::kFrame;
using tunneltest::SeedWhere;

namespace {

// Three different nonzero coordinates, so a motion on the wrong axis or a fall back to the origin
// shows. All three are exact in binary, which allows comparing positions for equality.
constexpr glm::vec3 kStart{0.5f, -0.25f, 0.75f};

class ThreatTest : public tunneltest::TunnelFixture {
  protected:
    // A threat as a template holds it: switched off, in a segment-like parent.
    Threat& MakeThreat(ThreatTypes type, const glm::vec3& at = kStart) {
        scene::SceneObject& holder = scene.Create("Holder");
        scene::SceneObject& o = scene.Create("Threat", &holder);
        o.transform().localPosition = at;
        // Switched off before the behaviour is added: the creation step runs at the first
        // activation, and by then the fields below and the test's seed must be in place.
        o.SetActive(false);
        Threat& t = o.AddBehaviour<Threat>();
        t.threatType = type;
        t.threatMaterials = materials;
        o.AddBehaviour<render::MeshRenderer>();
        return t;
    }

    // Switches the threat on and replaces the drawn speeds with known ones.
    static void Start(Threat& t, float spin, float move) {
        // Activation comes first because the creation step draws both speeds at that moment and
        // would overwrite values set earlier.
        t.object().SetActive(true);
        t.randomSpinSpeed = spin;
        t.randomMoveSpeed = move;
    }

    // Closeness of the threat's rotation to a roll of `degrees` about z. The dot of two unit
    // quaternions is the cosine of half the angle between them; the absolute value is needed
    // because q and -q are the same rotation. A missing 3-degree turn gives about 0.99966, well
    // outside the 1e-6 tolerance the tests use.
    static float Roll(const Threat& t, float degrees) {
        const glm::quat expected = scene::Euler({0.0f, 0.0f, degrees});
        return std::abs(glm::dot(t.transform().localRotation, expected));
    }
};

struct CreationCase {
    const char* name;
    int level;
    int firstDraw;  // of Range(50, 150)
    bool redrawn;
};

// Lets googletest print a failing case by name instead of as raw bytes.
void PrintTo(const CreationCase& c, std::ostream* os) {
    *os << c.name;
}

class ThreatCreation : public ThreatTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(ThreatCreation, DrawsOnceAtTheFirstActivation) {
    const CreationCase& c = GetParam();
    // The search makes the material draw first, as the creation step does, so that the draw it
    // checks is the one the spin speed comes from.
    const uint64_t seed = SeedWhere([&](clocks::Random& r) {
        r.Range(0, 2);
        return r.Range(50, 150) == c.firstDraw;
    });
    ASSERT_NE(seed, 0u);
    TunnelManager::currentLevel = c.level;
    Threat& t = MakeThreat(ThreatTypes::Spin, {0.7f, -1.2f, 0.3f});
    // Seeded right before activation, so that nothing drawn while the threat was built can shift
    // the sequence.
    engine.random.Seed(seed);

    t.object().SetActive(true);

    // A second generator from the same seed repeats the creation step: material, spin, a second
    // spin draw if the first sum is too high, then move. The order matters, since a swapped or
    // extra draw shifts the values after it.
    clocks::Random replay(seed);
    const int material = replay.Range(0, 2);
    const int s = replay.Range(50, 150) + c.level * 5;
    // Checks the table row itself: its `redrawn` flag must agree with the arithmetic.
    ASSERT_EQ(s > 250, c.redrawn);
    const int spin = c.redrawn ? replay.Range(50, 250) : s;
    const int move = replay.Range(-4, 4);
    EXPECT_EQ(t.randomSpinSpeed, static_cast<float>(spin));
    // Range leaves out its upper bound, so a redraw ends at 249; 250 is reached without a redraw,
    // by 145 + 21 * 5.
    EXPECT_LE(t.randomSpinSpeed, 250.0f);
    EXPECT_EQ(t.randomMoveSpeed, static_cast<float>(move));
    EXPECT_EQ(t.object().GetBehaviour<render::MeshRenderer>()->sharedMaterial(),
              materials[material]);
    EXPECT_FLOAT_EQ(t.currentValueX, 0.7f);
    EXPECT_FLOAT_EQ(t.currentValueY, -1.2f);
    EXPECT_FLOAT_EQ(t.currentValueZ, 0.3f);

    // Switched off and on again, it keeps what it drew and draws nothing.
    t.object().SetActive(false);
    t.object().SetActive(true);
    EXPECT_EQ(t.randomSpinSpeed, static_cast<float>(spin));
    EXPECT_EQ(t.randomMoveSpeed, static_cast<float>(move));
    // The next values agree because both generators have made the same number of draws; a draw on
    // reactivation would set them apart.
    EXPECT_EQ(engine.random.NextU32(), replay.NextU32());
}

// A level adds 5 to the speed, and a sum above 250 is redrawn: 149 + 100 = 249 and 145 + 105 = 250
// stay, 146 + 105 = 251 does not. At level 41 even the lowest draw gives 50 + 205 = 255.
INSTANTIATE_TEST_SUITE_P(ThreatLevels, ThreatCreation,
                         ::testing::Values(CreationCase{"Level20Fastest", 20, 149, false},
                                           CreationCase{"Level21At250", 21, 145, false},
                                           CreationCase{"Level21Above250", 21, 146, true},
                                           CreationCase{"Level41Slowest", 41, 50, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MotionCase {
    ThreatTypes type;
    const char* name;
    glm::vec3 position;  // after three frames
    float rollDegrees;
};

void PrintTo(const MotionCase& c, std::ostream* os) {
    *os << c.name;
}

class ThreatMotion : public ThreatTest, public ::testing::WithParamInterface<MotionCase> {};

// Three frames at a spin of 60 degrees/s and a swing of 1.2 units/s: a spin turns 3 degrees, a
// swing moves 0.06, coming travels 0.35.
TEST_P(ThreatMotion, ThreeFrames) {
    const MotionCase& c = GetParam();
    Threat& t = MakeThreat(c.type);
    Start(t, 60.0f, 1.2f);

    Frames(3);

    const glm::vec3 p = t.transform().localPosition;
    EXPECT_NEAR(p.x, c.position.x, 1e-5f);
    EXPECT_NEAR(p.y, c.position.y, 1e-5f);
    EXPECT_NEAR(p.z, c.position.z, 1e-5f);
    EXPECT_NEAR(Roll(t, c.rollDegrees), 1.0f, 1e-6f);
}

constexpr float kSwung = 0.06f;
constexpr float kCome = 0.35f;
// Coming runs at 7 units/s, which is about 0.117 in one frame and 0.35 in three.
constexpr float kOneFrameCome = 7.0f / 60.0f;

// UpDownLeftRight shows the vertical swing alone and no roll, and the two OpenClose types neither
// move nor turn, although both speeds are nonzero.
INSTANTIATE_TEST_SUITE_P(
    ThreatKinds, ThreatMotion,
    ::testing::Values(
        MotionCase{ThreatTypes::Coming, "Coming", kStart - glm::vec3(0, 0, kCome), 0},
        MotionCase{ThreatTypes::Spin, "Spin", kStart, 3},
        MotionCase{ThreatTypes::SpinBack, "SpinBack", kStart, -3},
        MotionCase{ThreatTypes::UpDown, "UpDown", kStart + glm::vec3(0, kSwung, 0), 3},
        MotionCase{ThreatTypes::LeftRight, "LeftRight", kStart + glm::vec3(kSwung, 0, 0), 3},
        // Up-down rewrites the position before coming moves it, so only one frame's travel
        // shows, and it never swings left-right.
        MotionCase{ThreatTypes::ComingLeftRight, "ComingLeftRight",
                   kStart + glm::vec3(0, kSwung, -kOneFrameCome), 3},
        MotionCase{ThreatTypes::ComingSpin, "ComingSpin", kStart - glm::vec3(0, 0, kCome), 3},
        MotionCase{ThreatTypes::UpDownLeftRight, "UpDownLeftRight",
                   kStart + glm::vec3(0, kSwung, 0), 0},
        MotionCase{ThreatTypes::SpinLeftRight, "SpinLeftRight", kStart + glm::vec3(kSwung, 0, 0),
                   3},
        MotionCase{ThreatTypes::SpinUpDown, "SpinUpDown", kStart + glm::vec3(0, kSwung, 0), 3},
        MotionCase{ThreatTypes::OpenCloseLeft, "OpenCloseLeft", kStart, 0},
        MotionCase{ThreatTypes::OpenCloseRight, "OpenCloseRight", kStart, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class ThreatComing : public ThreatTest, public ::testing::WithParamInterface<ThreatTypes> {};

TEST_P(ThreatComing, TravelBuildsUpAndSurvivesSwitchingOff) {
    Threat& t = MakeThreat(GetParam());
    Start(t, 60.0f, 1.2f);

    Frames(3);
    EXPECT_NEAR(t.transform().localPosition.z, kStart.z - kCome, 1e-5f);

    // Frames spent switched off add no travel, and the position is not reset. Six active frames
    // give 0.7 in the end, where nine would give 1.05.
    t.object().SetActive(false);
    Frames(3);
    EXPECT_NEAR(t.transform().localPosition.z, kStart.z - kCome, 1e-5f);

    t.object().SetActive(true);
    Frames(3);
    EXPECT_NEAR(t.transform().localPosition.z, kStart.z - 2.0f * kCome, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(ThreatKinds, ThreatComing,
                         ::testing::Values(ThreatTypes::Coming, ThreatTypes::ComingSpin));

TEST_F(ThreatTest, ComingLeftRightNeverBuildsUp) {
    Threat& t = MakeThreat(ThreatTypes::ComingLeftRight);
    // With spin and swing at zero, coming is the sole motion left. Ten frames of travel that built
    // up would be about 1.17 instead of the 0.117 expected below.
    Start(t, 0.0f, 0.0f);

    Frames(10);

    EXPECT_NEAR(t.transform().localPosition.z, kStart.z - kOneFrameCome, 1e-5f);
    EXPECT_FLOAT_EQ(t.transform().localPosition.x, kStart.x);
}

TEST_F(ThreatTest, SwingSpeedZeroStandsStill) {
    Threat& t = MakeThreat(ThreatTypes::UpDownLeftRight);
    Start(t, 60.0f, 0.0f);

    Frames(20);

    EXPECT_EQ(t.transform().localPosition, kStart);
    EXPECT_FLOAT_EQ(t.currentValueY, kStart.y);
}

TEST_F(ThreatTest, UsesTheFrameTimeOfTheClock) {
    Threat& t = MakeThreat(ThreatTypes::Spin);
    Start(t, 60.0f, 0.0f);
    // Six frames at half time are 0.05 s on the clock, so 60 degrees/s turns 3 degrees; unscaled
    // time would turn 6.
    engine.clock.timeScale = 0.5f;

    Frames(6, kFrame);

    EXPECT_NEAR(Roll(t, 3.0f), 1.0f, 1e-6f);
}

}  // namespace
