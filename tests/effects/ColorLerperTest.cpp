// ColorLerperTest: the sine and ramp blends on the game clock, crazy mode holding the colour, and
// the write going to the object's own material only.
#include "effects/ColorLerper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include <glm/glm.hpp>

#include "effects/AnimateTunnelManager.h"
#include "platform/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

namespace {

constexpr double kStep = 1.0 / 600.0;

// Two objects drawn with one shared material; the lerper sits on the first. Start and the first
// write happen in the first frame, at factor 0.
struct LerperRig {
    platform::Engine engine{1};
    render::MaterialRef shared = std::make_shared<render::Material>();
    render::MeshRenderer* own = nullptr;
    render::MeshRenderer* other = nullptr;
    ColorLerper* lerper = nullptr;

    LerperRig(float speed, bool repeatable) {
        AnimateTunnelManager::ResetClassState();
        auto mesh = std::make_shared<render::Mesh>();
        scene::SceneObject& a = engine.scene.Create("Lit");
        own = &a.AddBehaviour<render::MeshRenderer>(mesh, shared);
        other = &engine.scene.Create("Other").AddBehaviour<render::MeshRenderer>(mesh, shared);
        shared->color = {0.5f, 0.5f, 0.5f, 0.5f};
        lerper = &a.AddBehaviour<ColorLerper>();
        lerper->speed = speed;
        lerper->repeatable = repeatable;
        lerper->startColor = {0.0f, 0.2f, 0.4f, 1.0f};
        lerper->endColor = {1.0f, 0.6f, 0.0f, 0.0f};
        engine.Frame(kStep);
    }
    ~LerperRig() { AnimateTunnelManager::ResetClassState(); }
    // Game-clock seconds on from the start.
    void Run(double seconds) {
        const int n = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < n; ++i)
            engine.Frame(kStep);
    }
    // How far the colour is from startColor towards endColor, judged on the red channel.
    float Factor() { return own->material()->color.x; }
};

TEST(ColorLerperTest, SineBlendFollowsTheTableOfTimes) {
    constexpr double pi = std::numbers::pi;
    const struct {
        double at;
        float factor;
    } cases[] = {{pi / 6, 0.5f},   {pi / 2, 1.0f},        {pi, 0.0f},
                 {1.5 * pi, 0.0f}, {2 * pi - 0.01, 0.0f}, {2 * pi + pi / 6, 0.5f}};
    LerperRig rig(1.0f, true);
    double at = 0.0;
    for (const auto& c : cases) {
        rig.Run(c.at - at);
        at = c.at;
        EXPECT_NEAR(rig.Factor(), c.factor, 0.01f) << "at " << c.at << " s";
    }
    // Every channel, alpha included, at the halfway mark.
    LerperRig half(1.0f, true);
    half.Run(pi / 6);
    const glm::vec4 c = half.own->material()->color;
    EXPECT_NEAR(c.y, 0.4f, 0.01f);
    EXPECT_NEAR(c.z, 0.2f, 0.01f);
    EXPECT_NEAR(c.w, 0.5f, 0.01f);
}

TEST(ColorLerperTest, SpeedStretchesTheBlendAndZeroHoldsTheStart) {
    LerperRig fast(2.0f, true);
    fast.Run(std::numbers::pi / 6);
    EXPECT_NEAR(fast.Factor(), 1.0f, 0.01f) << "sin 0.5 * 2 reaches the end colour";

    LerperRig still(0.0f, true);
    still.Run(1.5);
    EXPECT_NEAR(still.Factor(), 0.0f, 1e-6f);
}

TEST(ColorLerperTest, RampReachesTheEndInOneOverSpeedAndStays) {
    LerperRig rig(0.5f, false);
    rig.Run(1.0);
    EXPECT_NEAR(rig.Factor(), 0.5f, 0.01f);
    rig.Run(1.0);
    EXPECT_NEAR(rig.Factor(), 1.0f, 0.01f);
    rig.Run(3.0);
    EXPECT_NEAR(rig.Factor(), 1.0f, 1e-6f);
}

TEST(ColorLerperTest, WritesOnlyItsOwnMaterial) {
    LerperRig rig(1.0f, true);
    rig.Run(1.0);
    EXPECT_GT(rig.Factor(), 0.5f);
    EXPECT_NE(rig.own->sharedMaterial(), rig.shared);
    EXPECT_EQ(rig.other->sharedMaterial()->color, glm::vec4(0.5f));
    EXPECT_EQ(rig.shared->color, glm::vec4(0.5f));
}

TEST(ColorLerperTest, CrazyModeAndDisablingHoldTheColourWithoutRestarting) {
    LerperRig rig(1.0f, true);
    rig.Run(0.3);
    const float held = rig.Factor();
    AnimateTunnelManager::IsCrazyMode = true;
    rig.Run(0.5);
    EXPECT_FLOAT_EQ(rig.Factor(), held);
    AnimateTunnelManager::IsCrazyMode = false;

    rig.lerper->SetEnabled(false);
    rig.Run(0.5);
    EXPECT_FLOAT_EQ(rig.Factor(), held);
    rig.lerper->SetEnabled(true);
    rig.Run(kStep);
    // The clock ran on: 1.3 s after the start, not 0.3 s.
    EXPECT_NEAR(rig.Factor(), std::sin(1.3f), 0.01f);
}

}  // namespace
