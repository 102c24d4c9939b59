// fairness: proves, level by level and in both modes, that a player can steer through what the
// tunnel builder draws, and prints one table.
//
// For every level and mode it records a few seeded runs of the real game (fairness::RecordRun:
// thousands of segments drawn and moved by the game's own code), then searches every way of
// steering through each (fairness::BestPath, at the level's speed and its slowest turning
// rate). A level passes when
//   - the best path keeps at least --margin units between the hit box and every threat, in
//     every run (the narrowest squeeze is the level's "margin"), and
//   - every threat that reaches the player was in sight for at least --warning seconds before
//     ("warn": the shortest such time; "late": how many came later than that).
// Exit status: 0 when every level passes, 1 when one does not, 2 for bad options or files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Workers.h"
#include "content/LevelFile.h"
#include "fairness/PathSearch.h"
#include "fairness/RunRecorder.h"

namespace {

// One line of the table, for one level in one mode. A worker fills it over its seeds and sends it
// back as text, so a field added here must also go into Encode and Decode, in the same place in
// both.
struct Row {
    // Counted from 0; 1 is added only when it is printed.
    int level = 0;
    bool crazy = false;
    float speed = 0, turn = 0;
    int segments = 0, threats = 0;
    // Starts far above real gaps, so the first run's margin replaces it. The warning below starts
    // the same way and keeps 1e9 when no threat was sighted.
    float margin = 1e9f, tightestSeconds = 0;
    uint64_t tightestSeed = 0;
    float warning = 1e9f;
    int late = 0;
    // Stays -1 until a run is replayed, which tells "not replayed" from "replayed with 0 hits".
    int replayHits = -1;  // with --replay: hits when the best paths were pressed through the keys
    // When not empty, the row counts as failed and this text is printed in place of the figures.
    std::string problem;
};

// Packs a row into one line of fields parted by spaces. The problem goes last because it may hold
// spaces itself.
std::string Encode(const Row& r) {
    std::ostringstream s;
    s << r.level << ' ' << r.crazy << ' ' << r.speed << ' ' << r.turn << ' ' << r.segments << ' '
      << r.threats << ' ' << r.margin << ' ' << r.tightestSeconds << ' ' << r.tightestSeed << ' '
      << r.warning << ' ' << r.late << ' ' << r.replayHits << ' ' << r.problem;
    return s.str();
}

// Reads the fields back in Encode's order; false when one is missing, as with an empty answer.
bool Decode(const std::string& text, Row& r) {
    std::istringstream s(text);
    s >> r.level >> r.crazy >> r.speed >> r.turn >> r.segments >> r.threats >> r.margin >>
        r.tightestSeconds >> r.tightestSeed >> r.warning >> r.late >> r.replayHits;
    // Tested before the problem is read: an empty problem leaves nothing after the spaces, so the
    // getline fails, and that is no error. The row passed in should be fresh, as its problem then
    // keeps the value it had.
    if (!s) return false;
    std::getline(s >> std::ws, r.problem);
    return true;
}

// The threats around the worst run's narrowest squeeze, and the threat seen latest.
void Explain(const content::LevelFile& levels, const Row& r, int segments,
             const fairness::Steering& steering) {
    // Only the seed travels in the row, so the run is recorded again. Level, mode, seed and
    // segment count must match the worker's for the squeeze to be the same one.
    const fairness::Recording run =
        fairness::RecordRun(levels, {r.level, r.crazy, r.tightestSeed, segments});
    const fairness::Path path = fairness::BestPath(run, steering);
    std::printf("\nlevel %d %s, seed %llu: narrowest gap %.3f at %.2f s\n", r.level + 1,
                r.crazy ? "crazy" : "normal", static_cast<unsigned long long>(r.tightestSeed),
                path.margin, path.tightestStep * run.stepSeconds);
    if (path.tightestStep >= 0) {
        // Each threat as it was last seen near the player up to that moment, ring by ring
        // (rings 2 units apart), with its lane: what the best path had to get through.
        const int at = path.tightestStep;
        std::map<int, std::map<int, std::string>> rings;  // ring -> lane -> names
        std::map<int, bool> seen;
        // Goes backwards from 5 steps after the squeeze to 40 before it, so the first time a
        // threat turns up is its latest position, and `seen` drops the older ones. With the
        // squeeze at step 10 it covers steps 15 down to 0.
        for (int step = at + 5; step >= std::max(0, at - 40); --step) {
            // A squeeze close to the end of the run has fewer than 5 steps after it.
            if (step >= run.steps()) continue;
            // The obstacles of all steps lie in one array; a step's own end where the next step's
            // begin.
            for (uint32_t k = run.firstObstacle[step]; k < run.firstObstacle[step + 1]; ++k) {
                const fairness::Obstacle& o = run.obstacles[k];
                if (seen[o.threat]) continue;
                seen[o.threat] = true;
                // Measured from where the player is at the squeeze, not at `step`, so all rings
                // share one origin. Negative means behind.
                const float ahead = o.centre.z - run.playerZ[at];
                // A threat 7.2 units ahead gives 3.6, rounds to ring 4 and is printed as +8.0.
                const int ring = static_cast<int>(std::lround(ahead / 2.0f));
                // Degrees around the tunnel's axis: 0 is straight down (negative y) and 90 is
                // towards positive x.
                const float angle = std::atan2(o.centre.x, -o.centre.y) * 57.29578f;
                // Eight lanes of 45 degrees. Rounding gives -4 to 4, and adding 8 before the
                // remainder keeps it from going negative: -90 degrees gives -2, then lane 6. Both
                // -180 and 180 give lane 4.
                const int lane = (static_cast<int>(std::lround(angle / 45.0f)) + 8) % 8;
                std::string& names = rings[ring][lane];
                const std::string& name = run.threatNames[o.threat];
                // Keeps the name up to its first comma, or whole when it has none. Threats sharing
                // a ring and lane are joined with "+".
                names += (names.empty() ? "" : "+") + name.substr(0, name.find(','));
            }
        }
        for (const auto& [ring, lanes] : rings) {
            std::printf("  %+5.1f ahead:", ring * 2.0f);
            for (const auto& [lane, names] : lanes)
                std::printf("  %d %s", lane, names.c_str());
            std::printf("\n");
        }
    }
    const fairness::Sighting* latest = nullptr;
    for (const fairness::Sighting& s : run.sightings)
        if (!latest || s.warning < latest->warning) latest = &s;
    if (latest)
        std::printf("  latest seen: %s, %.2f s before it reached the player (at %.2f s)\n",
                    run.threatNames[latest->threat].c_str(), latest->warning,
                    latest->step * run.stepSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Proves that every level can be steered through, and prints a table.", "fairness"};
    std::filesystem::path levelsFile =
        std::filesystem::path(OCTAROLL_SOURCE_DIR) / "assets" / "levels.toml";
    // A lastLevel of 0 means --to was not given; the option's own check refuses 0, so the two
    // can't be confused.
    int firstLevel = 1, lastLevel = 0, seeds = 3, segments = 1000, jobs = 4;
    std::string modes = "both";
    float margin = 0.1f, warning = 0.5f;
    fairness::Steering steering;
    app.add_option("--levels-file", levelsFile, "the level file")->check(CLI::ExistingFile);
    app.add_option("--from", firstLevel, "first level, as the player counts (default 1)")
        ->check(CLI::PositiveNumber);
    app.add_option("--to", lastLevel, "last level (default: the file's last)")
        ->check(CLI::PositiveNumber);
    app.add_option("--modes", modes, "normal, crazy or both")
        ->check(CLI::IsMember({"normal", "crazy", "both"}));
    app.add_option("--seeds", seeds, "seeded runs a level and mode (default 3)")
        ->check(CLI::Range(1, 1000));
    app.add_option("--segments", segments, "segments a run (default 1000)")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--margin", margin, "least gap the best path keeps, units (default 0.1)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--warning", warning, "least time a threat is in sight, s (default 0.5)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--press-interval", steering.pressInterval,
                   "least time between two presses, s (default 0.1)")
        ->check(CLI::Range(0.0f, 2.0f));
    app.add_option("--jobs", jobs, "processes (default 4)")->check(CLI::Range(1, 64));
    bool exactTiming = false;
    app.add_flag("--exact-timing", exactTiming,
                 "presses timed to the physics step (default: a step late or early must do too)");
    bool replay = false;
    app.add_flag("--replay", replay,
                 "press each run's best path through the game's keys and count the hits "
                 "(a check of the search; takes memory: use fewer --segments)");
    bool explain = false;
    app.add_flag("--explain", explain,
                 "after the table, the threats at each failing row's narrowest squeeze and its "
                 "latest-seen threat");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help as a parse error too, but its exit code is 0, so help ends with 0
        // and real mistakes with 2.
        return app.exit(e) == 0 ? 0 : 2;
    }

