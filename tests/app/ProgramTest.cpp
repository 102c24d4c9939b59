// ProgramTest: the built program, run as a user runs it.
#include "app/Program.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/JsonReader.h"
#include "flow/Preferences.h"
#include "platform/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Slurp(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets its own temporary folder; --fresh data folders are made inside it (TMPDIR),
// so nothing is left behind.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/octaroll-program-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome Execute(const std::string& args) {
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        const std::string command = "TMPDIR='" + dir_.string() + "' '" OCTAROLL_BINARY "' " + args +
                                    " >'" + out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        Outcome run;
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        run.out = Slurp(out);
        run.err = Slurp(err);
        return run;
    }

    fs::path dir_;
};

TEST_F(ProgramTest, TwoRunsWithTheSameSeedPrintTheSameStatsLine) {
    const std::string args = "--headless --seconds 5 --stats --fresh --seed 7";
    const Outcome first = Execute(args);
    const Outcome second = Execute(args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const auto firstLines = Lines(first.out), secondLines = Lines(second.out);
    ASSERT_FALSE(firstLines.empty());
    ASSERT_FALSE(secondLines.empty());
    const auto stats = testjson::Reader::Read(firstLines.back());
    ASSERT_TRUE(stats && stats->type == testjson::Value::Type::Object) << firstLines.back();
    EXPECT_EQ(stats->Member("frames")->text, "300");
    EXPECT_EQ(stats->Member("gameSeconds")->text, "5");
    EXPECT_EQ(stats->Member("seed")->text, "7");
    EXPECT_EQ(firstLines.back(), secondLines.back());

    // Each run made its own fresh data folder, with the log in it, and said where.
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(dir_))
        if (entry.is_directory()) folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 2u);
    for (const fs::path& folder : folders) {
        EXPECT_TRUE(fs::exists(folder / "octaroll.log"));
        const bool said = first.err.find(folder.string()) != std::string::npos ||
                          second.err.find(folder.string()) != std::string::npos;
        EXPECT_TRUE(said) << folder;
    }
}

TEST_F(ProgramTest, TheStatsLineNamesTheScreenOnTopAtExit) {
    const struct {
        const char* script;
        const char* screen;
    } cases[] = {
        {"at 1 quit\n", "Main Menu UI"},
        {"at 0.2 click PlayButton\nat 3 quit\n", "In Game UI"},
        {"at 0.2 click PlayButton\nat 3 click PauseButton\nat 3.5 quit\n", "Game Pause UI"},
    };
    for (const auto& c : cases) {
        const fs::path script = dir_ / "run.txt";
        std::ofstream(script) << c.script;
        const Outcome run =
            Execute("--headless --stats --fresh --seed 3 --script '" + script.string() + "'");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto stats = testjson::Reader::Read(Lines(run.out).back());
        ASSERT_TRUE(stats && stats->Member("screen")) << run.out;
        EXPECT_EQ(stats->Member("screen")->text, c.screen) << c.script;
    }
}

TEST_F(ProgramTest, BadOptionGivesExitTwoAndOneStderrLine) {
    const Outcome run = Execute("--headless --frobnicate");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "octaroll: unknown option --frobnicate (see --help)\n");
    EXPECT_TRUE(run.out.empty());
}

TEST_F(ProgramTest, VersionPrintsOneLine) {
    const Outcome run = Execute("--version");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string("octaroll ") + OCTAROLL_VERSION + "\n");
}

TEST_F(ProgramTest, ScriptMistakeStopsBeforeAnythingRuns) {
    const fs::path script = dir_ / "run.txt";
    std::ofstream(script) << "at 0 press space\n# then\nat 1 jump\n";
    const Outcome run = Execute("--headless --stats --fresh --script '" + script.string() + "'");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "octaroll: " + script.string() +
                           ":3: expected \"press\", \"release\", \"click\", \"touch\" or \"quit\" "
                           "after the time, found \"jump\"\n");
    EXPECT_TRUE(run.out.empty());
    // Not even the fresh data folder was made.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_FALSE(entry.is_directory()) << entry.path();
}

