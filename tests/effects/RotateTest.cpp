// RotateTest: spins about the object's own axes at the set rates, and the random multiplier's
// range and sign.
#include "effects/Rotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/gtc/epsilon.hpp>

#include "platform/Engine.h"
#include "platform/clock/Random.h"
#include "platform/scene/SceneObject.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
    return glm::all(glm::epsilonEqual(a, b, eps));
}

TEST(RotateTest, OneSecondTurnsByTheRatesAboutTheObjectsOwnAxes) {
    const struct {
        glm::vec3 startEuler;
        glm::vec3 rates;
        glm::vec3 forward, up;  // world, after one second
    } cases[] = {
        {{0, 0, 0}, {0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 0}, {0, -90, 0}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 0, 0}, {90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
        {{0, 0, 0}, {0, 180, 0}, {0, 0, -1}, {0, 1, 0}},
        // Turned to face +x first, a roll goes about its own forward (world x), not world z.
        {{0, 90, 0}, {0, 0, 90}, {1, 0, 0}, {0, 0, 1}},
        // And a pitch about its own right (world -z).
        {{0, 90, 0}, {90, 0, 0}, {0, -1, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        platform::Engine engine(1);
        scene::SceneObject& o = engine.scene.Create("Spinner");
        o.transform().localRotation = scene::Euler(c.startEuler);
        auto& spin = o.AddBehaviour<Rotate>();
        spin.x = c.rates.x;
        spin.y = c.rates.y;
        spin.z = c.rates.z;
        for (int i = 0; i < 60; ++i)
            engine.Frame(kFrame);
        const std::string row = "rates (" + std::to_string(c.rates.x) + ", " +
                                std::to_string(c.rates.y) + ", " + std::to_string(c.rates.z) +
                                ") from yaw " + std::to_string(c.startEuler.y);
        EXPECT_TRUE(Near(o.transform().forward(), c.forward)) << row;
        EXPECT_TRUE(Near(o.transform().up(), c.up)) << row;
        EXPECT_EQ(spin.rotationMultiplier(), 1.0f) << row;
    }
}

TEST(RotateTest, TheSpinFollowsGameTime) {
    platform::Engine engine(1);
    scene::SceneObject& o = engine.scene.Create("Spinner");
    auto& spin = o.AddBehaviour<Rotate>();
    spin.y = 90.0f;
    engine.clock.timeScale = 0.0f;
    for (int i = 0; i < 30; ++i)
        engine.Frame(kFrame);
    EXPECT_TRUE(Near(o.transform().forward(), {0, 0, 1}));
    engine.clock.timeScale = 1.0f;
    for (int i = 0; i < 10; ++i)
        engine.Frame(0.05);  // half a second in longer frames
    EXPECT_TRUE(Near(o.transform().forward(), {std::sqrt(0.5f), 0, std::sqrt(0.5f)}));
}

TEST(RotateTest, ARateChangedMidSpinTurnsByTheNewRateFromTheNextFrame) {
    platform::Engine engine(1);
    scene::SceneObject& o = engine.scene.Create("Spinner");
    auto& spin = o.AddBehaviour<Rotate>();
    spin.y = 90.0f;
    for (int i = 0; i < 30; ++i)
        engine.Frame(kFrame);
    EXPECT_TRUE(Near(o.transform().forward(), {std::sqrt(0.5f), 0, std::sqrt(0.5f)}));
    spin.y = -90.0f;  // back the way it came, at the same speed
    for (int i = 0; i < 30; ++i)
        engine.Frame(kFrame);
    EXPECT_TRUE(Near(o.transform().forward(), {0, 0, 1}));
}

TEST(RotateTest, ARandomMultiplierInMinusTwoToTwoScalesAndMaySwapTheSpin) {
    bool sawBackwards = false, sawForwards = false;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        platform::Engine engine(seed);
        scene::SceneObject& o = engine.scene.Create("Spinner");
        auto& spin = o.AddBehaviour<Rotate>();
        spin.y = 20.0f;
        spin.useRandom = true;
        for (int i = 0; i < 60; ++i)
            engine.Frame(kFrame);
        const float m = clocks::Random(seed).Range(-2.0f, 2.0f);
        EXPECT_FLOAT_EQ(spin.rotationMultiplier(), m) << "seed " << seed;
        EXPECT_GE(m, -2.0f);
        EXPECT_LE(m, 2.0f);
        // One second at 20 deg/s times m: a yaw of 20 m degrees, its sign included.
        const float yaw = glm::radians(20.0f * m);
        EXPECT_TRUE(Near(o.transform().forward(), {std::sin(yaw), 0, std::cos(yaw)}))
            << "seed " << seed;
        (m < 0.0f ? sawBackwards : sawForwards) = true;
    }
    EXPECT_TRUE(sawBackwards);
    EXPECT_TRUE(sawForwards);
}

}  // namespace
