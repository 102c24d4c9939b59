// bench_launch: what a launch of the program costs, measured on the real binary in a child
// process: a headless first frame, one screenshot, and the peak memory of a headless minute
// with the composed music captured (--audio-out) from a warm cache.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Spread.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A folder of its own for the benchmark's files, removed at the end.
class Scratch {
  public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "octaroll-launch-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

struct Launch {
    bool ok = false;
    double seconds = 0.0;
    double peakMb = 0.0;
};

// Runs the program with the arguments (its output thrown away) and the extra environment.
Launch Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all{OCTAROLL_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Launch launch;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, OCTAROLL_BINARY, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return launch;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return launch;
    launch.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    launch.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    launch.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kB on Linux
    return launch;
}

void Measure(benchmark::State& state, const std::vector<std::string>& args,
             const std::vector<std::string>& env = {}) {
    double peak = 0.0;
    for (auto _ : state) {
        const Launch launch = Run(args, env);
        if (!launch.ok) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(launch.seconds);
        peak = std::max(peak, launch.peakMb);
    }
    state.counters["peak_MB"] = peak;
}

// The program's start, one headless frame, and its exit, in a new temporary data folder.
void BM_HeadlessFirstFrame(benchmark::State& state) {
    Measure(state, {"--headless", "--frames", "1", "--fresh"});
}
BENCHMARK(BM_HeadlessFirstFrame)
    ->Apply(bench::WithSpread)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(5);

// One screenshot of the first frame, offscreen, written as a PNG.
void BM_ScreenshotAt0(benchmark::State& state) {
    Scratch scratch;
    Measure(state, {"--fresh", "--screenshot", (scratch.path() / "shot.png").string(), "--at", "0"},
            {"SDL_VIDEODRIVER=offscreen"});
}
BENCHMARK(BM_ScreenshotAt0)
    ->Apply(bench::WithSpread)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(5);

// A headless minute of autoplay captured with its composed music, from a cache the first
// (unmeasured) launch filled: the peak resident memory is the figure ("peak_MB").
void BM_AudioOutMinuteWarm(benchmark::State& state) {
    Scratch scratch;
    const std::string cache = (scratch.path() / "cache").string();
    const std::string wav = (scratch.path() / "minute.wav").string();
    if (!Run({"--headless", "--fresh", "--frames", "1", "--cache-dir", cache, "--audio-out", wav})
             .ok) {
        state.SkipWithError("the program failed to fill the cache");
        return;
    }
    Measure(state, {"--headless", "--fresh", "--autoplay", "--seed", "1", "--seconds", "60",
                    "--cache-dir", cache, "--audio-out", wav});
}
BENCHMARK(BM_AudioOutMinuteWarm)
    ->Apply(bench::WithSpread)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
