// difficulty: how far the autopilot gets at each level, as a chart for docs/.
//
// For every level and mode it plays --seeds runs of the real game headless, the autopilot at the
// keys (it presses Play on the main menu as a player would), with the level kept from rising,
// and notes the score (segments passed) at the first hit, or --cap when it gets that far. The
// autopilot plays as a person (--skill person, the default): the perfect pilot gets through
// nearly every level and would chart nothing. The
// chart shows the median per level and mode, with the level's score target; the table on stdout
// gives the same figures with their quartiles.
// Exit status: 0 when the chart is written, 1 when a run or the chart fails, 2 for bad options.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Workers.h"
#include "app/PngFile.h"
#include "autopilot/Autopilot.h"
#include "content/GameScene.h"
#include "content/LevelFile.h"
#include "fairness/DifficultyChart.h"
#include "flow/EventManager.h"
#include "platform/Engine.h"
#include "platform/outside/LocalAdverts.h"
#include "player/PlayerController.h"
#include "player/ScoreManager.h"
#include "player/ThreatDetectionController.h"
#include "tunnel/TunnelManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Outcome {
    int score = -1;       // at the first hit, capped; -1: the run never started
    float target = 0.0f;  // the level's score target, as the tunnel builder set it
};

Outcome ScoreAtFirstHit(const content::LevelFile& levels, const autopilot::Skill& skill, int level,
                        bool crazy, uint64_t seed, int cap) {
    platform::Engine engine(seed);
    engine.adverts = std::make_unique<outside::LocalAdverts>(engine.scene);
    engine.settings->SetInt("Level", level);
    engine.settings->SetInt("CrazyMode", crazy ? 1 : 0);
    content::BuildGameScene(engine, levels);
    autopilot::Autopilot pilot(engine, skill);
    engine.inputSource = &pilot;
    engine.Frame(kFrame);
    Outcome outcome;
    outcome.target = ScoreManager::levelUpRequiredScore;
    // The level stays: a level-up would measure the next one.
    ScoreManager::levelUpRequiredScore = 1e9f;

    auto* player = engine.scene.FindObjectOfType<PlayerController>();
    // Long enough for the capped distance at the slowest speed, and the menu before it.
    const long limit = static_cast<long>((cap * 2.0 / 15.0 + 30.0) / kFrame);
    bool started = false;
    for (long frame = 0; frame < limit; ++frame) {
        engine.Frame(kFrame);
        started = started || (player && player->acceptInput);
        if (ThreatDetectionController::hitCount > 0 || ScoreManager::score >= cap) break;
    }
    if (started && TunnelManager::currentLevel == level)
        outcome.score = std::min(ScoreManager::score, cap);
    return outcome;
}

// What the skill is, in a few words for the chart.
std::string Describe(const autopilot::Skill& skill) {
    char text[160];
    std::snprintf(text, sizeof text, "%s in view, %.2f s to react, up to %.2f s late, %s",
                  skill.lookAhead > 0 ? (std::to_string(skill.lookAhead) + " segments").c_str()
                                      : "the whole tunnel",
                  skill.reaction, skill.lateness,
                  skill.foreseesSwings ? "foresight of swings" : "no foresight of swings");
    return text;
}

