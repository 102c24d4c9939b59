// DataFolderTest: which folder each combination of options and environment gives.
#include "app/DataFolder.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back afterwards.
class DataFolderTest : public ::testing::Test {
  protected:
    // Sets the variable, or unsets it when value is nullptr; an empty string is a set variable.
    // Tests must change the environment through this, since TearDown restores only the names
    // recorded here.
    void SetEnv(const char* name, const char* value) {
        // Only the first call for a name saves the old value. A test that sets XDG_DATA_HOME three
        // times in a loop would otherwise restore its own second value.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // Copied into a string, because the pointer from getenv may stop being valid once
            // setenv changes the variable.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Runs after a failed assertion as well, so one test's environment never reaches the next.
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

  private:
    // By variable name, the value before the test; nullopt means it was unset, which is kept apart
    // from set but empty.
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(DataFolderTest, XdgDataHomeWhenSet) {
    SetEnv("XDG_DATA_HOME", "/xdg/data");
    SetEnv("HOME", "/home/player");
    EXPECT_EQ(app::DataFolder({}).value(), fs::path("/xdg/data/octaroll"));
}

// An unusable XDG_DATA_HOME is ignored rather than reported: all three values lead to the default
// folder under HOME.
TEST_F(DataFolderTest, HomeWhenXdgIsUnsetEmptyOrRelative) {
    SetEnv("HOME", "/home/player");
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile in this loop.
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        SetEnv("XDG_DATA_HOME", xdg);
        const auto folder = app::DataFolder({});
        ASSERT_TRUE(folder) << folder.error();
        EXPECT_EQ(*folder, fs::path("/home/player/.local/share/octaroll"))
            << (xdg ? xdg : "(unset)");
    }
}

// The option is used as written: it may be relative, unlike the variable, and no octaroll folder
// is added to it.
TEST_F(DataFolderTest, DataDirWinsOverTheEnvironment) {
    SetEnv("XDG_DATA_HOME", "/xdg/data");
    app::Options options;
    options.dataDir = "some/dir";
    EXPECT_EQ(app::DataFolder(options).value(), fs::path("some/dir"));
}

// With neither variable there is nothing to build a path from, so the message has to name the
// option that helps.
TEST_F(DataFolderTest, NoEnvironmentAndNoDataDirIsAnError) {
    SetEnv("XDG_DATA_HOME", nullptr);
    SetEnv("HOME", nullptr);
    const auto folder = app::DataFolder({});
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error().find("--data-dir"), std::string::npos) << folder.error();
}

TEST_F(DataFolderTest, FreshMakesANewEmptyFolderEachTimeOverridingDataDir) {
    // An array rather than a pointer to a literal, because mkdtemp writes the final name into it.
    char pattern[] = "/tmp/octaroll-datafolder-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path tmp = pattern;
    // TMPDIR points into the test's own folder, so whatever DataFolder creates can be recognised
    // by its parent and removed in one go.
    SetEnv("TMPDIR", tmp.c_str());

    app::Options options;
    options.fresh = true;
    options.dataDir = "/should/not/be/used";
    const auto first = app::DataFolder(options);
    const auto second = app::DataFolder(options);
    ASSERT_TRUE(first && second) << first.error() << second.error();
    // The same options twice must give two folders; a reused one would carry data from run to run.
    EXPECT_NE(*first, *second);
    for (const fs::path& folder : {*first, *second}) {
        EXPECT_EQ(folder.parent_path(), tmp);
        EXPECT_TRUE(folder.filename().string().starts_with("octaroll-"));
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_TRUE(fs::is_empty(folder));
    }
    fs::remove_all(tmp);
}

// A TMPDIR naming no existing folder must not stop the run; the new folder is then made in /tmp
// itself.
TEST_F(DataFolderTest, FreshFallsBackToTmpWhenTmpdirIsMissing) {
    SetEnv("TMPDIR", "/nonexistent-octaroll-tmp");
    app::Options options;
    options.fresh = true;
    const auto folder = app::DataFolder(options);
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(folder->parent_path(), fs::path("/tmp"));
    EXPECT_TRUE(fs::is_directory(*folder));
    // This folder lies directly in /tmp, outside any folder of the test, so it is removed by
    // itself. remove takes a directory only when it is empty.
    fs::remove(*folder);
}

