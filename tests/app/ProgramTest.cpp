// ProgramTest: the built program, run as a user runs it.
#include "app/Program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/JsonReader.h"
#include "content/music/SynthRenderer.h"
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
    int signal = 0;  // the signal that ended it, if one did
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

// The program's temporary data folders in dir (TMPDIR).
std::vector<fs::path> TemporaryFoldersIn(const fs::path& dir) {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_directory() && entry.path().filename().string().starts_with("octaroll-"))
            folders.push_back(entry.path());
    return folders;
}

// The folder of the log's "temporary data folder DIR (removed at exit)" line, or "".
std::string TemporaryFolderNamedIn(const std::string& err) {
    const std::string said = "temporary data folder ";
    const size_t at = err.find(said);
    if (at == std::string::npos) return {};
    const size_t from = at + said.size();
    return err.substr(from, err.find(" (removed at exit)", from) - from);
}

// Each test gets its own temporary folder; --fresh data folders are made inside it (TMPDIR),
// and the player's own folders are in it too (XDG_DATA_HOME, XDG_CACHE_HOME), so nothing is
// written anywhere else and nothing is left behind.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/octaroll-program-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path PlayersData() const { return dir_ / "home" / "data" / "octaroll"; }
    fs::path PlayersCache() const { return dir_ / "home" / "cache" / "octaroll"; }

    // The shell's command that runs the program with args, in the test's environment.
    std::string Command(const std::string& args) const {
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        return "TMPDIR='" + dir_.string() + "' XDG_DATA_HOME='" +
               (dir_ / "home" / "data").string() + "' XDG_CACHE_HOME='" +
               (dir_ / "home" / "cache").string() + "' '" OCTAROLL_BINARY "' " + args + " >'" +
               out.string() + "' 2>'" + err.string() + "'";
    }
    Outcome Collect(int status) const {
        Outcome run;
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
        run.out = Slurp(dir_ / "stdout");
        run.err = Slurp(dir_ / "stderr");
        return run;
    }
    Outcome Execute(const std::string& args) { return Collect(std::system(Command(args).c_str())); }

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

    // Each run said where its own temporary data folder was, and removed it at exit.
    const std::string firstFolder = TemporaryFolderNamedIn(first.err);
    const std::string secondFolder = TemporaryFolderNamedIn(second.err);
    EXPECT_TRUE(firstFolder.starts_with((dir_ / "octaroll-").string())) << first.err;
    EXPECT_TRUE(secondFolder.starts_with((dir_ / "octaroll-").string())) << second.err;
    EXPECT_NE(firstFolder, secondFolder);
    EXPECT_EQ(TemporaryFoldersIn(dir_), std::vector<fs::path>{});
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
        ASSERT_TRUE(stats->Member("stalls")) << run.out;
        EXPECT_EQ(stats->Member("stalls")->text, "0") << c.script;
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
        store->SetInt("Level", 9);  // threats enough to steer round both ways
    }
    const fs::path file = dir_ / "run.replay";
    const Outcome recorded =
        Execute("--headless --autoplay --seconds 20 --seed 5 --stats --data-dir '" + data.string() +
                "' --record '" + file.string() + "'");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const std::string text = Slurp(file);
    EXPECT_NE(text.find("setting Pref.Key.Left 113\n"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("option steering free\n"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find(" key+ q\n"), std::string::npos) << "the autopilot pressed the bound key";
    const Outcome replayed =
        Execute("--headless --seconds 20 --stats --fresh --replay '" + file.string() + "'");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(Lines(recorded.out).back(), Lines(replayed.out).back());
}

// A full disk (/dev/full takes no byte), a missing folder, a folder in the file's place: the run
// fails with the reason, and no cut replay is left to be played later.
TEST_F(ProgramTest, ARecordingThatCannotBeWrittenFailsTheRunSayingWhy) {
    fs::create_directories(dir_ / "folder.replay");
    const struct {
        fs::path file;
        const char* why;
    } cases[] = {
        {"/dev/full", "No space left on device"},
        {dir_ / "missing" / "run.replay", "No such file or directory"},
        {dir_ / "folder.replay", "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        const Outcome run =
            Execute("--headless --frames 30 --fresh --seed 2 --record '" + c.file.string() + "'");
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("cannot write the replay " + c.file.string() + " (" + c.why + ")"),
                  std::string::npos)
            << run.err;
    }
    EXPECT_TRUE(fs::exists("/dev/full")) << "a device is never removed";
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.replay"));
}

TEST_F(ProgramTest, ABrokenReplayIsNamedWithItsLine) {
    const fs::path file = dir_ / "bad.replay";
    std::ofstream(file) << "octaroll replay 1\nseed 3\nframe 4 jump high\n";
    const Outcome run = Execute("--headless --frames 5 --fresh --replay '" + file.string() + "'");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(Lines(run.err).back(),
              "octaroll: " + file.string() + ":3: not an input event: \"jump high\"");
}

namespace {

// Every file under folder with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = Slurp(entry.path());
    return files;
}

std::string StatsLine(const Outcome& run) {
    const std::vector<std::string> lines = Lines(run.out);
    return lines.empty() ? std::string() : lines.back();
}

}  // namespace

