// main: reads the command line and the level file, builds the game and runs it.
#include <cstdio>
#include <variant>

#include "app/GameStats.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/Replay.h"
#include "content/ConfigFile.h"
#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "flow/EventManager.h"
#include "platform/log/Log.h"
#include "player/PlayerController.h"

int main(int argc, char** argv) {
    auto parsed = app::ParseOptions(argc, argv);
    if (const auto* exit = std::get_if<app::ParseExit>(&parsed)) {
        std::fputs(exit->out.c_str(), stdout);
        if (!exit->error.empty()) std::fprintf(stderr, "%s\n", exit->error.c_str());
        return exit->code;
    }
    app::Options& options = std::get<app::Options>(parsed);
    // A replay brings its own seed and options.
    if (std::string error; !app::TakeReplayOptions(options, error)) {
        std::fprintf(stderr, "octaroll: %s\n", error.c_str());
        return app::UsageExitCode;
    }

    // The levels are checked before anything runs: a broken file stops here with its line.
    const std::filesystem::path assets = app::AssetsFolder(options);
    const auto levels = content::LoadLevels(assets / "levels.toml");
    if (!levels) {
        std::fprintf(stderr, "octaroll: %s\n", levels.error().c_str());
        return app::UsageExitCode;
    }

    const auto config = content::LoadConfig(assets / "config.toml");
    if (!config) {
        std::fprintf(stderr, "octaroll: %s\n", config.error().c_str());
        return app::UsageExitCode;
    }

    content::SceneOptions scene;
    scene.config = *config;
    scene.mobile = options.mobile;
    scene.steering = options.freeSteering ? RotationType::FreeRotate : RotationType::FixedAngle;
    scene.freeCamera = options.freeCamera;

    // A window that loses the focus in the middle of a run pauses it, as the pause control
    // would; outside a run, or when the run is already stopped, nothing happens.
    const auto pauseRun = [](platform::Engine& engine) {
        auto* flow = engine.scene.FindObjectOfType<EventManager>();
        if (flow && flow->playerController && flow->playerController->acceptInput)
            flow->GamePlayPauseUI(true);
    };
    return app::RunProgram(
        options, [&](platform::Engine& engine) { content::BuildGameScene(engine, *levels, scene); },
        app::AddGameStats, pauseRun);
}
