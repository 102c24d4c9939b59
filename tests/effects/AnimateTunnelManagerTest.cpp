// AnimateTunnelManagerTest: the mode switch on a small tunnel built by hand: materials, colour
// lerpers, the looping patterns and what killing them puts back, the flash guard.
#include "effects/AnimateTunnelManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "audio/AudioManager.h"
#include "effects/ColorLerper.h"
#include "flow/CharacterManager.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Group.h"
#include "player/ScoreManager.h"
#include "tunnel/Threat.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace {

// One frame is a sixtieth of a second, so frame counts below convert directly to time: 90 frames
// are 1.5 s.
constexpr double kFrame = 1.0 / 60.0;
// The y scale differs from x and z, so a pulse that set one uniform scale instead of multiplying
// the piece's own would show.
const glm::vec3 kRestScale{2.0f, 1.0f, 2.0f};
// The index matters: piece i of each segment starts at kRest[i], and the animator's
// segmentDefaultPositions must hold the same places in the same order.
const glm::vec3 kRest[8] = {{0.0f, -2.41f, 0.0f},    {-1.707f, -1.703f, 0.0f},
                            {-2.414f, 0.004f, 0.0f}, {-1.707f, 1.711f, 0.0f},
                            {0.0f, 2.418f, 0.0f},    {1.707f, -1.703f, 0.0f},
                            {2.414f, 0.004f, 0.0f},  {1.707f, 1.711f, 0.0f}};

// None means no movement was seen, either because nothing runs or because the sample caught every
// piece at rest.
enum class Pattern { Fov, Slide, Sway, Pulse, None };

// These classes keep state at class level that outlives any one engine, including lists of raw
// segment pointers. It has to be cleared between rigs, or a test would see segments of an engine
// that is gone.
void ResetAll() {
    TunnelManager::ResetClassState();
    TunnelSegment::ResetClassState();
    EventManager::ResetClassState();
    ScoreManager::ResetClassState();
    AudioManager::ResetClassState();
    CharacterManager::ResetClassState();
    AnimateTunnelManager::ResetClassState();
}

// Each call makes a separate material, so the tests can tell which one a renderer holds by
// comparing references. The name takes no part in the comparison.
render::MaterialRef Named(const std::string& name) {
    auto m = std::make_shared<render::Material>();
    m->name = name;
    return m;
}

// A camera, the flash overlay, `segmentCount` active segments of eight wall pieces at their rest
// places and `threatCount` switched-on threats each, one segment waiting in Recyclables, and the
// animator, created last as the scene does.
struct Rig {
    // The engine is seeded, so a rig built the same way with the same seed draws the same pattern.
    // SeedFor depends on this.
    platform::Engine engine;
    render::MeshRef mesh = std::make_shared<render::Mesh>();
    render::MaterialRef normal = Named("normal"), crazy = Named("crazy");
    std::vector<render::MaterialRef> threatNormal{Named("tn0"), Named("tn1")};
    std::vector<render::MaterialRef> threatCrazy{Named("tc0"), Named("tc1")};
    // The raw pointers from here on refer to objects made in the engine's scene and are valid only
    // as long as the rig.
    render::Camera* camera = nullptr;
    ui::Group* flash = nullptr;
    std::vector<TunnelSegment*> segments;
    TunnelSegment* waiting = nullptr;
    AnimateTunnelManager* animator = nullptr;

    // Resets here as well as in the fixture, because one test may build many rigs in a row, as
    // SeedFor does.
    explicit Rig(uint64_t seed, int segmentCount = 2, int threatCount = 2) : engine(seed) {
        ResetAll();
        scene::Scene& scene = engine.scene;
        camera = &scene.Create("Main Camera").AddBehaviour<render::Camera>();
        camera->fieldOfView = 75.0f;
        flash = &scene.Create("Game Over Flash").AddBehaviour<ui::Group>();
        flash->alpha = 0.0f;
        for (int k = 0; k < segmentCount; ++k) {
            segments.push_back(&Segment("Segment " + std::to_string(k), threatCount));
            TunnelManager::activeTunnelSegments.push_back(segments.back());
        }
        waiting = &Segment("Waiting", threatCount);
        TunnelManager::Recyclables.push_back(waiting);
        animator = &scene.Create("Animator").AddBehaviour<AnimateTunnelManager>();
    }
    // The destructor body runs before the members are destroyed, so the class-level lists are
    // reset while the segments they point to still exist.
    ~Rig() { ResetAll(); }

