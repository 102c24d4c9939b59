// AnimationTest: the bounded swing (reversal exactly at a bound) and motion about a threat's own
// axes.
#include "tunnel/Animation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "tunnel/Threat.h"
#include "tunnel/TunnelFixture.h"

namespace {

// A sixteenth of a second: every value below is exact in binary, so "at the bound" means it.
constexpr double kDt = 0.0625;

class ThreatAnimationTest : public tunneltest::TunnelFixture {
  protected:
    // A threat the motions are applied to by hand (switched off, so the frame never moves it).
    Threat& HandThreat() {
        scene::SceneObject& o = scene.Create("Threat");
        o.SetActive(false);
        return o.AddBehaviour<Threat>();
    }
    void SetFrameTime(double seconds) { engine.clock.BeginFrame(seconds); }
};

enum class Axis { LeftRight, UpDown };

void PrintTo(Axis axis, std::ostream* os) {
    *os << (axis == Axis::LeftRight ? "left-right" : "up-down");
}

struct SwingCase {
    const char* name;
    float value;
    float speed;
    float valueAfter;
    float speedAfter;
};

void PrintTo(const SwingCase& c, std::ostream* os) {
    *os << c.name;
}

class ThreatSwing : public ThreatAnimationTest,
                    public ::testing::WithParamInterface<std::tuple<Axis, SwingCase>> {};

TEST_P(ThreatSwing, OneStep) {
    const auto& [axis, c] = GetParam();
    Threat& t = HandThreat();
    t.currentValueX = 0.25f;
    t.currentValueY = -0.5f;
    t.currentValueZ = 1.0f;
    float& v = axis == Axis::LeftRight ? t.currentValueX : t.currentValueY;
    v = c.value;
    t.randomMoveSpeed = c.speed;
    t.transform().localPosition = {9.0f, 9.0f, 9.0f};  // displaced: the swing rewrites it whole
    SetFrameTime(kDt);

    if (axis == Axis::LeftRight)
        Animation::AnimationLeftRight(t);
    else
        Animation::AnimationUpDown(t);

    EXPECT_EQ(v, c.valueAfter);
    EXPECT_EQ(t.randomMoveSpeed, c.speedAfter);
    const glm::vec3 expected{t.currentValueX, t.currentValueY, 1.0f};
    EXPECT_EQ(t.transform().localPosition, expected);
    EXPECT_EQ(axis == Axis::LeftRight ? t.currentValueY : t.currentValueX,
              axis == Axis::LeftRight ? -0.5f : 0.25f);
}

INSTANTIATE_TEST_SUITE_P(
    ThreatCases, ThreatSwing,
    ::testing::Combine(::testing::Values(Axis::LeftRight, Axis::UpDown),
                       ::testing::Values(SwingCase{"Inside", 0.0f, 4.0f, 0.25f, 4.0f},
                                         SwingCase{"ReachesMax", 1.75f, 4.0f, 2.0f, -4.0f},
                                         SwingCase{"PastMax", 1.9f, 4.0f, 2.0f, -4.0f},
                                         SwingCase{"ReachesMin", -1.75f, -4.0f, -2.0f, 4.0f},
                                         SwingCase{"PastMin", -1.9f, -4.0f, -2.0f, 4.0f},
                                         SwingCase{"LeavesMax", 2.0f, -4.0f, 1.75f, -4.0f},
                                         SwingCase{"LeavesMin", -2.0f, 4.0f, -1.75f, 4.0f},
                                         SwingCase{"StandsStill", 0.5f, 0.0f, 0.5f, 0.0f},
                                         SwingCase{"StandsStillAtMax", 2.0f, 0.0f, 2.0f, 0.0f})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) == Axis::LeftRight ? "LeftRight" : "UpDown") +
               std::get<1>(info.param).name;
    });

TEST_F(ThreatAnimationTest, SwingBoundsAreTheThreatsOwn) {
    Threat& t = HandThreat();
    t.maxValue = 0.5f;
    t.minValue = -0.25f;
    t.randomMoveSpeed = 4.0f;
    SetFrameTime(kDt);

    Animation::AnimationLeftRight(t);  // 0.25
    Animation::AnimationLeftRight(t);  // 0.5: reverses
    EXPECT_EQ(t.currentValueX, 0.5f);
    Animation::AnimationLeftRight(t);
    Animation::AnimationLeftRight(t);
    Animation::AnimationLeftRight(t);  // -0.25: reverses again
    EXPECT_EQ(t.currentValueX, -0.25f);
    EXPECT_EQ(t.randomMoveSpeed, 4.0f);
}

// Spin and coming work in the threat's own axes, so a tilted threat rolls about and travels
// along its own z, not its parent's.
TEST_F(ThreatAnimationTest, SpinAndComingFollowTheThreatsOwnAxes) {
    Threat& t = HandThreat();
    const glm::quat tilt = scene::Euler({0.0f, 90.0f, 0.0f});  // own z along the parent's x
    t.transform().localRotation = tilt;
    t.randomSpinSpeed = 80.0f;
    SetFrameTime(kDt);

    Animation::AnimationComing(t);
    EXPECT_NEAR(t.transform().localPosition.x, -7.0f * 0.0625f, 1e-5f);
    EXPECT_NEAR(t.transform().localPosition.z, 0.0f, 1e-5f);

    Animation::AnimationSpin(t);
    const glm::quat spun = tilt * scene::Euler({0.0f, 0.0f, 5.0f});
    EXPECT_NEAR(std::abs(glm::dot(t.transform().localRotation, spun)), 1.0f, 1e-6f);

    Animation::AnimationSpinBack(t);
    Animation::AnimationSpinBack(t);
    const glm::quat back = tilt * scene::Euler({0.0f, 0.0f, -5.0f});
    EXPECT_NEAR(std::abs(glm::dot(t.transform().localRotation, back)), 1.0f, 1e-6f);
}

}  // namespace