// A recording holds its run's length, seed and options: the replay is given nothing but the file
// (and --headless --stats to see it) and ends in the same state. The script case ends by the
// script's quit and steers freely, so a replay that lost the length, or the steering, differs.
TEST_F(ProgramTest, ARecordedRunReplaysToTheSameStatsLineWithNoOptionRepeated) {
    std::ofstream(dir_ / "steer.txt") << "at 0.3 click PlayButton\nat 1 press left\nat 1.4 release "
                                         "left\nat 3 press right\nat 3.2 release right\nat 12 "
                                         "quit\n";
    struct Case {
        const char* what;
        std::string run;
        int frames;
    };
    const Case cases[] = {
        {"15 s of autoplay", "--autoplay --seconds 15 --seed 11", 900},
        // The person's lateness is drawn at random: the replay must not need to draw it again.
        {"15 s of autoplay as a person",
         "--autoplay --autoplay-skill person --seconds 15 --seed 11", 900},
        {"a script that quits, with every option",
         "--script '" + (dir_ / "steer.txt").string() +
             "' --seed 5 --mobile --steering free --ads nofill --review fail",
         720},
    };
    for (const Case& c : cases) {
        const fs::path file = dir_ / "run.replay";
        const Outcome recorded =
            Execute("--headless --stats --fresh " + c.run + " --record '" + file.string() + "'");
        ASSERT_EQ(recorded.exitCode, 0) << c.what << ": " << recorded.err;
        const Outcome replayed = Execute("--headless --stats --replay '" + file.string() + "'");
        ASSERT_EQ(replayed.exitCode, 0) << c.what << ": " << replayed.err;
        const auto stats = testjson::Reader::Read(StatsLine(recorded));
        ASSERT_TRUE(stats && stats->type == testjson::Value::Type::Object) << recorded.out;
        EXPECT_EQ(stats->Member("frames")->number, c.frames) << c.what;
        EXPECT_NE(stats->Member("stateHash"), nullptr) << c.what;
        EXPECT_EQ(StatsLine(replayed), StatsLine(recorded)) << c.what;
    }
}

// A replay without --data-dir plays in a temporary folder of its own, with the settings its
// recording began with: the player's folder is never touched, and the run is still the same.
TEST_F(ProgramTest, AReplayWithoutDataDirLeavesThePlayersFolderUntouched) {
    {
        auto store = store::SettingsStore::Open(PlayersData());
        store->SetInt("Level", 6);
        store->SetInt("BestScore", 41);
    }
    const fs::path file = dir_ / "run.replay";
    // The player's own run, in the player's own folder.
    const Outcome recorded = Execute(
        "--headless --stats --autoplay --seconds 8 --seed 3 --record '" + file.string() + "'");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const auto before = Contents(PlayersData());
    ASSERT_TRUE(before.count("octaroll.db"));

    const Outcome replayed = Execute("--headless --stats --replay '" + file.string() + "'");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(StatsLine(replayed), StatsLine(recorded));
    EXPECT_NE(StatsLine(recorded).find("\"bestScore\":41"), std::string::npos)
        << StatsLine(recorded);
    EXPECT_TRUE(Contents(PlayersData()) == before) << "the replay wrote into the player's folder";
    // Its own folder is gone.
    EXPECT_EQ(TemporaryFoldersIn(dir_), std::vector<fs::path>{});
}

