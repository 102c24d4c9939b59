// Program: wires options, data folder, log, script, seed and host into one run.
#include "app/Program.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include "app/DataFolder.h"
#include "app/JsonWriter.h"
#include "app/OutsideServices.h"
#include "app/Replay.h"
#include "app/Script.h"
#include "app/WindowHost.h"
#include "autopilot/Autopilot.h"
#include "flow/Preferences.h"
#include "platform/log/Log.h"
#include "platform/outside/LocalAdverts.h"
#include "platform/outside/LocalReview.h"
#include "platform/outside/RecordingOpener.h"
#include "platform/sdl/UrlOpener.h"
#include "platform/sdl/Window.h"
#include "platform/sound/WavWriter.h"
#include "platform/store/SettingsStore.h"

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

int Run(const Options& options, const HeadlessHost::SceneBuilder& buildScene,
        const HeadlessHost::StatsHook& stats, const FocusHook& focusLost, bool windowed) {
    std::optional<Script> script;
    if (options.script) {
        Result<Script> loaded = Script::Load(*options.script);
        if (!loaded) {
            std::fprintf(stderr, "octaroll: %s\n", loaded.error().c_str());
            return UsageExitCode;
        }
        script = std::move(*loaded);
    }

    // The window comes before anything is written, so that a machine without a display learns
    // it at once and how to do without.
    std::unique_ptr<sdl::Window> window;
    if (windowed) {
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
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    if (ec)
        logging::Warning("cannot create the data folder " + folder->string() + " (" + ec.message() +
                         "); nothing will be kept");
    else
        logging::OpenFile(*folder);
    logging::Info((options.fresh ? "fresh data folder " : "data folder ") + folder->string());

    const uint64_t seed = options.seed ? *options.seed : SeedFromClock();
    if (!options.seed)
        logging::Info("seed " + std::to_string(seed) + " (from the clock; --seed " +
                      std::to_string(seed) + " repeats this run)");

    HeadlessHost host(seed);
    // The store comes before the scene: behaviours read their settings as they wake. Open falls
    // back to memory by itself when the folder is unusable.
    platform::Engine& engine = host.engine();
    engine.UseSettings(store::SettingsStore::Open(*folder));
    if (!ec) engine.dataFolder = *folder;
    // A consent form over a live run pauses it, as a lost focus does.
    std::function<void()> attentionTaken;
    if (focusLost) attentionTaken = [&focusLost, &engine] { focusLost(engine); };
    SetUpOutsideServices(engine, options, *folder,
                         PlayersOwnLaunch(options, *folder, window != nullptr),
                         std::move(attentionTaken));
    // The outside services, served on this machine.
    engine.adverts = std::make_unique<outside::LocalAdverts>(
        engine.scene,
        outside::LocalAdverts::ModeNamed(options.ads).value_or(outside::AdMode::Fill));
    engine.review = std::make_unique<outside::LocalReview>(
        engine.scene,
        options.review == "fail" ? outside::ReviewMode::Fail : outside::ReviewMode::Ok);
    std::unique_ptr<WindowHost> windowHost;
    if (window) {
        engine.opener = std::make_unique<sdl::UrlOpener>();
        WindowHost::Settings settings;
        settings.mobile = options.mobile;
        settings.screenshots = options.screenshots;
        settings.shaderDir = (AssetsFolder(options) / "shaders").string();
        settings.replaying = options.replay.has_value();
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
        if (focusLost) windowHost->onFocusLost = [&focusLost, &engine] { focusLost(engine); };
    } else {
        engine.opener = std::make_unique<outside::RecordingOpener>();
    }
    engine.opener->applicationSchemes = options.openSchemes;
    host.BuildScene(buildScene);
    if (stats) host.AddStatsHook(stats);

    HeadlessHost::Limits limits{options.frames, options.seconds};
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
        pilot.emplace(engine);
        engine.inputSource = &*pilot;
    }
    std::optional<ReplaySource> playback;
    if (options.replay) {
        Result<Replay> replay = Replay::Load(*options.replay);
        if (!replay) {
            std::fprintf(stderr, "octaroll: %s\n", replay.error().c_str());
            return UsageExitCode;
        }
        playback.emplace(std::move(*replay), engine);
        engine.inputSource = &*playback;
    }
    Replay recording;
    if (options.record) {
        recording.seed = seed;
        // What the run starts with, the player's stored choices included: a replay plays it
        // again in a data folder of its own.
        const Preferences prefs = Preferences::Load(*engine.settings);
        const bool free = options.steeringGiven ? options.freeSteering : prefs.freeSteering;
        std::vector<std::string> keys(prefs.keys, prefs.keys + kBoundActions);
        if (options.keys) keys = *options.keys;
        recording.options = {{"ads", options.ads},
                             {"review", options.review},
                             {"steering", free ? "free" : "fixed"},
                             {"mobile", options.mobile ? "1" : "0"},
                             {"keys", JoinKeys(keys)}};
        engine.input.record = [&recording, &engine](const std::string& line) {
            recording.events.emplace_back(engine.clock.frameCount(), line);
        };
    }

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

    int code = 0;
    if (windowHost)
        code = windowHost->Run(limits);
    else
        host.Run(limits);

    if (audioOut.isOpen()) {
        engine.sound.SetOutput(nullptr);
        std::string error;
        if (!audioOut.Close(error)) {
            logging::Error(error);
            code = FailureExitCode;
        }
    }

    if (options.record) {
        engine.input.record = nullptr;
        std::ofstream out(*options.record);
        out << recording.Text();
        if (!out) logging::Error("cannot write the replay " + options.record->string());
    }

    if (options.stats) {
        std::printf("%s\n", host.CollectStats().ToJson().c_str());
        std::fflush(stdout);
    }
    logging::CloseFile();
    return code;
}

}  // namespace

std::filesystem::path AssetsFolder(const Options& options) {
    return options.assets ? *options.assets : std::filesystem::path(OCTAROLL_SOURCE_DIR) / "assets";
}

int RunProgram(const Options& options, const HeadlessHost::SceneBuilder& buildScene,
               const HeadlessHost::StatsHook& stats, const FocusHook& focusLost) {
    return Run(options, buildScene, stats, focusLost, !options.headless);
}

int RunHeadless(const Options& options, const HeadlessHost::SceneBuilder& buildScene,
                const HeadlessHost::StatsHook& stats) {
    return Run(options, buildScene, stats, {}, false);
}

}  // namespace app
