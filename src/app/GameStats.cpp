// GameStats: reads the tunnel, the player and the score into the stats line.
#include "app/GameStats.h"

#include "app/Replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "autopilot/Screens.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "player/PlayerController.h"
#include "player/ScoreManager.h"
#include "player/ThreatDetectionController.h"
#include "tunnel/TunnelManager.h"
#include "tunnel/TunnelSegment.h"

namespace app {

void AddGameStats(const platform::Engine& engine, Stats& stats) {
    const auto* player = engine.scene.FindObjectOfType<PlayerController>(true);
    // Rounded to the millimetre: enough to compare runs, and the same text on every machine.
    const double z = player ? player->transform().position().z : 0.0;
    stats.SetNumber("playerZ", std::round(z * 1000.0) / 1000.0);
    // The roll about the tunnel's axis, in degrees (-180 to 180), to a tenth of one.
    const double roll =
        player ? glm::degrees(static_cast<double>(glm::roll(player->transform().rotation()))) : 0.0;
    stats.SetNumber("playerRoll", std::round(roll * 10.0) / 10.0);
    stats.SetInt("segmentsPassed", TunnelSegment::passedCount);
    stats.SetInt("recycleSteps", TunnelManager::recycleSteps);
    stats.SetInt("currentLevel", TunnelManager::currentLevel);
    stats.SetInt("score", ScoreManager::score);
    stats.SetInt("bestScore", engine.settings->GetInt("BestScore", 0));
    const auto* flow = engine.scene.FindObjectOfType<EventManager>(true);
    stats.SetInt("runs", flow ? flow->gameNumber - 1 : 0);
    stats.SetInt("hits", ThreatDetectionController::hitCount);
    stats.SetInt("eventsLogged", engine.analytics ? engine.analytics->EventCount() : 0);
    stats.SetString("screen", autopilot::ScreenOnTop(engine));
    char hash[24];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(StateHash(engine)));
    stats.SetString("stateHash", hash);
}

}  // namespace app
