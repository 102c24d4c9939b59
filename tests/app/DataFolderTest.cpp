// DataFolderTest: which folder each combination of options and environment gives.
#include "app/DataFolder.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back afterwards.
class DataFolderTest : public ::testing::Test {
  protected:
    void SetEnv(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(DataFolderTest, XdgDataHomeWhenSet) {
    SetEnv("XDG_DATA_HOME", "/xdg/data");
    SetEnv("HOME", "/home/player");
    EXPECT_EQ(app::DataFolder({}).value(), fs::path("/xdg/data/octaroll"));
}

TEST_F(DataFolderTest, HomeWhenXdgIsUnsetEmptyOrRelative) {
    SetEnv("HOME", "/home/player");
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        SetEnv("XDG_DATA_HOME", xdg);
        const auto folder = app::DataFolder({});
        ASSERT_TRUE(folder) << folder.error();
        EXPECT_EQ(*folder, fs::path("/home/player/.local/share/octaroll"))
            << (xdg ? xdg : "(unset)");
    }
}

TEST_F(DataFolderTest, DataDirWinsOverTheEnvironment) {
    SetEnv("XDG_DATA_HOME", "/xdg/data");
    app::Options options;
    options.dataDir = "some/dir";
    EXPECT_EQ(app::DataFolder(options).value(), fs::path("some/dir"));
}

TEST_F(DataFolderTest, NoEnvironmentAndNoDataDirIsAnError) {
    SetEnv("XDG_DATA_HOME", nullptr);
    SetEnv("HOME", nullptr);
    const auto folder = app::DataFolder({});
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error().find("--data-dir"), std::string::npos) << folder.error();
}

TEST_F(DataFolderTest, FreshMakesANewEmptyFolderEachTimeOverridingDataDir) {
    char pattern[] = "/tmp/octaroll-datafolder-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path tmp = pattern;
    SetEnv("TMPDIR", tmp.c_str());

    app::Options options;
    options.fresh = true;
    options.dataDir = "/should/not/be/used";
    const auto first = app::DataFolder(options);
    const auto second = app::DataFolder(options);
    ASSERT_TRUE(first && second) << first.error() << second.error();
    EXPECT_NE(*first, *second);
    for (const fs::path& folder : {*first, *second}) {
        EXPECT_EQ(folder.parent_path(), tmp);
        EXPECT_TRUE(folder.filename().string().starts_with("octaroll-"));
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_TRUE(fs::is_empty(folder));
    }
    fs::remove_all(tmp);
}

TEST_F(DataFolderTest, FreshFallsBackToTmpWhenTmpdirIsMissing) {
    SetEnv("TMPDIR", "/nonexistent-octaroll-tmp");
    app::Options options;
    options.fresh = true;
    const auto folder = app::DataFolder(options);
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(folder->parent_path(), fs::path("/tmp"));
    EXPECT_TRUE(fs::is_directory(*folder));
    fs::remove(*folder);
}

}  // namespace
