// Program: wires options, data folder, log, script, seed and host into one run.
#include "app/Program.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <system_error>

#include "app/DataFolder.h"
#include "app/JsonWriter.h"
#include "app/Replay.h"
#include "app/Script.h"
#include "autopilot/Autopilot.h"
#include "platform/log/Log.h"
#include "platform/outside/LocalAdverts.h"
#include "platform/outside/LocalReview.h"
#include "platform/outside/RecordingOpener.h"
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

int RunHeadless(const Options& options, const HeadlessHost::SceneBuilder& buildScene,
                const HeadlessHost::StatsHook& stats) {
    std::optional<Script> script;
    if (options.script) {
        Result<Script> loaded = Script::Load(*options.script);
        if (!loaded) {
            std::fprintf(stderr, "octaroll: %s\n", loaded.error().c_str());
            return UsageExitCode;
        }
        script = std::move(*loaded);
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
    // The outside services, served on this machine.
    engine.adverts = std::make_unique<outside::LocalAdverts>(
        engine.scene,
        outside::LocalAdverts::ModeNamed(options.ads).value_or(outside::AdMode::Fill));
    engine.review = std::make_unique<outside::LocalReview>(
        engine.scene,
        options.review == "fail" ? outside::ReviewMode::Fail : outside::ReviewMode::Ok);
    engine.opener = std::make_unique<outside::RecordingOpener>();
    host.BuildScene(buildScene);
    if (stats) host.AddStatsHook(stats);

    HeadlessHost::Limits limits{options.frames, options.seconds};
    const bool scriptQuits = script && script->hasQuit();
    if (!limits.frames && !limits.seconds && !scriptQuits) {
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
        recording.options = {{"ads", options.ads},
                             {"review", options.review},
                             {"steering", options.freeSteering ? "free" : "fixed"},
                             {"mobile", options.mobile ? "1" : "0"}};
        engine.input.record = [&recording, &engine](const std::string& line) {
            recording.events.emplace_back(engine.clock.frameCount(), line);
        };
    }

    host.Run(limits);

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
    return 0;
}

}  // namespace app
