// WindowHostTest: the built program in a window of the offscreen video driver, as a script or a
// screenshot job runs it, and on a machine with no display at all.
#include "app/WindowHost.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include "app/JsonReader.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string LastLine(const std::string& text) {
    std::istringstream in(text);
    std::string last;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) last = line;
    return last;
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

Image Load(const fs::path& file) {
    Image image;
    int channels = 0;
    stbi_uc* pixels = stbi_load(file.string().c_str(), &image.width, &image.height, &channels, 4);
    if (!pixels) return image;
    image.rgba.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height * 4);
    stbi_image_free(pixels);
    return image;
}

class WindowHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/octaroll-window-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // env: assignments or unsets for env(1) before the program, e.g. "-u DISPLAY".
    Outcome Execute(const std::string& args, const std::string& env = "SDL_VIDEODRIVER=offscreen") {
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        const std::string command = "cd '" + dir_.string() + "' && env " + env + " TMPDIR='" +
                                    dir_.string() + "' '" OCTAROLL_BINARY "' " + args + " >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        Outcome run;
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        run.out = Slurp(out);
        run.err = Slurp(err);
        return run;
    }

    fs::path dir_;
};

TEST_F(WindowHostTest, ScreenshotsAreTheWindowsSizeAndTheRunEndsAfterTheLast) {
    const Outcome run = Execute(
        "--fresh --seed 4 --window 300x400 --stats --screenshot late.png --at 1 "
        "--screenshot early.png --at 0.5");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Image late = Load(dir_ / "late.png"), early = Load(dir_ / "early.png");
    EXPECT_EQ(late.width, 300);
    EXPECT_EQ(late.height, 400);
    EXPECT_EQ(early.width, 300);
    EXPECT_EQ(early.height, 400);
    // Fixed 1/60 s frames, and no frame after the last shot: frame 60 is 1 s.
    const auto stats = testjson::Reader::Read(LastLine(run.out));
    ASSERT_TRUE(stats && stats->type == testjson::Value::Type::Object) << run.out;
    EXPECT_EQ(stats->Member("frames")->text, "60");
    // The frame was drawn: the tunnel is not one flat colour.
    ASSERT_FALSE(late.rgba.empty());
    bool varied = false;
    for (size_t i = 4; i < late.rgba.size() && !varied; i += 4)
        varied = late.rgba[i] != late.rgba[0] || late.rgba[i + 1] != late.rgba[1] ||
                 late.rgba[i + 2] != late.rgba[2];
    EXPECT_TRUE(varied);
    EXPECT_NE(run.err.find("screenshot early.png (300x400) at 0.500 s"), std::string::npos)
        << run.err;
}

TEST_F(WindowHostTest, TheSameSeedAndScriptTakeTheSameScreenshot) {
    std::ofstream(dir_ / "play.txt") << "at 0.5 click PlayButton\n";
    for (const char* name : {"a.png", "b.png"}) {
        const Outcome run = Execute(std::string("--fresh --seed 9 --window 200x300 --script "
                                                "play.txt --screenshot ") +
                                    name + " --at 2");
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const Image a = Load(dir_ / "a.png"), b = Load(dir_ / "b.png");
    ASSERT_EQ(a.width, 200);
    EXPECT_EQ(a.rgba, b.rgba);
}

TEST_F(WindowHostTest, AShotTheRunNeverReachesFailsTheRunAndIsNamed) {
    std::ofstream(dir_ / "quit.txt") << "at 0.25 quit\n";
    const Outcome run = Execute(
        "--fresh --seed 1 --script quit.txt --screenshot never.png --at 3 "
        "--screenshot now.png --at 0.1");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(fs::exists(dir_ / "now.png"));
    EXPECT_FALSE(fs::exists(dir_ / "never.png"));
    EXPECT_NE(run.err.find("screenshot never.png at 3.000 s was not taken: the run ended at "
                           "0.250 s"),
              std::string::npos)
        << run.err;
}

TEST_F(WindowHostTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
    const Outcome run = Execute("--fresh --seed 1 --screenshot missing/shot.png --at 0");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write the screenshot missing/shot.png"), std::string::npos)
        << run.err;
}

TEST_F(WindowHostTest, NoDisplaySaysHowToRunWithoutOne) {
    // Neither a display nor a driver asked for: SDL would fall back to an invisible window.
    const Outcome run =
        Execute("--fresh --seed 1", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(run.exitCode, 2);
    const std::string line = LastLine(run.err);
    EXPECT_TRUE(line.starts_with("octaroll: no display (SDL: ")) << run.err;
    EXPECT_TRUE(
        line.ends_with("); run with --headless, or take a screenshot with --screenshot "
                       "FILE --at T"))
        << run.err;
    EXPECT_TRUE(run.out.empty());
}

TEST_F(WindowHostTest, AWindowedRunStopsAtItsFrameLimit) {
    // The offscreen driver asked for by name is a window like any other: real frame times,
    // --frames honoured, the same stats line.
    const Outcome run = Execute("--fresh --seed 5 --frames 30 --stats");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto stats = testjson::Reader::Read(LastLine(run.out));
    ASSERT_TRUE(stats && stats->type == testjson::Value::Type::Object) << run.out;
    EXPECT_EQ(stats->Member("frames")->text, "30");
    EXPECT_EQ(stats->Member("seed")->text, "5");
}

}  // namespace