    // Builds a segment but puts it in no list; the constructor decides whether it becomes active
    // or waits in Recyclables. Walls and threats start with normal materials, so a switch to crazy
    // mode is visible on each of them.
    TunnelSegment& Segment(const std::string& name, int threatCount) {
        scene::SceneObject& root = engine.scene.Create(name);
        auto& segment = root.AddBehaviour<TunnelSegment>();
        segment.normalModeMaterial = normal;
        segment.crazyModeMaterial = crazy;
        for (const glm::vec3& p : kRest) {
            scene::SceneObject& wall = engine.scene.Create("Wall", &root);
            wall.transform().localPosition = p;
            wall.transform().localScale = kRestScale;
            wall.AddBehaviour<render::MeshRenderer>(mesh, normal);
            segment.segments.push_back(&wall);
        }
        for (int j = 0; j < threatCount; ++j) {
            scene::SceneObject& o = engine.scene.Create("Threat", &root);
            // Threat 0 has scale 1, threat 1 scale 2, and so on. Different sizes show whether a
            // pulse returns each threat to its own scale and not to a shared one.
            o.transform().localScale = glm::vec3(1.0f + static_cast<float>(j));
            o.AddBehaviour<render::MeshRenderer>(mesh, threatNormal[0]);
            auto& threat = o.AddBehaviour<Threat>();
            threat.threatNormalMaterials = threatNormal;
            threat.threatCrazyMaterials = threatCrazy;
            threat.threatMaterials = threatNormal;
            threat.threatType = ThreatTypes::Spin;
            segment.threats.push_back(&o);
        }
        return segment;
    }

    // Steps the engine by n fixed frames; 0 runs none, which lets a test look at the state right
    // after a switch.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kFrame);
    }
    // k is the active segment and i the wall piece. The reference is to the live transform, so
    // each call after Frames reads the current value.
    glm::vec3& Pos(int k, int i) { return segments[k]->segments[i]->transform().localPosition; }
    glm::vec3& Scale(int k, int i) { return segments[k]->segments[i]->transform().localScale; }

    // Which tunnel pattern moves, judged a quarter second into the switch.
    Pattern Running() {
        if (std::abs(camera->fieldOfView - 75.0f) > 0.01f) return Pattern::Fov;
        // A slide moves pieces along z and a sway across it. A slide would also pass the distance
        // check on the next line, so z has to be tested first.
        if (std::abs(Pos(0, 0).z) > 0.01f) return Pattern::Slide;
        if (glm::length(Pos(0, 0) - kRest[0]) > 0.01f) return Pattern::Sway;
        if (glm::length(Scale(0, 0) - kRestScale) > 0.01f) return Pattern::Pulse;
        return Pattern::None;
    }
};

// The first seed whose switch to crazy mode draws `wanted`.
uint64_t SeedFor(Pattern wanted) {
    for (uint64_t seed = 1; seed < 200; ++seed) {
        // Every try gets a fresh rig with the default segment and threat counts. A caller must
        // build its rig with the same defaults, since other random draws before the pattern's
        // could change the result.
        Rig rig(seed);
        rig.animator->AnimateCrazyMode(true);
        // Fifteen frames are the quarter second at which Running can tell the patterns apart.
        rig.Frames(15);
        if (rig.Running() == wanted) return seed;
    }
    // 0 is never tried as a seed, so it marks failure; callers assert on it before building their
    // rig.
    return 0;
}

// Compares each component within 0.001, which absorbs rounding in the tweens yet is far below the
// smallest movement tested, 0.2 in scale.
void ExpectVec(const glm::vec3& got, const glm::vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

// Rig resets the class state itself; the fixture also covers the test that builds bare engines
// without a rig.
class AnimateTunnelManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
};

