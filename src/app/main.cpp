// main: reads the command line and the level file, builds the game and runs it.
#include <cstdio>
#include <exception>
#include <variant>

#include "app/AssetsFolder.h"
#include "app/DataFolder.h"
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

namespace {

int Main(int argc, char** argv) {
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

    // The game's files: --assets, else the installed ones beside the program, else the source
    // tree's. The levels are checked before anything runs: a broken file stops here with its
    // line.
    const auto found = app::FindAssets(options);
    if (!found) {
        std::fprintf(stderr, "octaroll: %s\n", found.error().c_str());
        return app::UsageExitCode;
    }
    const std::filesystem::path assets = *found;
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
    const auto tracks = content::CheckMusic(musicFolder);
    if (!tracks) {
        std::fprintf(stderr, "octaroll: %s\n", tracks.error().c_str());
        return app::UsageExitCode;
    }
    // A replay hears what its run heard (headless, rendered before the run, as a capture is).
    // The browser has no synthesizer: its page plays the tracks the bundle carries, rendered
    // when it was built, from the bundle's own cache folder (headless, as here, nobody hears it).
#ifdef __EMSCRIPTEN__
    const std::filesystem::path bundledMusic = assets / "music-cache";
    const bool listening = !options.headless && std::filesystem::is_directory(bundledMusic);
#else
    const bool listening =
        options.music != "tones" ||
        (options.headless ? options.audioOut.has_value() : options.screenshots.empty());
#endif
    options.music = !listening || *tracks == 0 ? "tones"
                    : options.headless         ? "composed"
                                               : "composed-late";
    // The rendered music is kept in the cache folder, shared by every data folder.
    std::filesystem::path cacheFolder;
#ifdef __EMSCRIPTEN__
    cacheFolder = bundledMusic;
#else
    if (listening) {
        if (auto cache = app::CacheFolder(options))
            cacheFolder = *cache;
        else
            logging::Warning(cache.error() + "; the music is rendered at every launch");
    }
#endif

    options.configGeography = config->consentGeography;
    options.openSchemes = config->links.openSchemes;

    content::SceneOptions scene;
    scene.config = *config;
    scene.mobile = options.mobile;
    if (options.steeringGiven || options.freeSteering)
        scene.steering = options.freeSteering ? RotationType::FreeRotate : RotationType::FixedAngle;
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
        // A window plays the sound, unless it only takes screenshots; headless, only a file
        // hears it. A window draws the shapes the music moves. What nobody hears or sees is
        // silence of the same lengths, and nothing is synthesised for it.
        withMusic.sounds.audible =
            options.headless ? options.audioOut.has_value() : options.screenshots.empty();
        withMusic.sounds.drawn = !options.headless;
        if (listening) {
            withMusic.sounds.musicFolder = musicFolder;
            // Rendered once per machine, then read back at every launch.
            withMusic.sounds.cacheFolder = cacheFolder;
#ifdef __EMSCRIPTEN__
            withMusic.sounds.bundled = true;
#endif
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

}  // namespace

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    // In the browser the page keeps running the game after main's stack is left (the loop is
    // the page's), so nothing may unwind it: this file is built without exception handling.
    return Main(argc, argv);
#else
    // Whatever escapes is one message and a failure exit, never an abort: the run's folders
    // and files are closed and removed on the way out.
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "octaroll: unexpected error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "octaroll: unexpected error\n");
    }
    return app::FailureExitCode;
#endif
}
