// MotionComfortTest: reduce motion as each moving effect shows it. The same seed is run with the
// switch off and on: what is shown is off (the shake) or a quarter of it (the sway, the
// deformers' pulse), and the random source ends where it would have, so the play is unchanged.
#include "effects/MotionComfort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "effects/DeformRig.h"
#include "effects/MeshDeformer.h"
#include "effects/MoveBackAndForth.h"
#include "effects/PositionOscilator.h"
#include "platform/Engine.h"
#include "platform/scene/SceneObject.h"
#include "player/CameraShake.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr glm::vec3 kRest{1.0f, 2.0f, 3.0f};

// What an effect shows, frame by frame, as offsets from where its object rests.
struct Shown {
    std::vector<glm::vec3> offsets;
    uint32_t nextDraw = 0;  // the random source's next number after the run
};

struct EffectCase {
    const char* name;
    float factor;  // the share of the motion reduce keeps
    // Builds the effect on a fresh engine, returning what to read each frame.
    std::function<std::function<glm::vec3()>(platform::Engine&)> build;
};
void PrintTo(const EffectCase& c, std::ostream* out) {
    *out << c.name;
}

Shown Play(const EffectCase& c, bool reduce) {
    MotionComfort::reduce = reduce;
    platform::Engine engine{11};
    const std::function<glm::vec3()> offset = c.build(engine);
    Shown shown;
    for (int i = 0; i < 90; ++i) {
        engine.Frame(kFrame);
        shown.offsets.push_back(offset());
    }
    shown.nextDraw = engine.random.NextU32();
    MotionComfort::ResetClassState();
    return shown;
}

scene::SceneObject& Resting(platform::Engine& engine) {
    scene::SceneObject& o = engine.scene.Create("Moved");
    o.transform().localPosition = kRest;
    return o;
}

class MotionComfortTest : public ::testing::TestWithParam<EffectCase> {
  protected:
    void TearDown() override { MotionComfort::ResetClassState(); }
};

TEST_P(MotionComfortTest, ShowsItsShareOfTheMotionAndDrawsTheSameNumbers) {
    const Shown full = Play(GetParam(), false);
    const Shown reduced = Play(GetParam(), true);
    ASSERT_EQ(full.offsets.size(), reduced.offsets.size());
    float most = 0.0f;
    for (size_t i = 0; i < full.offsets.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            most = std::max(most, std::abs(full.offsets[i][k]));
            ASSERT_NEAR(reduced.offsets[i][k], full.offsets[i][k] * GetParam().factor, 1e-4f)
                << "frame " << i << " axis " << k;
        }
    }
    EXPECT_GT(most, 0.05f) << "the effect moved at all without the switch";
    EXPECT_EQ(reduced.nextDraw, full.nextDraw) << "the same random draws either way";
}

INSTANTIATE_TEST_SUITE_P(
    Effects, MotionComfortTest,
    ::testing::Values(EffectCase{"CameraShake", 0.0f,
                                 [](platform::Engine& engine) -> std::function<glm::vec3()> {
                                     scene::SceneObject& o = Resting(engine);
                                     auto& shake = o.AddBehaviour<CameraShake>();
                                     shake.StartRoutine(shake.Shake(10.0f, 0.5f));
                                     return [&o] { return o.transform().localPosition - kRest; };
                                 }},
                      EffectCase{"MoveBackAndForth", 0.25f,
                                 [](platform::Engine& engine) -> std::function<glm::vec3()> {
                                     scene::SceneObject& o = Resting(engine);
                                     auto& swing = o.AddBehaviour<MoveBackAndForth>();
                                     swing.direction = {0.0f, 2.0f, 0.5f};
                                     swing.speed = 2.0f;
                                     swing.randomSpeed = 1.0f;
                                     return [&o] { return o.transform().localPosition - kRest; };
                                 }},
                      EffectCase{"PositionOscilator", 0.25f,
                                 [](platform::Engine& engine) -> std::function<glm::vec3()> {
                                     scene::SceneObject& o = Resting(engine);
                                     auto& wobble = o.AddBehaviour<PositionOscilator>();
                                     wobble.speed = {1.0f, 2.0f, -0.5f};
                                     wobble.amp = {1.0f, 0.5f, 2.0f};
                                     return [&o] { return o.transform().localPosition - kRest; };
                                 }},
                      EffectCase{"MeshDeformerPulse", 0.25f,
                                 [](platform::Engine& engine) -> std::function<glm::vec3()> {
                                     // The rig's plain settings, with its random factor back on.
                                     auto mesh = deformtest::PointsMesh(3);
                                     scene::SceneObject& shape = engine.scene.Create("Shape");
                                     shape.AddBehaviour<render::MeshRenderer>(
                                         mesh, std::make_shared<render::Material>());
                                     auto& deformer = shape.AddBehaviour<MeshDeformer>();
                                     deformer.randomPower = 0.5f;
                                     deformer.m_rate = 0.0f;
                                     deformer.shuffleVertices = false;
                                     deformer.speed = 60.0f;
                                     deformer.power = 10.0f;
                                     return [&deformer] {
                                         // Vertex 1 rests at (0.5, 0, 0) and is pushed along y.
                                         return deformer.mesh()->vertices()[1] -
                                                glm::vec3(0.5f, 0.0f, 0.0f);
                                     };
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