TEST_F(AnimateTunnelManagerTest, FindsCameraAndFlashAndKnowsTheRestPositions) {
    Rig rig(1);
    // Nothing hands these to the animator: it has to find both in the scene by itself when it is
    // created.
    EXPECT_EQ(rig.animator->mainCamera, rig.camera);
    EXPECT_EQ(rig.animator->gameOverFlash, rig.flash);
    for (int i = 0; i < 8; ++i)
        ExpectVec(rig.animator->segmentDefaultPositions[i], kRest[i], "P");
}

// Both lists matter: a segment waiting in Recyclables is not in activeTunnelSegments, so a swap
// that walked only the active ones would bring back pieces in the old mode's look.
TEST_F(AnimateTunnelManagerTest, MaterialsSwapBothWaysOnActiveAndWaitingSegments) {
    Rig rig(3);
    // A second slot on one piece must survive the swap.
    auto* extra = rig.segments[0]->segments[3]->GetBehaviour<render::MeshRenderer>();
    render::MaterialRef second = Named("second");
    extra->sharedMaterials.push_back(second);

    rig.animator->AnimateCrazyMode(true);
    EXPECT_TRUE(AnimateTunnelManager::IsCrazyMode);
    for (TunnelSegment* s : rig.segments)
        for (scene::SceneObject* w : s->segments)
            EXPECT_EQ(w->GetBehaviour<render::MeshRenderer>()->sharedMaterials[0], rig.crazy);
    EXPECT_EQ(extra->sharedMaterials.size(), 2u);
    EXPECT_EQ(extra->sharedMaterials[1], second);
    for (TunnelSegment* s : rig.segments)
        for (scene::SceneObject* t : s->threats) {
            EXPECT_EQ(t->GetBehaviour<Threat>()->threatMaterials, rig.threatCrazy);
            // Only membership is checked, because the switch may give a threat any material from
            // the crazy list.
            EXPECT_THAT(
                rig.threatCrazy,
                ::testing::Contains(t->GetBehaviour<render::MeshRenderer>()->sharedMaterial()));
        }
    // The segment waiting to be recycled changes too: it comes back ahead of the player.
    for (scene::SceneObject* w : rig.waiting->segments)
        EXPECT_EQ(w->GetBehaviour<render::MeshRenderer>()->sharedMaterials[0], rig.crazy);
    for (scene::SceneObject* t : rig.waiting->threats)
        EXPECT_EQ(t->GetBehaviour<Threat>()->threatMaterials, rig.threatCrazy);

    rig.animator->AnimateCrazyMode(false);
    EXPECT_FALSE(AnimateTunnelManager::IsCrazyMode);
    for (scene::SceneObject* w : rig.waiting->segments)
        EXPECT_EQ(w->GetBehaviour<render::MeshRenderer>()->sharedMaterials[0], rig.normal);
    for (TunnelSegment* s : rig.segments) {
        for (scene::SceneObject* w : s->segments)
            EXPECT_EQ(w->GetBehaviour<render::MeshRenderer>()->sharedMaterials[0], rig.normal);
        for (scene::SceneObject* t : s->threats)
            EXPECT_THAT(
                rig.threatNormal,
                ::testing::Contains(t->GetBehaviour<render::MeshRenderer>()->sharedMaterial()));
    }
}

TEST_F(AnimateTunnelManagerTest, ColorLerpersAreOffInCrazyModeAndOnAgainAfter) {
    Rig rig(5);
    // The lerper sits on an object outside the tunnel and is not passed to the animator, so the
    // switch has to reach lerpers anywhere in the scene.
    auto& lerper = rig.engine.scene.Create("Lit").AddBehaviour<ColorLerper>();
    rig.animator->AnimateCrazyMode(true);
    EXPECT_FALSE(lerper.enabled());
    rig.animator->AnimateCrazyMode(false);
    EXPECT_TRUE(lerper.enabled());
}

