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
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/Text.h"
#include "scenarios/GameSceneTest.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace {

// The scene's crazy-mode title colours (content/GameScene.cpp).
const glm::vec4 kPink{1.0f, 0.25f, 0.85f, 1.0f};
const glm::vec4 kCyan{0.2f, 0.95f, 1.0f, 1.0f};

class EffectsTest : public scenario::GameSceneTest {
  protected:
    // Each test builds the scene itself, over the progress and seed it needs.
    void SetUp() override {}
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
    sound::SoundPlayer& Player(const char* name) {
        return *engine.scene.FindBehaviour<sound::SoundPlayer>(name);
    }
    // The title's colour over a second of frames: how near it comes to each pick.
    void WatchTitle(float& nearestPink, float& nearestCyan) {
        ui::Text* title = engine.scene.FindBehaviour<ui::Text>("CrazyTitleText");
        ASSERT_NE(title, nullptr) << "the crazy title is not showing";
        nearestPink = nearestCyan = 10.0f;
        for (int i = 0; i < 60; ++i) {
            Step();
            nearestPink = std::min(nearestPink, glm::distance(title->color, kPink));
            nearestCyan = std::min(nearestCyan, glm::distance(title->color, kCyan));
        }
    }
};

TEST_F(EffectsTest, AStoredCrazyModeOpensOnATitleSweepingBetweenPinkAndCyan) {
    ASSERT_NO_FATAL_FAILURE(Build({{"Level", 33}, {"CrazyMode", 1}}));
    float pink, cyan;
    ASSERT_NO_FATAL_FAILURE(WatchTitle(pink, cyan));
    EXPECT_LT(pink, 0.05f);
    EXPECT_LT(cyan, 0.05f);
}

TEST_F(EffectsTest, SwitchingCrazyModeOnShowsTheTitleSweepingBetweenPinkAndCyan) {
    ASSERT_NO_FATAL_FAILURE(Build({{"Level", 33}}));
    Frames(30);
    Click("CrazySwitch");
    float pink, cyan;
    ASSERT_NO_FATAL_FAILURE(WatchTitle(pink, cyan));
    EXPECT_LT(pink, 0.05f);
    EXPECT_LT(cyan, 0.05f);
}

}  // namespace