float Quantile(std::vector<int> v, float q) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const float at = q * static_cast<float>(v.size() - 1);
    const size_t lo = static_cast<size_t>(at);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return static_cast<float>(v[lo]) + (at - static_cast<float>(lo)) * (v[hi] - v[lo]);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Plays every level with the autopilot and charts how far it gets.", "difficulty"};
    std::filesystem::path levelsFile =
        std::filesystem::path(OCTAROLL_SOURCE_DIR) / "assets" / "levels.toml";
    std::filesystem::path out =
        std::filesystem::path(OCTAROLL_SOURCE_DIR) / "docs" / "difficulty.png";
    int seeds = 20, cap = 500, jobs = 4, width = 1280, height = 560;
    std::string skillName = "person";
    app.add_option("--levels-file", levelsFile, "the level file")->check(CLI::ExistingFile);
    app.add_option("--out", out, "the chart, a PNG (default docs/difficulty.png)");
    app.add_option("--seeds", seeds, "runs a level and mode (default 20)")
        ->check(CLI::Range(1, 1000));
    app.add_option("--cap", cap, "a run that scores this much counts as cleared (default 500)")
        ->check(CLI::Range(10, 100000));
    app.add_option(
           "--skill", skillName,
           "how the autopilot plays: " + std::string(autopilot::Skill::names) + " (default person)")
        ->check([](const std::string& name) {
            return autopilot::Skill::Named(name)
                       ? std::string()
                       : "not a skill: " + name + " (" + std::string(autopilot::Skill::names) + ")";
        });
    std::optional<float> reaction, lateness;
    std::optional<int> lookAhead;
    std::optional<std::string> swings;
    app.add_option("--reaction", reaction, "the skill's reaction time, seconds")
        ->check(CLI::Range(0.0f, 2.0f));
    app.add_option("--look-ahead", lookAhead, "the skill's segments in view (0: all)")
        ->check(CLI::Range(0, 100));
    app.add_option("--lateness", lateness, "the skill's latest press, seconds")
        ->check(CLI::Range(0.0f, 1.0f));
    app.add_option("--swings", swings,
                   "foresee|straight: whether the skill foresees a swing's turn")
        ->check(CLI::IsMember({"foresee", "straight"}));
    app.add_option("--jobs", jobs, "processes (default 4)")->check(CLI::Range(1, 64));
    app.add_option("--width", width, "chart width in pixels (default 1280)")
        ->check(CLI::Range(200, 8000));
    app.add_option("--height", height, "chart height in pixels (default 560)")
        ->check(CLI::Range(200, 8000));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    const auto levels = content::LoadLevels(levelsFile);
    if (!levels) {
        std::fprintf(stderr, "difficulty: %s\n", levels.error().c_str());
        return 2;
    }
    const int count = static_cast<int>(levels->levels.size());
    autopilot::Skill skill = *autopilot::Skill::Named(skillName);
    if (reaction) skill.reaction = *reaction;
    if (lookAhead) skill.lookAhead = *lookAhead;
    if (lateness) skill.lateness = *lateness;
    if (swings) skill.foreseesSwings = *swings == "foresee";

    // One job a level and mode: its runs, one score a seed.
    const int jobsCount = 2 * count;
    const auto work = [&](int i) {
        std::ostringstream s;
        for (int k = 0; k < seeds; ++k) {
            const Outcome o =
                ScoreAtFirstHit(*levels, skill, i / 2, i % 2 == 1, 1 + k * 7919 + i, cap);
            if (k == 0) s << o.target << ' ';
            s << o.score << ' ';
        }
        return s.str();
    };
    bool workerFailed = false;
    const std::vector<std::string> answers =
        tools::RunInWorkers(jobsCount, jobs, work, workerFailed);

    fairness::Chart chart;
    chart.title = "How far the autopilot gets at each level, playing as " +
                  std::string(skill.name == "person" ? "a person" : "the perfect pilot");
    chart.subtitle =
        Describe(skill) + ": median score at its first hit over " + std::to_string(seeds) +
        " seeded runs, the level held; a bar at the top reached " + std::to_string(cap);
    chart.axis = "score at the first hit";
    chart.top = static_cast<float>(cap);
    chart.series = {{"normal", {0.25f, 0.62f, 1.0f, 1.0f}, {}},
                    {"crazy", {1.0f, 0.3f, 0.78f, 1.0f}, {}}};
    std::printf("level  mode    median  quartiles  (score at the first hit, %d runs, cap %d)\n",
                seeds, cap);
    int failures = workerFailed ? 1 : 0;
    for (int i = 0; i < jobsCount; ++i) {
        std::istringstream s(answers[i]);
        float target = -1;
        s >> target;
        if (i % 2 == 0) chart.targets.push_back(target);
        std::vector<int> scores;
        for (int v; s >> v;)
            if (v >= 0) scores.push_back(v);
        if (static_cast<int>(scores.size()) != seeds) ++failures;
        const float median = Quantile(scores, 0.5f);
        chart.series[i % 2].values.push_back(median);
        std::printf("%5d  %-6s  %6.0f  %4.0f-%-4.0f%s\n", i / 2 + 1, i % 2 ? "crazy" : "normal",
                    median, Quantile(scores, 0.25f), Quantile(scores, 0.75f),
                    static_cast<int>(scores.size()) == seeds ? "" : "  (a run did not start)");
    }

    std::vector<uint8_t> pixels;
    std::string error;
    if (!fairness::DrawChart(chart, width, height, pixels, error) ||
        !app::WritePng(out, width, height, pixels, error)) {
        std::fprintf(stderr, "difficulty: %s\n", error.c_str());
        return 1;
    }
    std::printf("difficulty: %s\n", out.c_str());
    if (failures) std::printf("difficulty: %d level(s) had runs that did not start\n", failures);
    return failures ? 1 : 0;
}
