// ColorLerper2Test: the triangle wave's factor, the delay counted only outside crazy mode, and the
// phase following the game clock.
#include "effects/ColorLerper2.h"

#include <gtest/gtest.h>

#include <memory>

#include <glm/glm.hpp>

#include "effects/AnimateTunnelManager.h"
#include "platform/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

namespace {

constexpr double kStep = 1.0 / 100.0;

TEST(ColorLerper2Test, TriangleWaveFactorByTable) {
    const struct {
        double u;
        float duration;
        float factor;
    } cases[] = {
        {0.0, 1.0f, 0.0f},
        {0.5, 1.0f, 0.5f},
        {1.0, 1.0f, 1.0f},
        {1.5, 1.0f, 0.5f},
        {2.0, 1.0f, 0.0f},
        {2.25, 1.0f, 0.25f},
        // Duration 2: held at 1 from u = 1 to 3 of every 4.
        {0.5, 2.0f, 0.5f},
        {1.0, 2.0f, 1.0f},
        {2.0, 2.0f, 1.0f},
        {3.0, 2.0f, 1.0f},
        {3.5, 2.0f, 0.5f},
        {5.5, 2.0f, 1.0f},
        // Duration 0.5 peaks at 0.5.
        {0.5, 0.5f, 0.5f},
        {0.25, 0.5f, 0.25f},
        {1.0, 0.5f, 0.0f},
        // Negative clock values fold the same way; no wave at all stays at endColor.
        {-0.5, 1.0f, 0.5f},
        {3.0, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ColorLerper2::Factor(c.u, c.duration), c.factor, 1e-5f)
            << "u " << c.u << " duration " << c.duration;
}

struct Lerper2Rig {
    platform::Engine engine{1};
    render::MaterialRef shared = std::make_shared<render::Material>();
    render::MeshRenderer* renderer = nullptr;
    ColorLerper2* lerper = nullptr;

    explicit Lerper2Rig(float delay) {
        AnimateTunnelManager::ResetClassState();
        shared->color = glm::vec4(0.25f);
        scene::SceneObject& o = engine.scene.Create("Lit");
        renderer = &o.AddBehaviour<render::MeshRenderer>(std::make_shared<render::Mesh>(), shared);
        lerper = &o.AddBehaviour<ColorLerper2>();
        lerper->delay = delay;
    }
    ~Lerper2Rig() { AnimateTunnelManager::ResetClassState(); }
    void Run(double seconds) {
        const int n = static_cast<int>(seconds / kStep + 0.5);
        for (int i = 0; i < n; ++i)
            engine.Frame(kStep);
    }
    glm::vec4 Colour() { return renderer->material()->color; }
};

TEST(ColorLerper2Test, DefaultsSwingBetweenTheTwoColoursOnTheGameClock) {
    Lerper2Rig rig(0.0f);
    rig.Run(1.0);
    const glm::vec4 start{0.5f, 0.6f, 0.6f, 1.0f};
    const glm::vec4 end{0.5f, 0.0f, 0.0f, 1.0f};
    EXPECT_NEAR(glm::length(rig.Colour() - start), 0.0f, 0.01f);
    rig.Run(0.5);
    EXPECT_NEAR(glm::length(rig.Colour() - (start + end) * 0.5f), 0.0f, 0.01f);
    rig.Run(0.5);
    EXPECT_NEAR(glm::length(rig.Colour() - end), 0.0f, 0.01f);
    EXPECT_EQ(rig.shared->color, glm::vec4(0.25f)) << "the shared material is left alone";
}

TEST(ColorLerper2Test, DelayCountsOnlyNormalModeAndThePhaseIgnoresIt) {
    Lerper2Rig rig(3.0f);
    rig.Run(1.0);
    AnimateTunnelManager::IsCrazyMode = true;
    rig.Run(2.5);
    AnimateTunnelManager::IsCrazyMode = false;
    rig.Run(1.9);
    EXPECT_EQ(rig.Colour(), glm::vec4(0.25f)) << "2.9 s of normal play: still waiting";
    rig.Run(0.2);
    // Writing now, on the game clock's phase: u = 5.6 is 0.6 s down the third swing, f = 0.4.
    EXPECT_NEAR(rig.Colour().y, 0.24f, 0.01f);

    // Crazy mode freezes the colour.
    const glm::vec4 held = rig.Colour();
    AnimateTunnelManager::IsCrazyMode = true;
    rig.Run(0.3);
    EXPECT_EQ(rig.Colour(), held);
}

}  // namespace