TEST_F(ProgramTest, ScriptQuitEndsARunWithoutLimits) {
    const fs::path script = dir_ / "run.txt";
    std::ofstream(script) << "at 0.5 press space\nat 1 quit\n";
    const Outcome run =
        Execute("--headless --stats --fresh --seed 1 --script '" + script.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_FALSE(Lines(run.out).empty());
    const std::string stats = Lines(run.out).back();
    EXPECT_TRUE(stats.starts_with(R"({"frames":60,"gameSeconds":1,"seed":1,"playerZ":12,)"))
        << stats;
}

TEST_F(ProgramTest, WithoutLimitsOrQuitTheRunStopsAtTheDefault) {
    const Outcome run = Execute("--headless --stats --fresh --seed 1");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto stats = testjson::Reader::Read(Lines(run.out).back());
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->Member("frames")->number, app::DefaultRunSeconds * 60);
}

TEST_F(ProgramTest, MissingSeedIsTakenFromTheClockAndReported) {
    const Outcome run = Execute("--headless --frames 1 --stats --fresh");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto stats = testjson::Reader::Read(Lines(run.out).back());
    ASSERT_TRUE(stats);
    const std::string seed = stats->Member("seed")->text;
    EXPECT_NE(run.err.find("--seed " + seed + " repeats this run"), std::string::npos) << run.err;
}

}  // namespace

// In-process runs of the whole program path, with a scene of our own.
class ProgramWiringTest : public ProgramTest {};

TEST_F(ProgramWiringTest, ScriptedClickReachesTheNamedButton) {
    const fs::path script = dir_ / "click.txt";
    std::ofstream(script) << "at 0.2 click PlayButton\nat 0.2 click Nowhere\nat 0.5 quit\n";
    app::Options options;
    options.headless = true;
    options.seed = 1;
    options.dataDir = dir_ / "data";
    options.script = script;
    int clicks = 0;
    const int code = app::RunHeadless(options, [&clicks](platform::Engine& engine) {
        scene::SceneObject& canvas = engine.scene.Create("Canvas");
        canvas.AddBehaviour<ui::Canvas>();
        scene::SceneObject& button = engine.scene.Create("PlayButton", &canvas);
        auto& rect = button.AddBehaviour<ui::Rect>();
        rect.anchorMin = rect.anchorMax = glm::vec2(0.5f);
        rect.sizeDelta = {200, 80};
        button.AddBehaviour<ui::Image>();
        button.AddBehaviour<ui::Button>().AddListener([&clicks] { ++clicks; });
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ProgramWiringTest, SettingsLiveInTheDataFolderBetweenRuns) {
    app::Options options;
    options.headless = true;
    options.seed = 1;
    options.frames = 2;
    options.dataDir = dir_ / "data";
    int64_t seen = -1;
    auto bump = [&seen](platform::Engine& engine) {
        seen = engine.settings->GetInt("PlayCount", 0);
        engine.settings->SetInt("PlayCount", seen + 1);
    };
    ASSERT_EQ(app::RunHeadless(options, bump), 0);
    EXPECT_EQ(seen, 0);
    ASSERT_EQ(app::RunHeadless(options, bump), 0);
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(fs::exists(dir_ / "data" / "octaroll.db"));
    EXPECT_TRUE(fs::exists(dir_ / "data" / "octaroll.log"));
}

TEST_F(ProgramTest, ABrokenLevelFileStopsBeforeAnythingRunsNamingItsLine) {
    const fs::path assets = dir_ / "assets";
    fs::create_directories(assets);
    std::string levels = Slurp(std::string(OCTAROLL_SOURCE_DIR) + "/assets/levels.toml");
    const size_t at = levels.find("maxThreats = 1");
    ASSERT_NE(at, std::string::npos);
    levels.replace(at, 14, "maxThreats = 9");
    std::ofstream(assets / "levels.toml") << levels;
    const int line = 1 + static_cast<int>(std::count(levels.begin(), levels.begin() + at, '\n'));

    const Outcome run = Execute("--headless --frames 5 --fresh --assets '" + assets.string() + "'");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.empty());
    const std::vector<std::string> err = Lines(run.err);
    ASSERT_EQ(err.size(), 1u) << run.err;
    EXPECT_EQ(err[0], "octaroll: " + (assets / "levels.toml").string() + ":" +
                          std::to_string(line) +
                          ":14: maxThreats must be between 0 and 8, found 9");
    // Nothing ran: no fresh data folder was made.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_FALSE(entry.path().filename().string().starts_with("octaroll-")) << entry.path();
}

// The assets of the source tree without the composed music: the generated tones, quickly.
fs::path AssetsWithoutMusic(const fs::path& dir) {
    const fs::path assets = dir / "assets";
    fs::create_directories(assets / "music");
    for (const char* name : {"levels.toml", "config.toml"})
        fs::copy_file(fs::path(OCTAROLL_SOURCE_DIR) / "assets" / name, assets / name);
    return assets;
}

TEST_F(ProgramTest, AudioOutWritesTheWholeMixAsAWavFile) {
    const fs::path wav = dir_ / "run.wav";
    const Outcome run =
        Execute("--headless --frames 60 --fresh --assets '" + AssetsWithoutMusic(dir_).string() +
                "' --audio-out '" + wav.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string bytes = Slurp(wav);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    // One second of 48 kHz stereo float: 48000 frames of 8 bytes, after the header.
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + data + 4, 4);
    EXPECT_EQ(size, 48000u * 8u);
    ASSERT_EQ(bytes.size(), data + 8 + size);
    // The menu's tone is in it.
    float loudest = 0.0f;
    for (size_t i = data + 8; i + 4 <= bytes.size(); i += 4) {
        float sample = 0.0f;
        std::memcpy(&sample, bytes.data() + i, 4);
        loudest = std::max(loudest, std::abs(sample));
    }
    EXPECT_GT(loudest, 0.01f);
    EXPECT_LE(loudest, 1.0f);
}

TEST_F(ProgramTest, AnUnwritableAudioOutStopsBeforeAnythingRuns) {
    const Outcome run =
        Execute("--headless --frames 5 --fresh --assets '" + AssetsWithoutMusic(dir_).string() +
                "' --audio-out /nonexistent/dir/run.wav");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("/nonexistent/dir/run.wav"), std::string::npos) << run.err;
}