// Follows one pass and the start of the next, then switches off while the view is far from 75, so
// that the way back can be watched.
TEST_F(AnimateTunnelManagerTest, FieldOfViewSwingsThroughItsPassAndEasesBackOnKill) {
    const uint64_t seed = SeedFor(Pattern::Fov);
    ASSERT_NE(seed, 0u);
    Rig rig(seed);
    rig.animator->AnimateCrazyMode(true);
    // 75 at once, 50 at 1.5 s, 90 at 4.5 s, 50 at 7.5 s, and again after 21 s.
    const struct {
        int frames;
        float fov;
    } marks[] = {{0, 75.0f}, {90, 50.0f}, {270, 90.0f}, {450, 50.0f}, {1260 + 90, 50.0f}};
    // The marks count frames from the switch, so only the difference is run each time: 90, then
    // 180, 180 and 900. The last mark is 1260 frames, one 21 s pass, plus the 90 that first reach
    // 50.
    int at = 0;
    for (const auto& m : marks) {
        rig.Frames(m.frames - at);
        at = m.frames;
        EXPECT_NEAR(rig.camera->fieldOfView, m.fov, 0.05f) << "after frame " << m.frames;
    }
    // The kill comes at 50 degrees. Half a second later the view must still be on its way, and
    // after 61 frames in all it must be at 75 with no sequence left.
    rig.animator->AnimateCrazyMode(false);
    rig.Frames(30);
    EXPECT_GT(std::abs(rig.camera->fieldOfView - 75.0f), 0.5f) << "eases back, no jump";
    rig.Frames(31);
    EXPECT_NEAR(rig.camera->fieldOfView, 75.0f, 0.01f);
    EXPECT_TRUE(rig.animator->sequences.empty());
}

TEST_F(AnimateTunnelManagerTest, ACameraThatJoinsLaterIsFoundForTheFieldOfViewPattern) {
    const uint64_t seed = SeedFor(Pattern::Fov);
    ASSERT_NE(seed, 0u);
    Rig rig(seed);
    rig.animator->mainCamera = nullptr;  // as if created before the player's camera
    rig.animator->AnimateCrazyMode(true);
    // Checked before any frame runs: the switch itself must look for the camera, or the pattern
    // would have nothing to move.
    EXPECT_EQ(rig.animator->mainCamera, rig.camera);
    rig.Frames(90);
    EXPECT_NEAR(rig.camera->fieldOfView, 50.0f, 0.05f);
}

// Unlike the field of view, which eases back, the wall pieces must be home as soon as the switch
// returns.
TEST_F(AnimateTunnelManagerTest, SlideIsACheckerboardAlongTheAxisAndJumpsHomeOnKill) {
    const uint64_t seed = SeedFor(Pattern::Slide);
    ASSERT_NE(seed, 0u);
    Rig rig(seed);
    rig.animator->AnimateCrazyMode(true);
    rig.Frames(60);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 8; ++i) {
            // Neighbours move in opposite directions, both around the ring and from one segment to
            // the next: piece 0 of segment 0 goes to +0.6, while piece 1 of segment 0 and piece 0
            // of segment 1 go to -0.6.
            const float d = (k + i) % 2 == 0 ? 0.6f : -0.6f;
            ExpectVec(rig.Pos(k, i), kRest[i] + glm::vec3(0, 0, d), "at 1 s");
        }
    rig.Frames(60);
    ExpectVec(rig.Pos(0, 0), kRest[0], "back at 2 s");
    // Three seconds in, the piece is out again on the same side as at 1 s, so a pass repeats and
    // does not alternate.
    rig.Frames(60);
    ExpectVec(rig.Pos(0, 1), kRest[1] + glm::vec3(0, 0, -0.6f), "second pass");

    // Stops a third of a second into the way back, so the pieces are between two places when the
    // kill comes. No frame runs before the check, which shows that they jump.
    rig.Frames(20);
    rig.animator->AnimateCrazyMode(false);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 8; ++i)
            ExpectVec(rig.Pos(k, i), kRest[i], "after the kill");
    // A tween left running would move the pieces away again within this half second.
    rig.Frames(30);
    ExpectVec(rig.Pos(1, 3), kRest[3], "stays home");
}

