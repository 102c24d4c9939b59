// AssetsFolderTest: which folder of game files a program uses, laid out as an installed game
// and as a source tree in a temporary folder.
#include "app/AssetsFolder.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Checks which folder app::FindAssets picks, using a real directory tree built anew for each test.
// SetUp lays out an installed game, a source tree and a folder for the option, all without level
// files. Each test then puts levels.toml where it wants a folder to count as complete, and
// compares the folder found or the error text.
class AssetsFolderTest : public ::testing::Test {
  protected:
    // Only the program's folder is made, not the program: FindAssets gets its path and is never
    // told the installed folder, so it has to work that out from where the program lies.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "octaroll-assets-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so dir may be set from pattern only after
        // this call. A failure here skips the test body.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        program = dir / "usr" / "bin" / "octaroll";
        installed = dir / "usr" / "share" / "octaroll";
        source = dir / "src" / "assets";
        given = dir / "mine";
        for (const fs::path& folder : {program.parent_path(), installed, source, given})
            fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The stream is a temporary, closed at the end of the statement, so the file is on disk before
    // FindAssets looks.
    static void Levels(const fs::path& folder) { std::ofstream(folder / "levels.toml") << "\n"; }

    fs::path dir, program, installed, source, given;
};

TEST_F(AssetsFolderTest, FirstFolderWithTheLevelsWins) {
    struct Case {
        const char* what;
        bool installedLevels, sourceLevels, option;
        fs::path expected;
    };
    const Case cases[] = {
        {"installed and built: the installed files", true, true, false, installed},
        {"only the installed files", true, false, false, installed},
        {"a build folder's program: the source tree", false, true, false, source},
        {"--assets over both", true, true, true, given},
        {"--assets even where it holds no levels", false, false, true, given},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one tree, so each starts by removing what the previous one left.
        // Removing a file that is not there is no error.
        fs::remove(installed / "levels.toml");
        fs::remove(source / "levels.toml");
        if (c.installedLevels) Levels(installed);
        if (c.sourceLevels) Levels(source);
        // The option's folder never gets a levels.toml, yet it is expected in both cases that pass
        // it: an explicit choice is taken as given, not searched.
        const auto found =
            app::FindAssets(c.option ? std::optional(given) : std::nullopt, program, source);
        ASSERT_TRUE(found) << found.error();
        EXPECT_EQ(*found, c.expected);
    }
}

TEST_F(AssetsFolderTest, AnInstalledFolderWithoutTheLevelsIsPassedOver) {
    // A half-removed install (shaders left, levels gone) is no install.
    fs::create_directories(installed / "shaders");
    Levels(source);
    const auto found = app::FindAssets(std::nullopt, program, source);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(*found, source);
}

TEST_F(AssetsFolderTest, NothingFoundNamesEveryFolderTriedAndTheWayOut) {
    // SetUp creates both folders but no levels.toml, so the search fails although the folders
    // exist.
    const auto found = app::FindAssets(std::nullopt, program, source);
    ASSERT_FALSE(found);
    EXPECT_NE(found.error().find(installed.string()), std::string::npos) << found.error();
    EXPECT_NE(found.error().find(source.string()), std::string::npos) << found.error();
    EXPECT_NE(found.error().find("--assets DIR"), std::string::npos) << found.error();
    // A packaged program keeps no source tree: only the installed folder is named.
    const auto packaged = app::FindAssets(std::nullopt, program, {});
    ASSERT_FALSE(packaged);
    EXPECT_NE(packaged.error().find(installed.string()), std::string::npos) << packaged.error();
    // Holds the packaged message to the folders really tried: a source path appearing here would
    // have come from somewhere other than the arguments.
    EXPECT_EQ(packaged.error().find(source.string()), std::string::npos) << packaged.error();
}

}  // namespace
