// GameSceneTest: the scene holds what the behaviours look up, shaped as the game expects.
#include "content/GameScene.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "effects/AnimateTunnelManager.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/physics/Body.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/CameraShake.h"
#include "player/PlayerController.h"
#include "tunnel/Threat.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace {

// Compares each component with a tolerance of 1e-4, since positions and directions come out of
// float transforms and need not be bit-exact.
bool Near(const glm::vec3& a, const glm::vec3& b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

// Builds the full game scene with default options before each test. There is no teardown: statics
// changed by one test are renewed by the next build, which
// BuildingASecondSceneStartsFromFreshState checks for several of them.
class GameSceneTest : public ::testing::Test {
  protected:
    static const content::LevelFile& Levels() {
        static const content::LevelFile file =
            *content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
        return file;
    }
    platform::Engine engine{1};
    void SetUp() override { content::BuildGameScene(engine, Levels()); }
    scene::SceneObject* Any(const std::string& name) {
        for (const auto& o : engine.scene.objects())
            if (o->name == name) return o.get();
        return nullptr;
    }
};

TEST_F(GameSceneTest, TheNamedUiIsThereAndOnlyTheMainMenuShows) {
    for (const char* name : {"ScoreText", "LastScoreText", "BestScoreText", "LevelText",
                             "SpeedText", "LevelUpInfoText"})
        EXPECT_NE(engine.scene.FindBehaviour<ui::Text>(name), nullptr) << name;
    EXPECT_NE(engine.scene.FindBehaviour<ui::Image>("LevelBar"), nullptr);
    // Looked up with Any, which has no check for active objects, because this text is expected to
    // exist while switched off.
    ASSERT_NE(Any("MaxLevelText"), nullptr);
    EXPECT_FALSE(Any("MaxLevelText")->activeSelf());
    EXPECT_EQ(engine.scene.FindBehaviour<ui::Group>("Main Menu UI")->alpha, 1.0f);
    for (const char* hidden :
         {"In Game UI", "CrazyModeEnableNotification", "NewCharacterEnableNotification"}) {
        const auto* g = engine.scene.FindBehaviour<ui::Group>(hidden);
        ASSERT_NE(g, nullptr) << hidden;
        // Hidden screens stay in the scene with alpha 0 instead of being removed. They must also
        // refuse interaction, or an invisible button could take a press meant for the main menu.
        EXPECT_EQ(g->alpha, 0.0f) << hidden;
        EXPECT_FALSE(g->interactable) << hidden;
    }
    EXPECT_EQ(engine.scene.FindBehaviour<ui::Text>("LastScoreText")->text, "Last: 0");
}

// The screen an object is on: its ancestor right under the canvas's object.
scene::SceneObject* ScreenOf(scene::SceneObject& o) {
    scene::SceneObject* at = &o;
    // Climbs until the parent is the topmost object. For canvas, screen, panel and text it stops
    // at the screen. A text right under the canvas is its own screen, and the canvas's object
    // itself gives nullptr.
    while (at->parent() && at->parent()->parent())
        at = at->parent();
    return at->parent() ? at : nullptr;
}

TEST_F(GameSceneTest, EveryTextOverTheSceneHasABackingThatReadsOverAnyThreat) {
    // Texts on a panel (a button, a card, a notice) read on it, and so do those of a screen whose
    // backdrop hides the scene; every other text is drawn over the moving tunnel and its threats.
    int checked = 0;
    for (ui::Text* t : engine.scene.FindObjectsOfType<ui::Text>(true)) {
        scene::SceneObject& o = t->object();
        // The search starts at the parent, so an image on the text's own object does not count as
        // a panel. It ends at the first ancestor that has one.
        bool onPanel = false;
        for (scene::SceneObject* up = o.parent(); up && !onPanel; up = up->parent())
            onPanel = up->GetBehaviour<ui::Image>() != nullptr;
        scene::SceneObject* screen = ScreenOf(o);
        ASSERT_NE(screen, nullptr) << o.name;
        // Backdrops are found by naming rule, the screen's name followed by " Backdrop". A screen
        // without one leaves cover null, and its texts are checked.
        scene::Transform* backdrop = screen->transform().Find(screen->name + " Backdrop");
        const ui::Image* cover = backdrop ? backdrop->object().GetBehaviour<ui::Image>() : nullptr;
        // Only a fully opaque cover excuses a text, because the tunnel would still show through
        // anything less.
        if (onPanel || (cover && cover->color.w >= 1.0f)) continue;
        ++checked;
        // The outline is the backing: nearly opaque, at least 1.5 wide and dark. Darkness is
        // compared by summing red, green and blue, so white letters, with a sum of 3, need an
        // outline whose sum is below 1.5.
        EXPECT_GE(t->outlineColor.w, 0.8f) << o.name << " on " << screen->name;
        EXPECT_GE(t->outlineWidth, 1.5f) << o.name << " on " << screen->name;
        // Dark behind light letters.
        EXPECT_LT(glm::dot(glm::vec3(t->outlineColor), glm::vec3(1.0f)),
                  0.5f * glm::dot(glm::vec3(t->color), glm::vec3(1.0f)))
            << o.name;
    }
    EXPECT_GE(checked, 10);  // the run's numbers, the main menu's lines, the game-over scores
}

TEST_F(GameSceneTest, ThePlayerCarriesItsDetectorsCleanerAndCamera) {
    auto* controller = engine.scene.FindObjectOfType<PlayerController>();
    ASSERT_NE(controller, nullptr);
    scene::SceneObject& player = controller->object();
    EXPECT_NE(controller->player, nullptr);
    // The player stands at the origin facing +z, which is why the checks below can read a negative
    // z as behind it.
    EXPECT_TRUE(Near(player.transform().position(), {0, 0, 0}));
    EXPECT_TRUE(Near(player.transform().forward(), {0, 0, 1}));
    EXPECT_FLOAT_EQ(controller->speed, 12.0f);
    EXPECT_EQ(controller->rotationType, RotationType::FixedAngle);
    EXPECT_FALSE(controller->acceptInput);

    const auto* hit = player.transform().Find("Hit Detector");
    const auto* nearMiss = player.transform().Find("Near Detector");
    ASSERT_TRUE(hit && nearMiss);
    // Both detectors sit 1.75 below the player's centre, the same height that the level file gives
    // a threat without a place of its own. The near detector is 0.19 further forward.
    EXPECT_TRUE(Near(hit->localPosition, {0, -1.75f, 0}));
    EXPECT_TRUE(Near(nearMiss->localPosition, {0, -1.75f, 0.19f}));
    EXPECT_TRUE(hit->object().GetBehaviour<physics::Collider>()->isTrigger);

    scene::SceneObject* cleaner = engine.scene.FindWithTag("SegmentCleaner");
    ASSERT_NE(cleaner, nullptr);
    EXPECT_EQ(cleaner->parent(), &player);
    EXPECT_LT(cleaner->transform().position().z, 0.0f);  // behind the player

    scene::SceneObject* camera = engine.scene.Find("Main Camera");
    ASSERT_NE(camera, nullptr);
    // As a child, the camera takes on the player's roll and travel without code of its own.
    EXPECT_EQ(camera->parent(), &player);  // rolls with the player
    EXPECT_NE(camera->GetBehaviour<CameraShake>(), nullptr);
    EXPECT_EQ(render::Camera::Main(engine.scene), camera->GetBehaviour<render::Camera>());
    EXPECT_LT(camera->transform().position().z, 0.0f);
    EXPECT_GT(camera->transform().position().y, 0.0f);
    EXPECT_EQ(controller->mainCameraShake, camera->GetBehaviour<CameraShake>());
}

TEST_F(GameSceneTest, SegmentsAreOctagonsWithAThreatInFrontOfEachWall) {
    // One template for each of the 40 levels in the shipped file, so adding or removing a level
    // changes this number.
    ASSERT_EQ(TunnelManager::tunnelSegmentTemplatesCount, 40);
    const TunnelSegment& s = *TunnelManager::activeTunnelSegments.front();
    ASSERT_EQ(s.segments.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const scene::Transform& wall = s.segments[i]->transform();
        EXPECT_TRUE(Near(wall.localPosition, content::kWallPositions[i])) << i;
        EXPECT_TRUE(Near(wall.localScale, {2, 1, 2})) << i;
        // Each wall faces the tunnel's axis.
        const glm::vec3 towardsAxis = -glm::normalize(wall.localPosition);
        // The wall's local up axis, turned by its rotation, must point at the axis of the tunnel.
        // A dot product above 0.99 allows an error of about 8 degrees.
        EXPECT_GT(glm::dot(wall.localRotation * glm::vec3(0, 1, 0), towardsAxis), 0.99f) << i;
        EXPECT_NE(s.segments[i]->GetBehaviour<render::MeshRenderer>(), nullptr);
    }
    EXPECT_TRUE(s.object().GetBehaviour<physics::Collider>()->isTrigger);
    // A level may define more than eight entries. The first eight belong to the walls of the same
    // index, which the loop relies on.
    ASSERT_GE(s.threats.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        scene::SceneObject& entry = *s.threats[i];
        // Entries begin switched off. A threat that was already on would stand in the tunnel
        // before anything had chosen it.
        EXPECT_FALSE(entry.activeSelf()) << i;
        // An entry can be a group with several threats below it, so each threat found inside is
        // checked, not just the entry.
        for (Threat* t : entry.GetBehavioursInChildren<Threat>(true)) {
            EXPECT_EQ(t->object().layer(), content::kThreatLayer);
            EXPECT_NE(t->object().GetBehaviour<physics::Collider>(), nullptr);
            EXPECT_FALSE(t->object().GetBehaviour<physics::Collider>()->isTrigger);
            // In front of wall i: nearer the axis than the wall, on its side.
            const glm::vec3 p = t->transform().position() - s.transform().position();
            const glm::vec3 wall = content::kWallPositions[i];
            EXPECT_LT(glm::length(glm::vec2(p)), glm::length(glm::vec2(wall))) << i;
            // Compares directions seen along the tunnel. In a regular octagon neighbouring walls
            // are 45 degrees apart, with a cosine of about 0.71, so a threat centred on the wrong
            // wall fails, while 0.8 leaves about 37 degrees for threats set off to one side.
            EXPECT_GT(glm::dot(glm::normalize(glm::vec2(p)), glm::normalize(glm::vec2(wall))), 0.8f)
                << i;
        }
    }
}

TEST_F(GameSceneTest, BuildingASecondSceneStartsFromFreshState) {
    // Both statics are set to values that a fresh build must not keep. Without this the checks
    // below could pass with no reset at all.
    TunnelManager::generateThreats = true;
    EventManager::TunnelFlexStop = true;
    platform::Engine again{2};
    content::BuildGameScene(again, Levels());
    EXPECT_FALSE(TunnelManager::generateThreats);
    EXPECT_FALSE(EventManager::TunnelFlexStop);
    EXPECT_EQ(TunnelManager::activeTunnelSegments.size(), 25u);
    // Compares scene addresses, so segments left in the static list from the fixture's first
    // engine would be noticed even if their number were right.
    EXPECT_EQ(&TunnelManager::activeTunnelSegments.front()->object().scene(), &again.scene);
}

}  // namespace

namespace {

// A plain TEST, because the fixture would build the scene in SetUp, before the setting could be
// stored.
TEST(GameSceneCrazyMode, AStoredCrazyModeDressesTheFirstPool) {
    platform::Engine engine{6};
    // Must come before the build: the first pool of segments is dressed while the scene is being
    // built.
    engine.settings->SetInt("CrazyMode", 1);
    const auto levels =
        content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
    ASSERT_TRUE(levels);
    content::BuildGameScene(engine, *levels);
    EXPECT_TRUE(AnimateTunnelManager::IsCrazyMode);
    // Goes through each wall of each active segment, since one that kept its normal material would
    // stand out among the others.
    for (const TunnelSegment* s : TunnelManager::activeTunnelSegments)
        for (scene::SceneObject* wall : s->segments)
            EXPECT_EQ(wall->GetBehaviour<render::MeshRenderer>()->sharedMaterials.at(0),
                      s->crazyModeMaterial);
    EXPECT_FALSE(engine.scene.FindObjectOfType<AnimateTunnelManager>()->sequences.empty());
}

}  // namespace