    steering.timingSlack = !exactTiming;
    const auto levels = content::LoadLevels(levelsFile);
    if (!levels) {
        std::fprintf(stderr, "fairness: %s\n", levels.error().c_str());
        return 2;
    }
    const int count = static_cast<int>(levels->levels.size());
    if (lastLevel == 0) lastLevel = count;
    // Also catches --from alone beyond the file's end: --from 5 with 4 levels compares 5 with 4.
    if (firstLevel > lastLevel || lastLevel > count) {
        std::fprintf(stderr, "fairness: levels %d to %d asked for; %s has 1 to %d\n", firstLevel,
                     lastLevel, levelsFile.c_str(), count);
        return 2;
    }

    struct Task {
        int level;
        bool crazy;
    };
    std::vector<Task> tasks;
    // Levels become 0-based here, normal before crazy. The index in `tasks` is what ties a
    // worker's answer to its row later on.
    for (int l = firstLevel - 1; l < lastLevel; ++l)
        for (bool crazy : {false, true})
            if (modes == "both" || (modes == "crazy") == crazy) tasks.push_back({l, crazy});

    // Does one task and returns the row as text, the form in which it gets back from a worker
    // process. It stops at the first seed whose run reports a problem.
    const auto work = [&](int i) {
        const Task& task = tasks[i];
        Row row;
        row.level = task.level;
        row.crazy = task.crazy;
        for (int s = 0; s < seeds && row.problem.empty(); ++s) {
            // Seeds differ by level and mode, so no two rows replay the same draws.
            const uint64_t seed =
                1 + static_cast<uint64_t>(s) * 1000 + task.level * 10 + task.crazy;
            const fairness::Recording run =
                fairness::RecordRun(*levels, {task.level, task.crazy, seed, segments});
            if (!run.problem.empty()) {
                row.problem = run.problem;
                break;
            }
            row.speed = run.speed;
            row.turn = run.rotationSpeed;
            row.segments += run.segmentsPassed;
            row.threats += run.threatsPlaced;
            // A copy, so the shared steering stays as the options set it. Presses are kept only
            // when they will be replayed, as they take memory.
            fairness::Steering search = steering;
            search.keepPresses = replay;
            const fairness::Path path = fairness::BestPath(run, search);
            // A path that was blocked doesn't reach the end of the run, so it is not replayed.
            if (replay && path.blockedStep < 0) {
                const fairness::Replay played = fairness::ReplayPresses(
                    *levels, {task.level, task.crazy, seed, segments}, path.presses);
                // The max turns the -1 into 0 at the first replay; after that the hits add up over
                // the seeds.
                row.replayHits = std::max(row.replayHits, 0) + played.hits;
            }
            // Margin, seed and time change together, so Explain can find this squeeze again. On a
            // tie the earlier seed stays.
            if (path.margin < row.margin) {
                row.margin = path.margin;
                row.tightestSeed = seed;
                row.tightestSeconds = static_cast<float>(path.tightestStep) * run.stepSeconds;
            }
            for (const fairness::Sighting& sighting : run.sightings) {
                row.warning = std::min(row.warning, sighting.warning);
                // Compared with the --warning limit, not with the row's shortest time so far.
                if (sighting.warning < warning) ++row.late;
            }
        }
        return Encode(row);
    };
    bool workerFailed = false;
    const std::vector<std::string> answers =
        tools::RunInWorkers(static_cast<int>(tasks.size()), jobs, work, workerFailed);

