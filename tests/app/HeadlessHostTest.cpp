// HeadlessHostTest: limits, quits, the stats line and determinism of whole runs.
#include "app/HeadlessHost.h"

#include <gtest/gtest.h>

#include "app/JsonReader.h"
#include "platform/scene/SceneObject.h"

namespace {

using Limits = app::HeadlessHost::Limits;

// Runs the headless host from start to finish and judges it by its collected stats. A test makes a
// host from a seed, may add a scene, a script or a stats hook, and must do so before Run; the
// figures are read afterwards. The expected numbers rest on a fixed step of 60 frames to a second,
// so no test depends on real time.
int64_t Frames(const app::HeadlessHost& host) {
    return std::get<int64_t>(*host.CollectStats().Get("frames"));
}

TEST(HeadlessHost, FramesLimitRunsExactlyThatManyFrames) {
    app::HeadlessHost host(1);
    host.Run(Limits{90, std::nullopt});
    const app::Stats stats = host.CollectStats();
    // 90 frames at 60 a second are 1.5 game seconds. The whole line is compared, so the order and
    // format of the figures count too.
    EXPECT_EQ(stats.ToJson(), R"({"frames":90,"gameSeconds":1.5,"seed":1})");
}

// The limits are a frame count and a number of seconds, either of which may be absent, with the
// frames the run should then last.
struct LimitCase {
    Limits limits;
    int64_t frames;
};

class HeadlessHostLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(HeadlessHostLimits, StopsAtTheFirstLimitReached) {
    app::HeadlessHost host(1);
    host.Run(GetParam().limits);
    EXPECT_EQ(Frames(host), GetParam().frames);
}

// With both limits the earlier one ends the run: 5 seconds would be 300 frames, so 10 frames win;
// 1 second is 60 frames, so it beats 600. A part of a frame counts as a whole one: 0.01 seconds is
// 0.6 of a frame and runs 1.
INSTANTIATE_TEST_SUITE_P(
    Table, HeadlessHostLimits,
    ::testing::Values(LimitCase{{0, std::nullopt}, 0}, LimitCase{{std::nullopt, 0.0}, 0},
                      LimitCase{{std::nullopt, 5.0}, 300},  // not 301 for rounding
                      LimitCase{{std::nullopt, 0.01}, 1},   // the frame boundary past it
                      LimitCase{{10, 5.0}, 10}, LimitCase{{600, 1.0}, 60}));

// The limit of 2 seconds gives 120 frames whatever the time scale, while at scale 0.5 the game's
// own clock moves only 1 second. A limit on game time would have run 240 frames.
TEST(HeadlessHost, UnscaledSecondsLimitTheRunWhileGameSecondsFollowTheTimeScale) {
    app::HeadlessHost host(1);
    host.engine().clock.timeScale = 0.5f;
    host.Run(Limits{std::nullopt, 2.0});
    const app::Stats stats = host.CollectStats();
    EXPECT_EQ(std::get<int64_t>(*stats.Get("frames")), 120);
    EXPECT_DOUBLE_EQ(std::get<double>(*stats.Get("gameSeconds")), 1.0);
}

TEST(HeadlessHost, ScriptQuitEndsTheRunAfterThatFrame) {
    app::HeadlessHost host(1);
    auto script = app::Script::Parse("at 0.5 quit\n", "run.txt");
    ASSERT_TRUE(script);
    host.UseScript(std::move(*script), {});
    // No limits, so only the script's quit can end this run: 0.5 seconds at 60 frames a second is
    // frame 30.
    host.Run(Limits{});
    EXPECT_EQ(Frames(host), 30);
}

// Counts its frames, its Start, and whether quit reached it; stops the host at frame 12.
class Recorder : public scene::Behaviour {
  public:
    // Both pointers are borrowed; the counter belongs to the test, which reads it after the run.
    Recorder(app::HeadlessHost* host, int* quits) : host_(host), quits_(quits) {}
    void Update() override {
        // The equality asks for the quit once, in the 12th update, and the frame in progress still
        // counts.
        if (++updates == 12) host_->RequestQuit();
    }
    void OnApplicationQuit() override { ++*quits_; }
    int updates = 0;

  private:
    app::HeadlessHost* host_;
    int* quits_;
};

TEST(HeadlessHost, BuildsTheSceneAndQuitsTheEngineOnceAtTheEnd) {
    app::HeadlessHost host(1);
    int quits = 0;
    Recorder* recorder = nullptr;
    host.BuildScene([&](platform::Engine& engine) {
        recorder = &engine.scene.Create("recorder").AddBehaviour<Recorder>(&host, &quits);
    });
    ASSERT_NE(recorder, nullptr);
    // The limit is only a backstop, far above 12, so a lost quit request shows as a wrong count
    // instead of an endless run.
    host.Run(Limits{1000, std::nullopt});
    EXPECT_EQ(recorder->updates, 12);
    EXPECT_EQ(Frames(host), 12);
    EXPECT_EQ(quits, 1);
}

// Draws from the engine's random source every frame and on each key press, so that the seed
// and the script both show in the checksum.
class Roller : public scene::Behaviour {
  public:
    void Update() override {
        // Multiplying before adding makes the order of the draws matter, not just their sum; the
        // unsigned value simply wraps on overflow.
        checksum = checksum * 31 + engine().random.NextU32();
        if (engine().input.GetKeyDown("space")) checksum ^= engine().random.NextU32() + 7;
    }
    uint64_t checksum = 0;
};

// One complete run of 2 seconds with a fixed script, returned as its stats line, so that only the
// seed can differ between calls.
std::string RunOnce(uint64_t seed) {
    app::HeadlessHost host(seed);
    Roller* roller = nullptr;
    host.BuildScene([&](platform::Engine& engine) {
        roller = &engine.scene.Create("roller").AddBehaviour<Roller>();
    });
    // The hook reads roller when stats are collected, which is after BuildScene has set it.
    host.AddStatsHook([&](const platform::Engine&, app::Stats& stats) {
        stats.SetUint("checksum", roller->checksum);
        stats.SetBool("scripted", true);
    });
    auto script = app::Script::Parse("at 0.5 press space\nat 0.6 release space\n", "run.txt");
    host.UseScript(std::move(*script), {});
    host.Run(Limits{std::nullopt, 2.0});
    return host.CollectStats().ToJson();
}

TEST(HeadlessHost, SameSeedAndInputGiveTheSameStatsLine) {
    const std::string first = RunOnce(7);
    EXPECT_EQ(first, RunOnce(7));
    const auto read = testjson::Reader::Read(first);
    const auto other = testjson::Reader::Read(RunOnce(8));
    ASSERT_TRUE(read && other);
    EXPECT_NE(read->Member("checksum")->text, other->Member("checksum")->text)
        << "the seed does not reach the engine's random source";
    // Three figures from the host and two from the hook; stopping here keeps the indexing below
    // within the list.
    ASSERT_GE(read->members.size(), 5u);
    // The host's figures first, then the game's in the order its hooks set them.
    EXPECT_EQ(read->members[0].first, "frames");
    EXPECT_EQ(read->members[1].first, "gameSeconds");
    EXPECT_EQ(read->members[2].first, "seed");
    EXPECT_EQ(read->members[2].second.text, "7");
    EXPECT_EQ(read->members[3].first, "checksum");
    EXPECT_EQ(read->members[4].first, "scripted");
}

}  // namespace
