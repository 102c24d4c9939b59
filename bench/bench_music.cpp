// bench_music: what the music costs: spelling a track out, rendering it, loading it from the
// cache, and the start of a scene with music (the game thread's share, and how soon the menu
// track is there with a cold and a warm cache).
#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "Spread.h"
#include "content/Sounds.h"
#include "content/music/MusicCache.h"
#include "content/music/MusicFeed.h"
#include "content/music/OpusTrack.h"
#include "content/music/ScoreFile.h"
#include "content/music/SynthRenderer.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/sound/SoundPlayer.h"

namespace {

namespace fs = std::filesystem;

const fs::path kMusic = fs::path(OCTAROLL_SOURCE_DIR) / "assets/music";

music::Score Load(const char* file, std::string* text = nullptr) {
    std::string contents;
    auto score = music::LoadScore(kMusic / file, contents);
    if (text) *text = contents;
    return *score;
}

void BM_PerformTrack(benchmark::State& state) {
    const music::Score score = Load("crazy-run-2.txt");
    for (auto _ : state)
        benchmark::DoNotOptimize(music::Perform(score, 48000));
}
BENCHMARK(BM_PerformTrack)->Unit(benchmark::kMillisecond);

// One whole track through FluidSynth; "x realtime" is seconds of music per second of rendering.
void BM_RenderTrack(benchmark::State& state) {
    const char* files[] = {"menu.txt", "crazy-run-2.txt"};
    const music::Score score = Load(files[state.range(0)]);
    const fs::path font = music::SynthRenderer::FindSoundFont();
    if (font.empty()) {
        state.SkipWithError("no soundfont: install timgm6mb-soundfont");
        return;
    }
    double music = 0.0;
    for (auto _ : state) {
        auto out = music::SynthRenderer::Render(score, font);
        music += static_cast<double>(out->size()) / 2 / 48000;
    }
    state.counters["x realtime"] = benchmark::Counter(music, benchmark::Counter::kIsRate);
    state.SetLabel(score.name);
}
BENCHMARK(BM_RenderTrack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// 80 s of a chord with a slow tremolo, stereo: something like music for the encoder.
std::vector<float> Chord(double seconds) {
    std::vector<float> track(static_cast<size_t>(seconds * 48000) * 2);
    for (size_t f = 0; f < track.size() / 2; ++f) {
        const double t = static_cast<double>(f) / 48000;
        const double v = 0.2 * std::sin(2 * M_PI * 220 * t) + 0.1 * std::sin(2 * M_PI * 277.2 * t) +
                         0.1 * std::sin(2 * M_PI * 329.6 * t) * (0.5 + 0.5 * std::sin(t));
        track[2 * f] = static_cast<float>(v);
        track[2 * f + 1] = static_cast<float>(0.8 * v);
    }
    return track;
}

// Encoding a rendered track for the cache; "x realtime" is seconds of music per second.
void BM_EncodeTrack(benchmark::State& state) {
    const std::vector<float> track = Chord(80);
    double music = 0.0, bytes = 0.0;
    for (auto _ : state) {
        auto opus = music::OpusTrack::Encode(track);
        bytes = static_cast<double>(opus->size());
        music += 80;
    }
    state.counters["x realtime"] = benchmark::Counter(music, benchmark::Counter::kIsRate);
    state.counters["MB"] = bytes / 1e6;
}
BENCHMARK(BM_EncodeTrack)->Unit(benchmark::kMillisecond)->Iterations(3);

// Checking a cached track and making its streamed clip (its length read, its head decoded).
void BM_CacheLoad(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / "octaroll-bench-cache";
    fs::remove_all(folder);
    music::MusicCache cache(folder);
    std::string error, why;
    cache.Store("Bench", 1, *music::OpusTrack::Encode(Chord(80)), error);
    for (auto _ : state) {
        const auto size = cache.Load("Bench", 1, why);
        benchmark::DoNotOptimize(
            music::OpusTrack::FromFile("Bench", cache.PathFor("Bench", 1), *size));
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_CacheLoad)->Unit(benchmark::kMillisecond);

content::SoundOptions Options(const fs::path& cache) {
    content::SoundOptions options;
    options.musicFolder = kMusic;
    options.cacheFolder = cache;
    return options;
}

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The game thread's part of starting the music: reading the note files, starting the worker.
// Timed by hand: dropping the engine (which cancels the worker) is not part of the start.
void BM_BuildSoundsWithMusic(benchmark::State& state) {
    logging::SetConsoleLevel(logging::Level::Error);
    const fs::path cache = fs::temp_directory_path() / "octaroll-bench-build";
    for (auto _ : state) {
        platform::Engine engine;
        engine.scene.Create("Mute");
        const auto start = Clock::now();
        content::BuildSounds(engine, Options(cache));
        state.SetIterationTime(Since(start));
    }
    fs::remove_all(cache);
}
BENCHMARK(BM_BuildSoundsWithMusic)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// From building the sounds to the menu track in place of its stand-in, frames running meanwhile:
// range 0 with an empty cache (rendered), 1 with every track cached.
void BM_MenuTrackReady(benchmark::State& state) {
    logging::SetConsoleLevel(logging::Level::Error);
    const fs::path cache = fs::temp_directory_path() / "octaroll-bench-ready";
    fs::remove_all(cache);
    if (state.range(0) == 1) {
        platform::Engine engine;
        engine.scene.Create("Mute");
        content::BuildSounds(engine, Options(cache));
        auto* feed = engine.scene.FindBehaviour<music::MusicFeed>("Music");
        while (feed && !feed->finished()) {
            engine.Frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    for (auto _ : state) {
        if (state.range(0) == 0) fs::remove_all(cache);
        platform::Engine engine;
        engine.scene.Create("Mute");
        const auto start = Clock::now();
        content::BuildSounds(engine, Options(cache));
        auto* menu = engine.scene.FindBehaviour<sound::SoundPlayer>("BGM");
        while (menu->clip->name() == "Menu (waiting)") {
            engine.Frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.SetIterationTime(Since(start));
    }
    fs::remove_all(cache);
}
BENCHMARK(BM_MenuTrackReady)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// A first launch on a machine of four cores: from building the sounds with an empty cache, frames
// running meanwhile, to the menu track in place of its stand-in (the time), and to every track
// made ("all_s"); "cache_MB" is what the eight tracks take in the cache folder.
void BM_FirstLaunchFourCores(benchmark::State& state) {
    logging::SetConsoleLevel(logging::Level::Error);
    cpu_set_t before, four;
    sched_getaffinity(0, sizeof before, &before);
    CPU_ZERO(&four);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 4; ++cpu)
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &four);
            ++taken;
        }
    // The threads the music starts inherit this.
    sched_setaffinity(0, sizeof four, &four);
    const fs::path cache = fs::temp_directory_path() / "octaroll-bench-first";
    double all = 0.0, megabytes = 0.0;
    for (auto _ : state) {
        fs::remove_all(cache);
        platform::Engine engine;
        engine.scene.Create("Mute");
        const auto start = Clock::now();
        content::BuildSounds(engine, Options(cache));
        auto* menu = engine.scene.FindBehaviour<sound::SoundPlayer>("BGM");
        auto* feed = engine.scene.FindBehaviour<music::MusicFeed>("Music");
        double menuReady = 0.0;
        while (feed && !feed->finished()) {
            engine.Frame(1.0 / 60);
            if (menuReady == 0.0 && menu->clip->name() != "Menu (waiting)")
                menuReady = Since(start);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        engine.Frame(1.0 / 60);
        if (menuReady == 0.0) menuReady = Since(start);
        all = std::max(all, Since(start));
        state.SetIterationTime(menuReady);
        std::error_code ec;
        megabytes = 0.0;
        for (const auto& entry : fs::directory_iterator(cache, ec))
            megabytes += static_cast<double>(entry.file_size()) / 1e6;
    }
    sched_setaffinity(0, sizeof before, &before);
    fs::remove_all(cache);
    state.counters["all_s"] = all;
    state.counters["cache_MB"] = megabytes;
}
BENCHMARK(BM_FirstLaunchFourCores)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Apply(bench::WithSpread);

}  // namespace

BENCHMARK_MAIN();
