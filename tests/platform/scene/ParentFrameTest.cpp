// ParentFrameTest: a move along the object's own axes through a kept parent frame lands exactly
// where the plain move lands, however the parents change between moves.
#include "platform/scene/ParentFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/scene/Scene.h"

namespace {

// Two copies of one chain, Root -> Track -> Slot -> Mover: one moved through a ParentFrame, the
// other by plain Translate, with every change made to both.
struct Chain {
    scene::SceneObject* root;
    scene::SceneObject* track;
    scene::SceneObject* slot;
    scene::SceneObject* mover;
};

Chain Build(scene::Scene& scene, const std::string& name) {
    Chain c;
    c.root = &scene.Create(name + " Root");
    c.root->transform().localPosition = {0, 0, 3};
    c.track = &scene.Create(name + " Track", c.root);
    c.track->transform().localPosition = {1, 2, 30};
    c.track->transform().SetLocalEulerAngles({0, 20, 0});
    c.slot = &scene.Create(name + " Slot", c.track);
    c.slot->transform().SetLocalEulerAngles({0, 0, 135});
    c.slot->transform().localScale = {1, 2, 1};
    c.mover = &scene.Create(name + " Mover", c.slot);
    c.mover->transform().localPosition = {0.5f, -2.4f, 0};
    return c;
}

bool SameBits(const glm::vec3& a, const glm::vec3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct ChangeCase {
    const char* name;
    std::function<void(scene::Scene& scene, Chain& c)> change;
};

class ParentFrameTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ParentFrameTest, MovesLandWhereThePlainMoveLandsAcrossAChangeOfTheParents) {
    scene::Scene scene;
    Chain kept = Build(scene, "Kept");
    Chain plain = Build(scene, "Plain");
    scene::ParentFrame frame;
    const glm::vec3 step(0.0f, 0.0f, -7.0f / 60.0f);
    auto move = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            kept.mover->transform().Translate(step, scene::Space::Self, frame);
            plain.mover->transform().Translate(step, scene::Space::Self);
            ASSERT_TRUE(SameBits(kept.mover->transform().localPosition,
                                 plain.mover->transform().localPosition))
                << "frame " << i;
        }
    };
    move(5);
    GetParam().change(scene, kept);
    GetParam().change(scene, plain);
    move(5);
    // And the move itself went somewhere: the mover left its start by ten steps.
    EXPECT_NEAR(kept.mover->transform().localPosition.z, 10 * step.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParentFrameTest,
    ::testing::Values(
        ChangeCase{"Nothing", [](scene::Scene&, Chain&) {}},
        ChangeCase{"SlotTurned",
                   [](scene::Scene&, Chain& c) {
                       c.slot->transform().SetLocalEulerAngles({0, 0, 45});
                   }},
        ChangeCase{"SlotScaled",
                   [](scene::Scene&, Chain& c) { c.slot->transform().localScale.y = 3.0f; }},
        ChangeCase{"TrackMoved",
                   [](scene::Scene&, Chain& c) { c.track->transform().localPosition.z = 10.0f; }},
        ChangeCase{"RootTurned",
                   [](scene::Scene&, Chain& c) {
                       c.root->transform().SetLocalEulerAngles({10, 0, 0});
                   }},
        ChangeCase{"SlotReparented",
                   [](scene::Scene& scene, Chain& c) {
                       scene::SceneObject& other = scene.Create("Other", c.root);
                       other.transform().localPosition = {0, 5, 0};
                       c.slot->transform().SetParent(&other.transform(), false);
                   }},
        // Deeper than the frame keeps: it works the values out every time, and still right.
        ChangeCase{"ChainDeepened",
                   [](scene::Scene& scene, Chain& c) {
                       scene::SceneObject* top = c.root;
                       for (int i = 0; i < 4; ++i) {
                           scene::SceneObject& above = scene.Create("Above");
                           above.transform().localPosition = {0, 0, 1.0f + i};
                           top->transform().SetParent(&above.transform(), false);
                           top = &above;
                       }
                   }},
        ChangeCase{"MoverReparentedToTheTrack",
                   [](scene::Scene&, Chain& c) {
                       c.mover->transform().SetParent(&c.track->transform(), false);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
