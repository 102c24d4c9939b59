// LogTest: lines reach the capture, stderr and octaroll.log with their level and a UTC stamp.
#include "platform/log/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using logging::Level;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::Pair;

// Drives the process-wide logger through its capture, stderr and file outputs, and compares what
// each one received. The fixture gives each test a fresh temporary folder, a capture that stores
// every message under a mutex, and a time zone far from UTC. A test opens the file itself when it
// needs one, logs, then reads octaroll.log back from disk. Because the logger outlives the
// fixture, TearDown has to undo each global setting before the next test starts.
class LogTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "octaroll-log-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and dir is taken
        // from pattern only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        logging::SetCapture([this](Level level, std::string_view message) {
            std::lock_guard lock(capturedMutex);
            captured.emplace_back(level, std::string(message));
        });
        // A zone far from UTC, so a stamp taken in local time cannot pass for UTC.
        const char* tz = std::getenv("TZ");
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (tz) oldTz = tz;
        hadTz = tz != nullptr;
        // POSIX offsets have the opposite sign to the usual notation, so JST-9 means nine hours
        // ahead of UTC.
        setenv("TZ", "JST-9", 1);
        tzset();
    }
    void TearDown() override {
        // The capture holds this fixture's address, so it has to go before the fixture is
        // destroyed.
        logging::SetCapture(nullptr);
        logging::CloseFile();
        logging::SetConsoleLevel(Level::Info);
        // An unset TZ is not the same as an empty one, so hadTz decides between restoring and
        // removing it.
        if (hadTz)
            setenv("TZ", oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        fs::remove_all(dir);
    }

    // Tests call this while the log is still open, so a line must have reached the file by the
    // time the logging call returns. A file that cannot be opened gives an empty list.
    std::vector<std::string> FileLines() const {
        std::ifstream in(dir / "octaroll.log", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path dir;
    std::mutex capturedMutex;
    std::vector<std::pair<Level, std::string>> captured;
    std::string oldTz;
    bool hadTz = false;
};

TEST_F(LogTest, LinesReachTheCaptureWithTheirLevelInOrder) {
    logging::Info("one");
    logging::Warning("two");
    logging::Error("three");
    logging::Write(Level::Warning, "four");
    EXPECT_THAT(captured, ElementsAre(Pair(Level::Info, "one"), Pair(Level::Warning, "two"),
                                      Pair(Level::Error, "three"), Pair(Level::Warning, "four")));

    logging::SetCapture(nullptr);
    logging::Info("not captured");
    EXPECT_EQ(captured.size(), 4u);
}

TEST_F(LogTest, OpenFileWritesLinesStampedInUtc) {
    ASSERT_TRUE(logging::OpenFile(dir));
    // The log's own clock: time() reads a coarser one that can lag it by a few milliseconds.
    const std::time_t before =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    logging::Info("first line");
    logging::Warning("second");
    logging::Error("third");
    const std::time_t after =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());

    const std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), 3u);
    // Groups 1 to 6 are the date and time, 7 the level and 8 the message. Milliseconds are matched
    // but not captured, since the comparison below works in whole seconds.
    const std::regex format(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.\d{3}Z (info|warning|error) (.*)$)");
    const std::pair<const char*, const char*> expected[] = {
        {"info", "first line"}, {"warning", "second"}, {"error", "third"}};
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, format)) << lines[i];
        EXPECT_EQ(m[7], expected[i].first);
        EXPECT_EQ(m[8], expected[i].second);
        std::tm tm{};
        tm.tm_year = std::stoi(m[1]) - 1900;
        tm.tm_mon = std::stoi(m[2]) - 1;
        tm.tm_mday = std::stoi(m[3]);
        tm.tm_hour = std::stoi(m[4]);
        tm.tm_min = std::stoi(m[5]);
        tm.tm_sec = std::stoi(m[6]);
        // timegm reads the fields as UTC whatever TZ says. A stamp written in local time would
        // come out 9 * 3600 = 32400 seconds late and fail the upper bound.
        const std::time_t stamp = timegm(&tm);
        EXPECT_GE(stamp, before) << lines[i];
        EXPECT_LE(stamp, after) << lines[i];
    }
}