    std::printf(
        "fairness: %d seeded run(s) of %d segments a level and mode; pass: margin >= %.2f,"
        " warn >= %.2f s, presses %.2f s apart\n",
        seeds, segments, margin, warning, steering.pressInterval);
    std::printf(
        "level  mode    speed  turn  segments  threats  margin  tightest (seed, s)"
        "   warn  late  verdict\n");
    int failures = 0;
    for (size_t i = 0; i < tasks.size(); ++i) {
        Row r;
        // A fresh row each time; level and mode for a failed answer come from the task, since the
        // row may not have been read.
        const bool read = Decode(answers[i], r);
        const char* mode = tasks[i].crazy ? "crazy" : "normal";
        if (!read || !r.problem.empty()) {
            ++failures;
            std::printf("%5d  %-6s  %s\n", tasks[i].level + 1, mode,
                        read ? r.problem.c_str() : "no answer: the worker stopped");
            continue;
        }
        // Both limits are inclusive. A row without sightings keeps 1e9 and passes the warning
        // half. Late threats and replay hits are shown but don't change the verdict.
        const bool pass = r.margin >= margin && r.warning >= warning;
        if (!pass) ++failures;
        char tight[40] = "-";
        // A margin that reaches the search's cap names no particular squeeze, so the dash stays.
        if (r.margin < steering.cap)
            std::snprintf(tight, sizeof tight, "%llu, %.1f",
                          static_cast<unsigned long long>(r.tightestSeed), r.tightestSeconds);
        char warn[16] = "-";
        // Anything from 1e8 up is the untouched starting value, printed as a dash.
        if (r.warning < 1e8f) std::snprintf(warn, sizeof warn, "%.2f", r.warning);
        std::printf("%5d  %-6s  %5.0f  %4.0f  %8d  %7d  %6.3f  %-18s  %5s  %4d  %s", r.level + 1,
                    mode, r.speed, r.turn, r.segments, r.threats, r.margin, tight, warn, r.late,
                    pass ? "ok" : "FAIL");
        if (r.replayHits >= 0) std::printf("  replayed: %d hit(s)", r.replayHits);
        std::printf("\n");
    }
    // A second pass, so the table is printed whole before the details.
    if (explain)
        for (size_t i = 0; i < tasks.size(); ++i) {
            Row r;
            // Rows without figures have no seed to record again.
            if (!Decode(answers[i], r) || !r.problem.empty()) continue;
            // The same test as `pass` above; the two must change together.
            if (r.margin >= margin && r.warning >= warning) continue;
            Explain(*levels, r, segments, steering);
        }
    if (workerFailed) std::printf("fairness: a worker process failed\n");
    std::printf("fairness: %s (%d of %zu rows failed)\n",
                failures ? "FAILED" : "every level passes", failures, tasks.size());
    // A failed worker gives 1 even when no row failed.
    return failures || workerFailed ? 1 : 0;
}