// All pieces share one offset at a time, so the tunnel shifts as a whole. The five stops are one
// second apart and the last is the rest position.
TEST_F(AnimateTunnelManagerTest, SwayVisitsFourSidesInFiveSeconds) {
    const uint64_t seed = SeedFor(Pattern::Sway);
    ASSERT_NE(seed, 0u);
    Rig rig(seed);
    rig.animator->AnimateCrazyMode(true);
    const glm::vec3 offsets[] = {
        {0.3f, 0, 0}, {-0.3f, 0, 0}, {0, 0.3f, 0}, {0, -0.3f, 0}, {0, 0, 0}};
    for (const glm::vec3& o : offsets) {
        rig.Frames(60);
        for (int i = 0; i < 8; ++i)
            ExpectVec(rig.Pos(1, i), kRest[i] + o, "sway step");
    }
    // The first pass ended at 300 frames, so the kill comes 1.5 s later, not at the end of a pass.
    rig.Frames(90);
    rig.animator->AnimateCrazyMode(false);
    for (int i = 0; i < 8; ++i)
        ExpectVec(rig.Pos(0, i), kRest[i], "after the kill");
}

// Walls shrink to 0.8 of their scale and threats to 0.7, each from its own size: {2, 1, 2} gives
// {1.6, 0.8, 1.6}, and the threats of scale 1 and 2 give 0.7 and 1.4.
TEST_F(AnimateTunnelManagerTest, WallsAndThreatsPulseAndComeBackOnKill) {
    const uint64_t seed = SeedFor(Pattern::Pulse);
    ASSERT_NE(seed, 0u);
    Rig rig(seed);
    scene::Transform& small = rig.segments[0]->threats[0]->transform();  // scale 1
    scene::Transform& big = rig.segments[1]->threats[1]->transform();    // scale 2
    rig.animator->AnimateCrazyMode(true);
    // Pieces: one sequence each; threats: one each.
    EXPECT_EQ(rig.animator->sequences.size(), 2u * 8u + 2u * 2u);
    rig.Frames(18);
    ExpectVec(rig.Scale(0, 5), {1.6f, 0.8f, 1.6f}, "pulse low at 0.3 s");
    ExpectVec(small.localScale, glm::vec3(0.7f), "threat low");
    ExpectVec(big.localScale, glm::vec3(1.4f), "bigger threat low");
    rig.Frames(18);
    ExpectVec(rig.Scale(0, 5), kRestScale, "back at 0.6 s");
    ExpectVec(small.localScale, glm::vec3(1.0f), "threat back");
    // 27 frames after the return at 0.6 s is 0.45 s into the second pulse, between its low point
    // and rest, so the kill has a changed scale to put back.
    rig.Frames(18 + 9);

    rig.animator->AnimateCrazyMode(false);
    ExpectVec(rig.Scale(1, 2), kRestScale, "pieces after the kill");
    ExpectVec(small.localScale, glm::vec3(1.0f), "threat after the kill");
    ExpectVec(big.localScale, glm::vec3(2.0f), "bigger threat after the kill");
    // A pulse lasts 36 frames, so within 40 a surviving sequence would have had time to change the
    // scale.
    rig.Frames(40);
    ExpectVec(big.localScale, glm::vec3(2.0f), "no sequence left");
    EXPECT_TRUE(rig.animator->sequences.empty());
}

