// EffectsTest: what the player sees and hears of the effects on the real scene: the crazy title's
// colours, threats that read against the walls, and the sampler's play/pause key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "effects/AnimateTunnelManager.h"
#include "effects/Colour.h"
#include "platform/render/MeshRenderer.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/Text.h"
#include "scenarios/GameSceneTest.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace {

// The scene's crazy-mode title colours (content/GameScene.cpp).
const glm::vec4 kPink{1.0f, 0.25f, 0.85f, 1.0f};
// Pink and cyan lie about 1.07 apart as four-part colours, far more than the 0.05 allowed in
// ExpectTheTitleSweeps, so no single fixed colour can pass for both.
const glm::vec4 kCyan{0.2f, 0.95f, 1.0f, 1.0f};

// Runs the real scene with chosen stored progress and a chosen seed, then compares colours and
// sound players frame by frame. Every test has to call Build first: SetUp is empty, so until then
// there is no scene to click in.
class EffectsTest : public scenario::GameSceneTest {
  protected:
    // Each test builds the scene itself, over the progress and seed it needs.
    void SetUp() override {}
    // Settings and seed are put in place before the scene is built, so that building already works
    // from them; the fixed seed makes a run repeatable. A failed load returns from Build only,
    // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void Build(const std::vector<std::pair<const char*, int>>& stored, uint64_t seed = 7) {
        for (const auto& [key, value] : stored)
            engine.settings->SetInt(key, value);
        engine.random.Seed(seed);
        const auto levels =
            content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
        ASSERT_TRUE(levels) << levels.error();
        content::BuildGameScene(engine, *levels);
        engine.inputSource = &pointer;
    }
    // The name has to belong to a sound player in the scene, as the result is used unchecked.
    sound::SoundPlayer& Player(const char* name) {
        return *engine.scene.FindBehaviour<sound::SoundPlayer>(name);
    }
    // Presses and releases the sampler's play/pause key over the next two frames.
    void PressSpace() {
        pointer.steps.push_back([](input::Input& in) { in.PressKey("space"); });
        pointer.steps.push_back([](input::Input& in) { in.ReleaseKey("space"); });
        Frames(2);
    }
    // Over a second of frames the crazy title's text comes within reach of both picks.
    void ExpectTheTitleSweeps() {
        ui::Text* title = engine.scene.FindBehaviour<ui::Text>("CrazyTitleText");
        ASSERT_NE(title, nullptr) << "the crazy title is not showing";
        // Two colours with parts from 0 to 1 are at most 2 apart, so 10 is beaten by the first
        // frame.
        float nearestPink = 10.0f, nearestCyan = 10.0f;
        for (int i = 0; i < 60; ++i) {
            Step();
            // Alpha counts in the distance too, so a title of the right hue that is half faded
            // would not come near enough.
            nearestPink = std::min(nearestPink, glm::distance(title->color, kPink));
            nearestCyan = std::min(nearestCyan, glm::distance(title->color, kCyan));
        }
        EXPECT_LT(nearestPink, 0.05f);
        EXPECT_LT(nearestCyan, 0.05f);
    }
};

TEST_F(EffectsTest, AStoredCrazyModeOpensOnATitleSweepingBetweenPinkAndCyan) {
    ASSERT_NO_FATAL_FAILURE(Build({{"Level", 33}, {"CrazyMode", 1}}));
    ExpectTheTitleSweeps();
}

TEST_F(EffectsTest, SwitchingCrazyModeOnShowsTheTitleSweepingBetweenPinkAndCyan) {
    // CrazyMode is left unset here, so it is the click on the switch that has to bring the title
    // up.
    ASSERT_NO_FATAL_FAILURE(Build({{"Level", 33}}));
    Frames(30);
    Click("CrazySwitch");
    ExpectTheTitleSweeps();
}

