// Program: wires options, data folder, log, script, seed and host into one run.
#include "app/Program.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include "app/AssetsFolder.h"
#include "app/DataFolder.h"
#include "app/JsonWriter.h"
#include "app/OutsideServices.h"
#include "app/Replay.h"
#include "app/Script.h"
#include "app/StopSignals.h"
#include "app/WindowHost.h"
#include "autopilot/Autopilot.h"
#include "autopilot/LivenessGuard.h"
#include "flow/Preferences.h"
#include "platform/file/TextFile.h"
#include "platform/log/Log.h"
#include "platform/outside/LocalAdverts.h"
#include "platform/outside/LocalReview.h"
#include "platform/outside/RecordingOpener.h"
#include "platform/paint/Font.h"
#include "platform/render/gl/UiPass.h"
#include "platform/sdl/UrlOpener.h"
#include "platform/sdl/Window.h"
#include "platform/sound/WavWriter.h"
#include "platform/store/SettingsStore.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Page.h"
#endif

namespace app {

uint64_t SeedFromClock() {
    // splitmix64 of the nanosecond clock, so that runs a moment apart get unrelated seeds.
    uint64_t z =
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) +
        0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

namespace {

// The window's place and size the player left it at, when the store holds a usable one.
std::optional<SDL_Rect> StoredPlacement(store::SettingsStore& store) {
    const char* keys[] = {"Pref.Window.X", "Pref.Window.Y", "Pref.Window.Width",
                          "Pref.Window.Height"};
    int64_t v[4];
    for (int i = 0; i < 4; ++i) {
        if (!store.HasKey(keys[i])) return std::nullopt;
        v[i] = store.GetInt(keys[i]);
    }
    constexpr int64_t kFar = 1 << 20;
    if (v[2] < 100 || v[3] < 100 || v[2] > 16384 || v[3] > 16384 || std::abs(v[0]) > kFar ||
        std::abs(v[1]) > kFar) {
        logging::Warning("settings: the stored window (" + std::to_string(v[2]) + "x" +
                         std::to_string(v[3]) + " at " + std::to_string(v[0]) + "," +
                         std::to_string(v[1]) + ") is not a usable one; opening at the default");
        return std::nullopt;
    }
    return SDL_Rect{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                    static_cast<int>(v[3])};
}

// The steering the run starts with: --steering's, else the player's stored choice. A replay
// gives it back as --steering, so it wins over whatever the replay's store says.
const char* StartingSteering(const Options& options, store::SettingsStore& store) {
    const bool given = options.steeringGiven || options.freeSteering;
    const bool free = given ? options.freeSteering : Preferences::Load(store).freeSteering;
    return free ? "free" : "fixed";
}

// Closes the log file when the run ends, however it ends (before its folder may go).
struct LogFileCloser {
    ~LogFileCloser() { logging::CloseFile(); }
};

// Writes the recording and reads it back: a replay counts as written only when the file holds
// every byte of it. A file that could not be written whole is removed (only a regular file: the
// path may name a device), so no cut replay is left to be played later.
bool WriteReplay(const std::filesystem::path& file, const std::string& text, std::string& error) {
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    const int why = errno;
    std::string problem;
    std::error_code ec;
    if (!out) {
        problem = why ? std::strerror(why) : "the write failed";
    } else if (std::filesystem::is_regular_file(file, ec)) {
        // (A device or a pipe, /dev/stdout say, cannot be read back; its write is taken as it is.)
        const Result<std::string> back = platform::ReadTextFile(file, "replay", Replay::kMaxBytes);
        if (!back)
            problem = back.error();
        else if (*back != text)
            problem = "it holds " + std::to_string(back->size()) + " of its " +
                      std::to_string(text.size()) + " bytes";
    }
    if (problem.empty()) return true;
    if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
    error = "cannot write the replay " + file.string() + " (" + problem + ")";
    return false;
}

// A replay brings the settings its run began with. In a temporary data folder they are written
// into the fresh store; a folder given with --data-dir is the player's own and is left as it is,
// with a warning when it would start the run from other values.
void TakeReplaySettings(const Replay& replay, store::SettingsStore& store, bool temporary,
                        const std::filesystem::path& folder) {
    if (temporary) {
        for (const auto& [key, value] : replay.settings)
            store.SetInt(key, value);
        return;
    }
    for (const auto& [key, value] : replay.settings)
        if (!store.HasKey(key) || store.GetInt(key) != value) {
            logging::Warning("the replay began with " + key + " " + std::to_string(value) +
                             ", which " + folder.string() +
                             " does not hold: the run may differ (leave out --data-dir to "
                             "replay in a temporary folder)");
            return;
        }
}

int Run(const Options& options, const HeadlessHost::SceneBuilder& buildScene,
        const HeadlessHost::StatsHook& stats, const FocusHook& focusLost, bool windowed) {
    // Before SDL starts, so that a signal ends a window run the way it ends a headless one.
    const StopSignals stopSignals;

    std::optional<Script> script;
    if (options.script) {
        Result<Script> loaded = Script::Load(*options.script);
        if (!loaded) {
            std::fprintf(stderr, "octaroll: %s\n", loaded.error().c_str());
            return UsageExitCode;
        }
        script = std::move(*loaded);
    }
    std::shared_ptr<const Replay> replay = options.replayed;
    if (options.replay && !replay) {
        Result<Replay> loaded = Replay::Load(*options.replay);
        if (!loaded) {
            std::fprintf(stderr, "octaroll: %s\n", loaded.error().c_str());
            return UsageExitCode;
        }
        replay = std::make_shared<const Replay>(std::move(*loaded));
    }

    // The window comes before anything is written, so that a machine without a display learns
    // it at once and how to do without.
    std::unique_ptr<sdl::Window> window;
    if (windowed) {
        // Found while the window opens: the first frame's text needs it.
        paint::Font::FindInBackground(gl::UiPass::kFontFamily);
        if (!options.screenshots.empty()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        sdl::WindowSettings settings;
        settings.width = options.windowWidth;
        settings.height = options.windowHeight;
        settings.vsync = options.screenshots.empty();  // fixed frames run as fast as they can
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        settings.acceptInvisible = !options.screenshots.empty() || (driver && *driver);
        std::string error;
        bool noDisplay = false;
        window = sdl::Window::Open(settings, error, noDisplay);
        if (!window && noDisplay) {
            std::fprintf(stderr,
                         "octaroll: no display (SDL: %s); run with --headless, or take a "
                         "screenshot with --screenshot FILE --at T\n",
                         error.c_str());
            return UsageExitCode;
        }
        if (!window) {
            std::fprintf(stderr, "octaroll: cannot open a window: %s\n", error.c_str());
            return FailureExitCode;
        }
    }

    const Result<std::filesystem::path> folder = DataFolder(options);
    if (!folder) {
        logging::Error(folder.error());
        return FailureExitCode;
    }
    // From here on every way out removes a temporary folder: after the engine (its store) and
    // the log, which are declared below it and so go first.
    const bool temporary = UsesTemporaryDataFolder(options);
    const TemporaryFolder removeAtExit(temporary ? *folder : std::filesystem::path());
    const LogFileCloser closeLogAtExit;
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    if (ec)
        logging::Warning("cannot create the data folder " + folder->string() + " (" + ec.message() +
                         "); nothing will be kept");
#ifndef __EMSCRIPTEN__
    // (In the browser the console has the log: a file in the page's storage would only grow.)
    else
        logging::OpenFile(*folder);
#endif
    logging::Info((temporary ? "temporary data folder " : "data folder ") + folder->string() +
                  (temporary ? " (removed at exit)" : ""));
    const std::filesystem::path assets = AssetsFolder(options);
    logging::Info("game files from " + assets.string());

    const uint64_t seed = options.seed ? *options.seed : SeedFromClock();
    if (!options.seed)
        logging::Info("seed " + std::to_string(seed) + " (from the clock; --seed " +
                      std::to_string(seed) + " repeats this run)");

    HeadlessHost host(seed);
    // The store comes before the scene: behaviours read their settings as they wake. Open falls
    // back to memory by itself when the folder is unusable; a folder another copy of the game is
    // using is refused, so that neither undoes the other's progress.
    platform::Engine& engine = host.engine();
    std::string inUse;
    std::unique_ptr<store::SettingsStore> settings =
        store::SettingsStore::Open(*folder, &inUse,
                                   temporary ? store::SettingsStore::Durability::Scratch
                                             : store::SettingsStore::Durability::Full);
    if (!settings) {
        logging::Error(inUse + "; close that one first, or give this one another --data-dir");
        return FailureExitCode;
    }
    engine.UseSettings(std::move(settings));
    if (!ec) engine.dataFolder = *folder;
#ifdef __EMSCRIPTEN__
    // Every saved setting reaches the browser's storage, and the page can read the figures.
    engine.settings->afterSave = web::SaveStorage;
    web::Watch(engine, [&host] { return host.CollectStats().ToJson(); });
    // Until the host goes (a headless run returns; a window's never does).
    struct Unwatch {
        ~Unwatch() { web::Unwatch(); }
    } const unwatch;
#endif
    if (replay) TakeReplaySettings(*replay, *engine.settings, temporary, *folder);
    // A consent form over a live run pauses it, as a lost focus does.
    std::function<void()> attentionTaken;
    if (focusLost) attentionTaken = [&focusLost, &engine] { focusLost(engine); };
    SetUpOutsideServices(engine, options, *folder,
                         PlayersOwnLaunch(options, *folder, window != nullptr),
                         std::move(attentionTaken));
    const int64_t eventsBefore = engine.analytics ? engine.analytics->EventCount() : 0;
    // The outside services, served on this machine.
    engine.adverts = std::make_unique<outside::LocalAdverts>(
        engine.scene,
        outside::LocalAdverts::ModeNamed(options.ads).value_or(outside::AdMode::Fill));
    engine.review = std::make_unique<outside::LocalReview>(
        engine.scene,
        options.review == "fail" ? outside::ReviewMode::Fail : outside::ReviewMode::Ok);

    // A window's focus loss, or one a replay brings back; a recording notes it.
    std::unique_ptr<ReplayRecorder> recorder;
    const auto loseFocus = [&] {
        if (recorder) recorder->FocusLost();
        if (focusLost) focusLost(engine);
    };
    std::unique_ptr<WindowHost> windowHost;
    if (window) {
        engine.opener = std::make_unique<sdl::UrlOpener>();
        WindowHost::Settings settings;
        settings.mobile = options.mobile;
        settings.screenshots = options.screenshots;
        settings.shaderDir = (assets / "shaders").string();
        settings.replaying = replay != nullptr;
        settings.audio = options.screenshots.empty();  // a screenshot job makes no sound
        // A player's window remembers itself; a screenshot or a replay is the same every time.
        settings.followPreferences = options.screenshots.empty() && !options.replay;
        if (settings.followPreferences && !options.windowGiven)
            settings.place = StoredPlacement(*engine.settings);
        windowHost = std::make_unique<WindowHost>(host, *window, std::move(settings));
        if (std::string error; !windowHost->Init(error)) {
            logging::Error(error);
            return FailureExitCode;
        }
        windowHost->onFocusLost = loseFocus;
    } else {
        engine.opener = std::make_unique<outside::RecordingOpener>();
        // Headless, the screen is the one the recorded run had.
        if (replay && replay->screen) {
            engine.input.screenWidth = replay->screen->first;
            engine.input.screenHeight = replay->screen->second;
        }
    }
    // Only a replay or a recording compares the game files (reading them again for nothing
    // would cost every other start).
    const uint64_t assetsChecksum = replay || options.record ? AssetsChecksum(assets) : 0;
    if (replay && replay->assetsChecksum && *replay->assetsChecksum != assetsChecksum)
        logging::Warning("the replay was recorded with other levels or config than those in " +
                         assets.string() + ": the run may differ");
    if (replay && replay->Option("music") == "composed-late")
        logging::Warning(
            "the replay's run heard the composed music as it arrived from its "
            "renderer, at frames no replay can know: the run may differ");
    // What the run starts from, before the scene reads it.
    Replay recording;
    if (options.record) {
        recording.seed = seed;
        recording.options = {{"ads", options.ads},
                             {"review", options.review},
                             {"steering", StartingSteering(options, *engine.settings)},
                             {"mobile", options.mobile ? "1" : "0"},
                             {"free-camera", options.freeCamera ? "1" : "0"},
                             {"music", options.music}};
        if (options.assets)
            recording.options.emplace_back("assets",
                                           std::filesystem::absolute(*options.assets).string());
        recording.assetsChecksum = assetsChecksum;
        for (const auto& [key, value] : engine.settings->values())
            recording.settings.emplace_back(key, value);
    }
    engine.opener->applicationSchemes = options.openSchemes;
    host.BuildScene(buildScene);
    if (stats) host.AddStatsHook(stats);

    HeadlessHost::Limits limits{options.frames, options.seconds};
    if (replay && replay->frames)
        limits.frames = std::min(limits.frames.value_or(*replay->frames), *replay->frames);
    const bool scriptQuits = script && script->hasQuit();
    if (!windowHost && !limits.frames && !limits.seconds && !scriptQuits) {
        limits.seconds = DefaultRunSeconds;
        logging::Info("no --frames or --seconds: stopping after " +
                      JsonWriter::FormatNumber(DefaultRunSeconds) + " s");
    }
    if (script) {
        auto locate = [&engine](const std::string& name) -> std::optional<glm::vec2> {
            const scene::SceneObject* object = engine.scene.Find(name);
            glm::vec2 centre;
            if (object && engine.ui.ScreenCenterOf(*object, engine.scene, centre)) return centre;
            return std::nullopt;
        };
        host.UseScript(std::move(*script), locate);
    }

    std::optional<autopilot::Autopilot> pilot;
    if (options.autoplay) {
        pilot.emplace(engine, *autopilot::Skill::Named(options.autoplaySkill.value_or("perfect")));
        engine.inputSource = &*pilot;
    }
    std::optional<ReplaySource> playback;
    if (replay) {
        playback.emplace(replay, engine);
        engine.inputSource = &*playback;
    }
    // Every run is watched for a screen it cannot leave, whoever plays; --stats counts them.
    autopilot::LivenessGuard guard(engine);
    guard.watched = engine.inputSource;
    engine.inputSource = &guard;
    host.AddStatsHook([&guard](const platform::Engine&, Stats& stats) {
        stats.SetInt("stalls", guard.stalls());
    });
    if (options.record) recorder = std::make_unique<ReplayRecorder>(recording, engine);
    host.SetFrameTimeHook([&](double seconds) {
        if (playback) seconds = playback->BeforeFrame(engine.clock.frameCount() + 1, loseFocus);
        return recorder ? recorder->FrameTime(seconds) : seconds;
    });

    // Opened before the run, closed after it: the whole mix, as long as the run.
    sound::WavWriter audioOut;
    if (options.audioOut && !windowHost) {
        std::string error;
        if (!audioOut.Open(*options.audioOut, sound::WavWriter::Format::Float32, error)) {
            std::fprintf(stderr, "octaroll: %s\n", error.c_str());
            return UsageExitCode;
        }
        engine.sound.SetOutput(&audioOut);
    }
    // A sound card decides how much is mixed each frame, and so when the tracks end: a
    // recording notes it, a replay of such a run mixes what the card took.
    std::optional<SoundClock> soundClock;
    if (recorder && engine.sound.output())
        soundClock.emplace(*recorder, engine.sound.output());
    else if (playback && playback->hasSound())
        soundClock.emplace(*playback, engine.sound.output());
    if (soundClock) engine.sound.SetOutput(&*soundClock);

    int code = 0;
    if (windowHost)
        code = windowHost->Run(limits);
    else
        host.Run(limits);
    if (soundClock) engine.sound.SetOutput(soundClock->inner());
    if (const int signal = StopSignals::caught())
        logging::Warning(std::string("stopped by ") + strsignal(signal));

    if (audioOut.isOpen()) {
        engine.sound.SetOutput(nullptr);
        std::string error;
        if (!audioOut.Close(error)) {
            logging::Error(error);
            code = FailureExitCode;
        }
    }

    if (recorder) {
        recorder->Finish();
        recorder.reset();
        if (std::string error; !WriteReplay(*options.record, recording.Text(), error)) {
            logging::Error(error);
            code = FailureExitCode;
        }
    }

    if (options.stats) {
        Stats figures = host.CollectStats();
        // The events of this run: a replay in a fresh folder has none from earlier runs.
        if (figures.Get("eventsLogged") && engine.analytics)
            figures.SetInt("eventsLogged", engine.analytics->EventCount() - eventsBefore);
        std::printf("%s\n", figures.ToJson().c_str());
        std::fflush(stdout);
    }
    return code;
}

}  // namespace

std::filesystem::path AssetsFolder(const Options& options) {
    const Result<std::filesystem::path> found = FindAssets(options);
    return found ? *found : std::filesystem::path();
}

int RunProgram(const Options& options, const HeadlessHost::SceneBuilder& buildScene,
               const HeadlessHost::StatsHook& stats, const FocusHook& focusLost) {
    const int code = Run(options, buildScene, stats, focusLost, !options.headless);
    // Stopped by a signal: everything is closed and removed by now; end as the signal asked.
    StopSignals::Reraise();
    return code;
}

int RunHeadless(const Options& options, const HeadlessHost::SceneBuilder& buildScene,
                const HeadlessHost::StatsHook& stats) {
    return Run(options, buildScene, stats, {}, false);
}

}  // namespace app
