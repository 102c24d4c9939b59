// TextFileTest: the files the game is given (a script, a replay, the levels, the config, a note
// file) are read only when they are regular files of a sane size; anything else is one message
// naming the file, at once.
#include "platform/file/TextFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/Replay.h"
#include "app/Script.h"
#include "content/ConfigFile.h"
#include "content/LevelFile.h"
#include "content/music/ScoreFile.h"

namespace {

namespace fs = std::filesystem;

class TextFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/octaroll-textfile-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(TextFileTest, AFileWithinTheBoundIsReadWhole) {
    const std::string text = std::string("at 0 quit\n") + std::string(90, '#');
    std::ofstream(dir_ / "script.txt", std::ios::binary) << text;
    const auto read = platform::ReadTextFile(dir_ / "script.txt", "script", text.size());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, text);
    const auto empty = platform::ReadTextFile("/dev/null", "script", 10);
    EXPECT_FALSE(empty) << "a device, even an empty one, is not a file";
}

// Every loader of a file named on the command line, and every kind of thing that is not a
// script or a replay: each is refused at once (a FIFO with no writer would hang an open that
// waits, /dev/zero would take all the memory) with the file's name and why.
TEST_F(TextFileTest, EveryReaderRefusesWhatIsNotARegularFileOfASaneSize) {
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    fs::create_directories(dir_ / "folder");
    {
        // Sparse: larger than any bound, without writing it.
        std::ofstream(dir_ / "huge");
        fs::resize_file(dir_ / "huge", app::Replay::kMaxBytes + 1);
    }
    struct Thing {
        fs::path path;
        std::string why;
    };
    const Thing things[] = {
        {dir_ / "pipe", "it is a pipe, not a file"},
        {"/dev/zero", "it is a device, not a file"},
        {dir_ / "folder", "it is a folder"},
        {dir_ / "huge", "larger than"},
        {dir_ / "missing", "No such file or directory"},
    };
    struct Reader {
        const char* what;
        std::function<std::string(const fs::path&)> error;
    };
    const Reader readers[] = {
        {"script", [](const fs::path& p) { return app::Script::Load(p).error(); }},
        {"replay", [](const fs::path& p) { return app::Replay::Load(p).error(); }},
        {"level file", [](const fs::path& p) { return content::LoadLevels(p).error(); }},
        {"config file", [](const fs::path& p) { return content::LoadConfig(p).error(); }},
        {"note file",
         [](const fs::path& p) {
             std::string text;
             return music::LoadScore(p, text).error();
         }},
    };
    for (const Reader& reader : readers)
        for (const Thing& thing : things) {
            const std::string error = reader.error(thing.path);
            const std::string start =
                thing.path.string() + ": cannot read the " + reader.what + " (";
            EXPECT_TRUE(error.starts_with(start)) << error;
            EXPECT_NE(error.find(thing.why), std::string::npos) << error;
        }
}

TEST_F(TextFileTest, AFileLargerThanTheBoundIsRefusedNamingTheBound) {
    std::ofstream(dir_ / "big.txt", std::ios::binary) << std::string((3u << 20) + 1, 'x');
    const auto read = platform::ReadTextFile(dir_ / "big.txt", "replay", 3u << 20);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(),
              (dir_ / "big.txt").string() + ": cannot read the replay (larger than 3 MB)");
    EXPECT_TRUE(platform::ReadTextFile(dir_ / "big.txt", "replay", (3u << 20) + 1));
}

}  // namespace