// After any run with a temporary data folder, however it ended, nothing of it is left. Signals
// are sent once the folder exists, to the program itself.
TEST_F(ProgramTest, NoTemporaryFolderIsLeftAfterAnyRun) {
    const fs::path replay = dir_ / "run.replay";
    ASSERT_EQ(Execute("--headless --frames 30 --seed 2 --fresh --record '" + replay.string() + "'")
                  .exitCode,
              0);
    ASSERT_EQ(TemporaryFoldersIn(dir_), std::vector<fs::path>{});
    // Without the composed music (nothing to render), with the shaders a window needs.
    const fs::path assets = AssetsWithoutMusic(dir_);
    fs::copy(fs::path(OCTAROLL_SOURCE_DIR) / "assets" / "shaders", assets / "shaders");
    const std::string quick = " --assets '" + assets.string() + "'";
    struct Case {
        const char* what;
        std::string args;
        int exitCode;  // -1: ended by the signal
        int signal;    // sent once the folder exists; 0: none
    };
    const Case cases[] = {
        {"a fresh run", "--headless --frames 30 --fresh", 0, 0},
        {"a replay", "--headless --replay '" + replay.string() + "'", 0, 0},
        {"an error after the folder was made",
         "--headless --frames 5 --fresh --audio-out /nonexistent/dir/run.wav" + quick, 2, 0},
        {"a replay that cannot be written",
         "--headless --frames 5 --fresh --record /nonexistent/dir/run.replay", 1, 0},
        {"SIGTERM", "--headless --fresh --seconds 100000", -1, SIGTERM},
        {"SIGINT", "--headless --fresh --seconds 100000", -1, SIGINT},
        {"SIGHUP", "--headless --fresh --seconds 100000", -1, SIGHUP},
        {"SIGTERM in a window", "--fresh --seconds 100000" + quick, -1, SIGTERM},
    };
    for (const Case& c : cases) {
        Outcome run;
        if (!c.signal) {
            run = Execute(c.args);
        } else {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                const std::string command =
                    "exec env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + Command(c.args);
                execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            // Until the folder is there (a generous bound: a debug build starts slowly).
            for (int i = 0; i < 6000 && TemporaryFoldersIn(dir_).empty(); ++i)
                usleep(10000);
            EXPECT_FALSE(TemporaryFoldersIn(dir_).empty()) << c.what << ": the folder never came";
            kill(pid, c.signal);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            run = Collect(status);
            EXPECT_EQ(run.signal, c.signal) << c.what << ": " << run.err;
        }
        if (c.exitCode >= 0) {
            EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err;
        }
        EXPECT_EQ(TemporaryFoldersIn(dir_), std::vector<fs::path>{}) << c.what << ": " << run.err;
    }
}

// The rendered music is a cache, shared by every data folder: $XDG_CACHE_HOME/octaroll, or
// --cache-dir. A second fresh run renders nothing that the first rendered.
TEST_F(ProgramTest, ASecondFreshRunFindsTheMusicInTheCache) {
    std::string why;
    if (music::SynthRenderer::FindSoundFont().empty() ||
        !music::SynthRenderer::LibraryAvailable(why))
        GTEST_SKIP() << "no soundfont or FluidSynth: install timgm6mb-soundfont";
    const fs::path assets = AssetsWithoutMusic(dir_);
    std::ofstream(assets / "music" / "menu.txt")
        << "track Menu Song\ntempo 240\ninstrument 1 1\nchords c C\nform c*1\npart 1 chord C4 2 "
           "x.\n";
    // --audio-out: someone listens, so the music is rendered (and waited for) before the run.
    const std::string run = "--headless --frames 2 --fresh --assets '" + assets.string() +
                            "' --audio-out '" + (dir_ / "run.wav").string() + "'";
    const auto cached = [](const fs::path& folder) {
        std::vector<std::string> names;
        if (fs::is_directory(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
        return names;
    };

    const Outcome first = Execute(run);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.err.find("music: 'Menu Song' rendered in"), std::string::npos) << first.err;
    const std::vector<std::string> kept = cached(PlayersCache());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].starts_with("menu-song-") && kept[0].ends_with(".opus")) << kept[0];

    const Outcome second = Execute(run);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err.find("rendered in"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("music: 'Menu Song' from " + (PlayersCache() / kept[0]).string()),
              std::string::npos)
        << second.err;

    // --cache-dir is a cache of its own.
    const Outcome other = Execute(run + " --cache-dir '" + (dir_ / "other").string() + "'");
    ASSERT_EQ(other.exitCode, 0) << other.err;
    EXPECT_NE(other.err.find("music: 'Menu Song' rendered in"), std::string::npos) << other.err;
    EXPECT_EQ(cached(dir_ / "other"), kept);
    EXPECT_EQ(cached(PlayersCache()), kept);
    EXPECT_EQ(TemporaryFoldersIn(dir_), std::vector<fs::path>{});
}