TEST_F(EffectsTest, TheSpaceKeyNeverBreaksTheSilenceOfTheGameOverMenu) {
    ASSERT_NO_FATAL_FAILURE(Build({{"Level", 33}}));
    Click("PlayButton");
    ASSERT_TRUE(Player("BGMGame").isPlaying());
    ASSERT_TRUE(RunUntil([] { return EventManager::TunnelFlexStop; }, 60 * 120));
    ASSERT_TRUE(RunUntil([this] { return Group("Game Over Menu").interactable; }, 300));
    // The key is a toggle, so one press is not enough: the second is the one that could resume
    // what the first had paused. The 30 frames after each press catch music that starts late.
    for (int press = 0; press < 2; ++press) {
        PressSpace();
        Frames(30);
        for (const char* music : {"BGM", "BGMCrazyMode", "BGMGame"})
            EXPECT_FALSE(Player(music).isPlaying()) << music << " after press " << press + 1;
    }
}

TEST_F(EffectsTest, TheSpaceKeyPausesTheMenuMusicAndResumesItWhereItWas) {
    ASSERT_NO_FATAL_FAILURE(Build({}));
    // Ninety frames are about a second and a half, which puts the music past the 1.0 asked for
    // below. Held nearer to 0:00, a restart could not be told from a resume.
    Frames(90);
    sound::SoundPlayer& menu = Player("BGM");
    ASSERT_TRUE(menu.isPlaying());
    PressSpace();
    EXPECT_FALSE(menu.isPlaying());
    const double held = menu.time();
    ASSERT_GT(held, 1.0);
    Frames(120);
    EXPECT_DOUBLE_EQ(menu.time(), held);
    PressSpace();
    EXPECT_TRUE(menu.isPlaying());
    EXPECT_GE(menu.time(), held) << "not back at 0:00";
    // PressSpace itself plays two frames, about 0.03 seconds, so the music may have moved on a
    // little but not by 0.1.
    EXPECT_LT(menu.time(), held + 0.1);
}

TEST_F(EffectsTest, ARunsTrackHeldByTheSpaceKeyIsNotTakenForOneThatEnded) {
    ASSERT_NO_FATAL_FAILURE(Build({}));
    Click("PlayButton");
    Frames(60);
    sound::SoundPlayer& game = Player("BGMGame");
    ASSERT_TRUE(game.isPlaying());
    // Kept only to compare: a different pointer later would mean that another track had been put
    // in.
    const sound::Clip* track = game.clip.get();
    PressSpace();
    const double held = game.time();
    Frames(60);
    // A paused player is not playing, just like one whose track has ended. A full second passes so
    // that the flow has time to mistake one for the other.
    EXPECT_TRUE(game.isPaused()) << "the flow did not start the next track";
    EXPECT_EQ(game.clip.get(), track);
    EXPECT_DOUBLE_EQ(game.time(), held);
    PressSpace();
    EXPECT_TRUE(game.isPlaying());
    EXPECT_EQ(game.clip.get(), track);
    EXPECT_GE(game.time(), held);
}

// Every switched-on threat of the tunnel against the walls of its own segment, as drawn.
int UnreadableThreats(int& seen) {
    // Starts seen afresh on each call and counts meshes, not threats: a threat drawn with two
    // renderers adds 2. The first wall piece stands for the colour of its whole segment.
    int unreadable = 0;
    seen = 0;
    for (const TunnelSegment* segment : TunnelManager::activeTunnelSegments) {
        const auto* wall = segment->segments[0]->GetBehaviour<render::MeshRenderer>();
        for (const scene::SceneObject* slot : segment->activeThreats)
            for (const auto* threat : slot->GetBehavioursInChildren<render::MeshRenderer>()) {
                ++seen;
                unreadable +=
                    !Colour::Reads(threat->sharedMaterial()->color, wall->sharedMaterial()->color);
            }
    }
    return unreadable;
}

TEST_F(EffectsTest, AtLevelTwoWithSeedThreeTheThreatsReadAgainstTheWalls) {
    ASSERT_NO_FATAL_FAILURE(Build({{"Level", 1}}, 3));
    Click("PlayButton");
    // The stored 1 is the level counted from 0, hence the second level.
    ASSERT_EQ(TunnelManager::currentLevel, 1);
    int seen = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Only the count is wanted here. Waiting for at least three meshes keeps the check
            // below from passing on an empty tunnel.
            UnreadableThreats(seen);
            return seen >= 3;
        },
        60 * 20));
    EXPECT_EQ(UnreadableThreats(seen), 0) << "of " << seen;
}

}  // namespace