TEST_F(ProgramTest, AReplayOfARecordedAutoplayEndsInTheSameState) {
    const fs::path file = dir_ / "run.replay";
    const Outcome recorded = Execute(
        "--headless --autoplay --seconds 60 --seed 11 --stats --fresh "
        "--record '" +
        file.string() + "'");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    ASSERT_TRUE(fs::exists(file));
    const Outcome replayed =
        Execute("--headless --seconds 60 --stats --fresh --replay '" + file.string() + "'");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    const std::string a = Lines(recorded.out).back(), b = Lines(replayed.out).back();
    EXPECT_NE(a.find("\"stateHash\":"), std::string::npos) << a;
    EXPECT_NE(a.find("\"runs\":1"), std::string::npos) << a;  // the autopilot pressed Play
    EXPECT_EQ(a, b);
}

TEST_F(ProgramTest, AReplayPlaysThePlayersOwnKeysAndSteeringInAFolderOfItsOwn) {
    // The player turns left with Q and steers freely; the replay's fresh folder knows neither.
    const fs::path data = dir_ / "player";
    {
        auto store = store::SettingsStore::Open(data);
        store->SetInt(Preferences::kKeys[0], 'q');
        store->SetInt(Preferences::kSteering, 1);
    }
    const fs::path file = dir_ / "run.replay";
    const Outcome recorded =
        Execute("--headless --autoplay --seconds 20 --seed 5 --stats --data-dir '" + data.string() +
                "' --record '" + file.string() + "'");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const std::string text = Slurp(file);
    EXPECT_NE(text.find("option keys q,,\n"), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("option steering free\n"), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find(" key+ q\n"), std::string::npos) << "the autopilot pressed the bound key";
    const Outcome replayed =
        Execute("--headless --seconds 20 --stats --fresh --replay '" + file.string() + "'");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(Lines(recorded.out).back(), Lines(replayed.out).back());
}

TEST_F(ProgramTest, ABrokenReplayIsNamedWithItsLine) {
    const fs::path file = dir_ / "bad.replay";
    std::ofstream(file) << "octaroll replay 1\nseed 3\nframe 4 jump high\n";
    const Outcome run = Execute("--headless --frames 5 --fresh --replay '" + file.string() + "'");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(Lines(run.err).back(),
              "octaroll: " + file.string() + ":3: not an input event: \"jump high\"");
}
