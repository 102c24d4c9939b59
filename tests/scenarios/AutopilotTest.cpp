// AutopilotTest: the autopilot plays the real scene through clicks and keys alone.
#include "autopilot/Autopilot.h"

#include <gtest/gtest.h>

#include "content/GameScene.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/outside/LocalAdverts.h"
#include "player/ThreatDetectionController.h"
#include "tunnel/TunnelSegment.h"

namespace {

TEST(Autopilot, StartsRunsFromTheMenuAndSteersPastThreats) {
    platform::Engine engine{5};
    engine.adverts = std::make_unique<outside::LocalAdverts>(engine.scene);
    const auto levels =
        content::LoadLevels(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
    ASSERT_TRUE(levels) << levels.error();
    content::BuildGameScene(engine, *levels);
    autopilot::Autopilot pilot(engine);
    engine.inputSource = &pilot;
    for (int i = 0; i < 60 * 60; ++i)
        engine.Frame(1.0 / 60.0);

    auto* flow = engine.scene.FindObjectOfType<EventManager>();
    EXPECT_GE(flow->gameNumber, 2) << "it pressed Play";
    EXPECT_GT(pilot.clicks(), 0);
    EXPECT_GE(pilot.steps(), 1) << "it steered";  // the first levels have few threats
    // A minute of play at 15 units a second passes some 400 segments; a pilot that did not
    // dodge would have been struck within the first few hundred.
    EXPECT_GT(TunnelSegment::passedCount, 300);
    EXPECT_LE(ThreatDetectionController::hitCount, 2);
}

}  // namespace