TEST_F(AnimateTunnelManagerTest, RepeatedCrazySwitchRebuildsAndLeavesWaitingSegmentStill) {
    // The seed is not chosen for a pattern, so the counts below accept either kind: 1 + 4 = 5 when
    // the camera moves, 16 + 4 = 20 when the walls do.
    Rig rig(11);
    rig.animator->AnimateCrazyMode(true);
    // One camera sequence or one per wall piece, and one per threat.
    EXPECT_THAT(rig.animator->sequences.size(), ::testing::AnyOf(1u + 4u, 16u + 4u));
    rig.Frames(20);
    // Switching to crazy while already crazy must replace the running sequences. If it added to
    // them, the count would exceed that of a single switch.
    rig.animator->AnimateCrazyMode(true);
    EXPECT_THAT(rig.animator->sequences.size(), ::testing::AnyOf(1u + 4u, 16u + 4u));
    // A lower bound only: each of the animator's sequences must be alive in the engine, but other
    // tweens may be running too.
    EXPECT_EQ(rig.engine.tweens.activeCount() >= static_cast<int>(rig.animator->sequences.size()),
              true);
    // The waiting segment changes its materials with the rest but takes no part in the movement,
    // so after more than three seconds its pieces and threats must still be at rest.
    rig.Frames(200);
    for (int i = 0; i < 8; ++i) {
        ExpectVec(rig.waiting->segments[i]->transform().localPosition, kRest[i], "waiting piece");
        ExpectVec(rig.waiting->segments[i]->transform().localScale, kRestScale, "waiting piece");
    }
    ExpectVec(rig.waiting->threats[0]->transform().localScale, glm::vec3(1.0f), "waiting threat");
}

TEST_F(AnimateTunnelManagerTest, FlashRisesFastFadesSlowAndASecondOneIsDropped) {
    Rig rig(7);
    rig.animator->AnimateCrazyMode(true);
    rig.Frames(3);
    // After three frames the flash has already peaked and lost one frame of a 0.8 s fade: 1 -
    // 0.0167 / 0.8 is about 0.979.
    EXPECT_FLOAT_EQ(rig.flash->alpha, 1.0f - 1.0f / 60.0f / 0.8f);
    EXPECT_TRUE(EventManager::flashIsActive);
    // A switch during the flash changes the mode but starts no second flash.
    rig.animator->AnimateCrazyMode(false);
    EXPECT_FALSE(AnimateTunnelManager::IsCrazyMode);
    // At 33 frames the fade is still under way; by 63 it has ended, and the flag must be free
    // again for the next flash.
    rig.Frames(30);
    EXPECT_GT(rig.flash->alpha, 0.0f);
    rig.Frames(30);
    EXPECT_FLOAT_EQ(rig.flash->alpha, 0.0f);
    EXPECT_FALSE(EventManager::flashIsActive);

    // The flow controller's flash running: no flash at all from here.
    EventManager::flashIsActive = true;
    rig.animator->AnimateCrazyMode(true);
    // Five frames are enough to tell: the first flash was near full alpha after three. The mode
    // must change even though the flash is held back.
    rig.Frames(5);
    EXPECT_FLOAT_EQ(rig.flash->alpha, 0.0f);
    EXPECT_TRUE(AnimateTunnelManager::IsCrazyMode);
}

// The stored setting counts only if the class flag is already set when the animator is created;
// otherwise it is ignored.
TEST_F(AnimateTunnelManagerTest, CreatedInCrazyModeTakesTheStoredChoice) {
    for (const int stored : {0, 1}) {
        platform::Engine engine(1);
        ResetAll();
        engine.settings->SetInt("CrazyMode", stored);
        // Set before the animator exists, so its creation has to settle the flag: a stored 0
        // clears it and a stored 1 keeps it. No frame runs before the check.
        AnimateTunnelManager::IsCrazyMode = true;
        engine.scene.Create("Animator").AddBehaviour<AnimateTunnelManager>();
        EXPECT_EQ(AnimateTunnelManager::IsCrazyMode, stored == 1) << "stored " << stored;
    }
    // Clear stays clear whatever is stored.
    platform::Engine engine(1);
    // After the reset the flag is clear, so the stored 1 below must not turn crazy mode on.
    ResetAll();
    engine.settings->SetInt("CrazyMode", 1);
    engine.scene.Create("Animator").AddBehaviour<AnimateTunnelManager>();
    EXPECT_FALSE(AnimateTunnelManager::IsCrazyMode);
}

}  // namespace
