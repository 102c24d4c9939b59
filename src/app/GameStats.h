// GameStats: the game's figures in the --stats line.
#pragma once

#include "app/Stats.h"

namespace platform {
class Engine;
}

namespace app {

// playerZ, segmentsPassed, recycleSteps, currentLevel, score, bestScore, runs, hits,
// eventsLogged and screen (the name of the screen on top at exit, "" when none).
void AddGameStats(const platform::Engine& engine, Stats& stats);

}  // namespace app
