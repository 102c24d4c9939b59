// main: reads the command line and the level file, builds the game and runs it.
#include <cstdio>
#include <variant>

#include "app/GameStats.h"
#include "app/Options.h"
#include "app/OutsideServices.h"
#include "app/Program.h"
#include "app/Replay.h"
#include "content/ConfigFile.h"
#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "content/music/MusicFeed.h"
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
    // What a reminder's timer runs: no game, no window.
    if (options.deliverReminders) return app::DeliverReminders(options);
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

    // The composed music, checked like the levels; rendered only when someone listens: in a
    // window, or headless into --audio-out. Elsewhere the generated tones keep runs cheap and
    // the same every time.
    const std::filesystem::path musicFolder = assets / "music";
    if (const auto music = content::CheckMusic(musicFolder); !music) {
        std::fprintf(stderr, "octaroll: %s\n", music.error().c_str());
        return app::UsageExitCode;
    }
    const bool listening =
        options.headless ? options.audioOut.has_value() : options.screenshots.empty();

    options.configGeography = config->consentGeography;
    options.openSchemes = config->links.openSchemes;

    content::SceneOptions scene;
    scene.config = *config;
    scene.mobile = options.mobile;
    if (options.steeringGiven)
        scene.steering = options.freeSteering ? RotationType::FreeRotate : RotationType::FixedAngle;
    if (options.keys)
        scene.keys =
            std::array<std::string, 3>{(*options.keys)[0], (*options.keys)[1], (*options.keys)[2]};
    scene.freeCamera = options.freeCamera;

    // A window that loses the focus in the middle of a run pauses it, as the pause control
    // would, and so does a consent form going up over one; outside a run, or when the run is
    // already stopped, nothing happens.
    const auto pauseRun = [](platform::Engine& engine) {
        auto* flow = engine.scene.FindObjectOfType<EventManager>();
        if (flow && flow->playerController && flow->playerController->acceptInput)
            flow->GamePlayPauseUI(true);
    };
    const auto build = [&](platform::Engine& engine) {
        content::SceneOptions withMusic = scene;
        if (listening) {
            withMusic.sounds.musicFolder = musicFolder;
            // Rendered once per data folder, then read back at every launch.
            if (!engine.dataFolder.empty())
                withMusic.sounds.cacheFolder = engine.dataFolder / "music-cache";
        }
        content::BuildGameScene(engine, *levels, withMusic);
        // A capture holds the real music from its first frame.
        if (listening && options.headless)
            if (auto* feed = engine.scene.FindObjectOfType<music::MusicFeed>())
                if (!feed->WaitRendered(std::chrono::minutes(3)))
                    logging::Warning("the music is still rendering; the capture starts without");
    };
    return app::RunProgram(options, build, app::AddGameStats, pauseRun);
}