TEST_F(LogTest, OpenFileAppendsAndCloseFileStopsTheFile) {
    ASSERT_TRUE(logging::OpenFile(dir));
    logging::Info("before close");
    logging::CloseFile();
    logging::Info("while closed");
    ASSERT_TRUE(logging::OpenFile(dir));
    logging::Info("after reopen");

    const std::vector<std::string> lines = FileLines();
    // Two of the three messages: the one logged while closed is absent, and the first survives the
    // reopening, which truncation would have erased.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], HasSubstr(" info before close"));
    EXPECT_THAT(lines[1], HasSubstr(" info after reopen"));
    // The capture hears everything, file or not.
    EXPECT_EQ(captured.size(), 3u);
}

TEST_F(LogTest, AnUnopenableFolderReturnsFalseAndTheOldFileGetsNoMore) {
    std::ofstream(dir / "plain") << "a regular file";
    // Three ways to fail: no such folder, a regular file in its place, and a path that runs
    // through a regular file.
    const fs::path unopenable[] = {dir / "missing", dir / "plain", dir / "plain" / "below"};
    for (const fs::path& folder : unopenable) {
        // Reopened every round, so each failed open has a working file to let go of.
        ASSERT_TRUE(logging::OpenFile(dir));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(logging::OpenFile(folder)) << folder;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_THAT(err, HasSubstr((folder / "octaroll.log").string()));
        logging::Info("after failed open");
    }
    for (const std::string& line : FileLines())
        EXPECT_THAT(line, Not(HasSubstr("after failed")));
    // One message per folder. The failure notice goes to stderr and is not counted among the
    // captured messages.
    EXPECT_EQ(captured.size(), 3u);
}

TEST_F(LogTest, TheConsoleLevelFiltersStderrOnly) {
    ASSERT_TRUE(logging::OpenFile(dir));
    logging::SetConsoleLevel(Level::Warning);
    testing::internal::CaptureStderr();
    logging::Info("quiet detail");
    logging::Warning("loud problem");
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_THAT(err, Not(HasSubstr("quiet detail")));
    EXPECT_THAT(err, HasSubstr("octaroll: warning: loud problem\n"));
    const std::vector<std::string> lines = FileLines();
    // Both messages are in the file, although stderr got only the warning.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], HasSubstr("info quiet detail"));
    EXPECT_THAT(lines[1], HasSubstr("warning loud problem"));
}

TEST_F(LogTest, MessagesAreWrittenByteForByte) {
    ASSERT_TRUE(logging::OpenFile(dir));
    // The explicit length of 14 keeps the text after the NUL; built from the literal alone, the
    // string would end after "key a".
    const std::string withNul("key a\0b is odd", 14);
    logging::Info(withNul);
    // An empty view still has to produce a line with its stamp and level.
    logging::Info(std::string_view());

    std::ifstream in(dir / "octaroll.log", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, HasSubstr(" info " + withNul + "\n"));
    EXPECT_THAT(text, testing::EndsWith(" info \n"));
}

TEST_F(LogTest, LinesFromManyThreadsStayWhole) {
    ASSERT_TRUE(logging::OpenFile(dir));
    constexpr int threads = 4;
    constexpr int perThread = 250;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            // Each worker has its own t by value, because the loop variable changes while the
            // threads run.
            for (int i = 0; i < perThread; ++i)
                logging::Info("worker " + std::to_string(t) + " line " + std::to_string(i) +
                              " with some padding to make the line longer");
        });
    for (std::thread& w : workers)
        w.join();

    const std::vector<std::string> lines = FileLines();
    // 4 * 250 = 1000 lines, so a lost line or a stray line break changes the count, and text mixed
    // within a line fails the pattern below. That pattern allows one digit for the worker, which
    // limits threads to ten.
    ASSERT_EQ(lines.size(), static_cast<size_t>(threads * perThread));
    const std::regex whole(
        R"(^\S+Z info worker \d line \d+ with some padding to make the line longer$)");
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, whole)) << line;
    // Read without the mutex, which is fine once every worker has been joined.
    EXPECT_EQ(captured.size(), static_cast<size_t>(threads * perThread));
}

}  // namespace