// Where the rendered music is kept: the same rules as the data folder, under the cache's names.
TEST_F(DataFolderTest, TheCacheFolderFollowsTheOptionThenXdgCacheHomeThenHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* option;
        const char* expected;  // nullptr: an error naming --cache-dir
    };
    // The option wins even with no environment at all. Otherwise a relative XDG_CACHE_HOME falls
    // through to HOME, and a relative HOME is no better than a missing one: "relative/cache" with
    // "relative/home" is an error.
    const Case cases[] = {
        {"/xdg/cache", "/home/player", nullptr, "/xdg/cache/octaroll"},
        {"relative/cache", "/home/player", nullptr, "/home/player/.cache/octaroll"},
        {"", "/home/player", nullptr, "/home/player/.cache/octaroll"},
        {nullptr, "/home/player", nullptr, "/home/player/.cache/octaroll"},
        {"/xdg/cache", "/home/player", "given/cache", "given/cache"},
        {nullptr, nullptr, "given/cache", "given/cache"},
        {"relative/cache", "relative/home", nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SetEnv("XDG_CACHE_HOME", c.xdg);
        SetEnv("HOME", c.home);
        // The data folder's variable plays no part.
        SetEnv("XDG_DATA_HOME", "/xdg/data");
        app::Options options;
        if (c.option) options.cacheDir = c.option;
        const auto folder = app::CacheFolder(options);
        const std::string label = std::string("XDG_CACHE_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                                  " HOME=" + (c.home ? c.home : "(unset)") +
                                  " --cache-dir=" + (c.option ? c.option : "(none)");
        if (!c.expected) {
            ASSERT_FALSE(folder) << label;
            EXPECT_NE(folder.error().find("--cache-dir"), std::string::npos) << folder.error();
            // An error result holds no folder, so the checks below must not read it.
            continue;
        }
        ASSERT_TRUE(folder) << label << ": " << folder.error();
        EXPECT_EQ(*folder, fs::path(c.expected)) << label;
    }
}

// A folder is temporary with --fresh, whatever else is given, or with --replay when no --data-dir
// is given. So replay with a data folder uses that folder, and adding --fresh to the two makes it
// temporary again.
TEST_F(DataFolderTest, AReplayWithoutDataDirPlaysInATemporaryFolder) {
    struct Case {
        bool fresh, replay, dataDir, temporary;
    };
    const Case cases[] = {
        {false, false, false, false}, {false, false, true, false}, {true, false, false, true},
        {true, false, true, true},    {false, true, false, true},  {false, true, true, false},
        {true, true, true, true},
    };
    char pattern[] = "/tmp/octaroll-datafolder-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path tmp = pattern;
    SetEnv("TMPDIR", tmp.c_str());
    SetEnv("XDG_DATA_HOME", "/xdg/data");
    for (const Case& c : cases) {
        app::Options options;
        options.fresh = c.fresh;
        // No such file exists; choosing the folder depends only on the option being set.
        if (c.replay) options.replay = "run.replay";
        if (c.dataDir) options.dataDir = "/given/data";
        const std::string label = std::string(c.fresh ? "--fresh " : "") +
                                  (c.replay ? "--replay " : "") + (c.dataDir ? "--data-dir" : "");
        // The yes-or-no answer and the folder actually chosen are checked against the same row, so
        // the two functions cannot come to disagree.
        EXPECT_EQ(app::UsesTemporaryDataFolder(options), c.temporary) << label;
        const auto folder = app::DataFolder(options);
        ASSERT_TRUE(folder) << label << ": " << folder.error();
        if (c.temporary)
            EXPECT_EQ(folder->parent_path(), tmp) << label;
        else
            EXPECT_EQ(*folder, fs::path(c.dataDir ? "/given/data" : "/xdg/data/octaroll")) << label;
    }
    // Takes the temporary folders made by the loop along, since TMPDIR put them all inside.
    fs::remove_all(tmp);
}

// The TemporaryFolder lives only for the inner block, so its destructor has run before the check.
// Nested folders and files make sure the removal is recursive.
TEST_F(DataFolderTest, ATemporaryFolderGoesWithEverythingInIt) {
    char pattern[] = "/tmp/octaroll-datafolder-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path tmp = pattern;
    fs::create_directories(tmp / "inner" / "deeper");
    std::ofstream(tmp / "inner" / "deeper" / "octaroll.db") << "data";
    std::ofstream(tmp / "octaroll.log") << "log";
    { const app::TemporaryFolder removed(tmp); }
    EXPECT_FALSE(fs::exists(tmp));
}

}  // namespace
