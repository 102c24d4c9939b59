// soak: the autopilot plays the real game headless for FRAMES frames, as `octaroll --headless
// --autoplay --fresh --seed N --frames FRAMES` would, and the run watches itself every frame:
//   octaroll_soak FRAMES [--seed N] [--warmup FRAMES] [--level L] [--review ok|fail]
// The run starts at level L (1-based; default: the last level), as a player who has reached it:
// every level-up builds the next level's segments and, by design, leaves the finished level's
// behind in the scene until the level menu changes the level, so memory measured across
// level-ups grows by a pool each time; at the last level nothing levels up and what grows is
// what leaks. --level 1 plays from the start.
// It prints one line of figures:
//   frames=... stateHash=... rssWarmKB=... rssMaxKB=... rssEndKB=... growthKB=...
//   longestStillFrames=... stillAt=... runs=... level=... best=...
// The state hash is the one --stats prints (see Replay.h), taken after the last frame. The
// resident memory is read from /proc every 1000 frames: rssWarmKB once the warm-up is over
// (the default is a fifth of the run, at most 20,000 frames), rssMaxKB the most it was after that,
// growthKB the difference. longestStillFrames is the longest stretch of frames over which the
// state hash did not change (a game that stopped moving: nothing on screen changes), and stillAt
// the frame it began. scripts/soak runs it twice and judges the figures; this only measures.
// Exit status: 0 when the run ended, 2 for bad options or files.
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <CLI/CLI.hpp>

#include "app/GameStats.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/Replay.h"
#include "content/ConfigFile.h"
#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/scene/Behaviour.h"
#include "player/ScoreManager.h"
#include "tunnel/TunnelManager.h"

namespace {

int64_t ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Figures {
    int64_t frames = 0;
    int64_t warmup = 0;
    int64_t rssWarm = 0, rssMax = 0, rssEnd = 0;
    int64_t heapWarm = 0, heapEnd = 0, sqliteWarm = 0, sqliteEnd = 0;
    uint64_t lastHash = 0;
    int64_t stillSince = 0, longestStill = 0, longestStillAt = 0;
};

// Looks at the game after every frame's update.
class Watcher : public scene::Behaviour {
  public:
    explicit Watcher(Figures& figures) : figures_(figures) {}

    void Update() override {
        Figures& f = figures_;
        const int64_t frame = ++f.frames;
        const uint64_t hash = app::StateHash(engine());
        if (frame == 1 || hash != f.lastHash) {
            f.lastHash = hash;
            f.stillSince = frame;
        }
        if (frame - f.stillSince > f.longestStill) {
            f.longestStill = frame - f.stillSince;
            f.longestStillAt = f.stillSince;
        }
        if (frame % 1000 == 0 || frame == f.warmup) {
            const int64_t rss = ResidentKilobytes();
            // Where memory goes, to tell a leak from a cache filling up: the heap in use and
            // SQLite's share of it (its page cache grows with the analytics log, to its limit).
            const int64_t heap = static_cast<int64_t>(mallinfo2().uordblks) / 1024;
            const int64_t sqlite = static_cast<int64_t>(sqlite3_memory_used()) / 1024;
            if (frame == f.warmup) {
                f.rssWarm = rss;
                f.heapWarm = heap;
                f.sqliteWarm = sqlite;
            }
            if (frame >= f.warmup) f.rssMax = std::max(f.rssMax, rss);
            f.rssEnd = rss;
            f.heapEnd = heap;
            f.sqliteEnd = sqlite;
        }
    }

  private:
    Figures& figures_;
};

}  // namespace

int main(int argc, char** argv) try {
    int64_t frames = 0;
    uint64_t seed = 1;
    int64_t warmup = -1;
    int level = 0;
    std::string review = "ok";
    CLI::App cli{"The autopilot plays FRAMES frames; one line of figures on how the run held up."};
    cli.add_option("FRAMES", frames, "Frames to play (1/60 s each)")
        ->required()
        ->check(CLI::PositiveNumber);
    cli.add_option("--seed", seed, "Seed of the run (default 1)");
    cli.add_option("--warmup", warmup, "Frames before memory is measured (default: a fifth)");
    cli.add_option("--level", level, "Level to start at, 1-based (default: the last)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--review", review, "How the local review sheet answers, as octaroll's option")
        ->check(CLI::IsMember({"ok", "fail"}));
    CLI11_PARSE(cli, argc, argv);

    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.fresh = true;
    options.seed = seed;
    options.frames = frames;
    options.review = review;
    options.stats = true;  // the stats hook below reads the end of the run
    const auto levels = content::LoadLevels(app::AssetsFolder(options) / "levels.toml");
    const auto config = content::LoadConfig(app::AssetsFolder(options) / "config.toml");
    if (!levels || !config) {
        std::fprintf(stderr, "soak: %s\n", (!levels ? levels.error() : config.error()).c_str());
        return 2;
    }

    Figures figures;
    figures.warmup = warmup >= 0 ? warmup : std::min<int64_t>(frames / 5, 20000);
    std::string done;
    const int startLevel = level > 0 ? std::min<int>(level, static_cast<int>(levels->levels.size()))
                                     : static_cast<int>(levels->levels.size());
    const auto build = [&](platform::Engine& engine) {
        // The highest level reached, as the store keeps it (0-based): the tunnel starts there.
        engine.settings->SetInt("Level", startLevel - 1);
        content::SceneOptions scene;
        scene.config = *config;
        content::BuildGameScene(engine, *levels, scene);
        engine.scene.Create("Soak Watcher").AddBehaviour<Watcher>(figures);
    };
    const auto stats = [&](const platform::Engine& engine, app::Stats&) {
        const auto* flow = engine.scene.FindObjectOfType<EventManager>(true);
        char line[512];
        std::snprintf(line, sizeof line,
                      "frames=%lld stateHash=%016llx rssWarmKB=%lld rssMaxKB=%lld rssEndKB=%lld "
                      "growthKB=%lld heapGrowthKB=%lld sqliteGrowthKB=%lld longestStillFrames=%lld "
                      "stillAt=%lld "
                      "runs=%d level=%d best=%lld",
                      static_cast<long long>(figures.frames),
                      static_cast<unsigned long long>(app::StateHash(engine)),
                      static_cast<long long>(figures.rssWarm),
                      static_cast<long long>(figures.rssMax),
                      static_cast<long long>(figures.rssEnd),
                      static_cast<long long>(figures.rssMax - figures.rssWarm),
                      static_cast<long long>(figures.heapEnd - figures.heapWarm),
                      static_cast<long long>(figures.sqliteEnd - figures.sqliteWarm),
                      static_cast<long long>(figures.longestStill),
                      static_cast<long long>(figures.longestStillAt),
                      flow ? flow->gameNumber - 1 : 0, TunnelManager::currentLevel,
                      static_cast<long long>(engine.settings->GetInt("BestScore", 0)));
        done = line;
    };
    const int code = app::RunHeadless(options, build, stats);
    if (done.empty()) {
        std::fprintf(stderr, "soak: the run ended without its figures (exit %d)\n", code);
        return code ? code : 1;
    }
    std::printf("%s\n", done.c_str());
    return code;
} catch (const std::exception& e) {
    std::fprintf(stderr, "soak: %s\n", e.what());
    return 1;
}
