// InstallTest: the game as cmake --install lays it out, in a temporary prefix (DESTDIR), used
// the way a desktop and a player use it: run from another folder, drawn offscreen, its menu
// entry, metadata, icons and manual checked with the desktop's own validators.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/JsonReader.h"
#include "app/ProgramOutput.h"
#include "platform/paint/Icon.h"

namespace {

namespace fs = std::filesystem;

using testprogram::Image;
using testprogram::LastLine;
using testprogram::LoadPng;
using testprogram::Outcome;
using testprogram::Slurp;

std::string Quote(const fs::path& path) {
    return "'" + path.string() + "'";
}

// A key of a desktop entry's main group.
std::string EntryKey(const std::string& entry, const std::string& key) {
    std::smatch m;
    if (std::regex_search(entry, m, std::regex("(^|\n)" + key + "=([^\n]*)"))) return m[2];
    return {};
}

class InstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "octaroll-install-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        root = dir / "root";
        prefix = root / "usr";
        elsewhere = dir / "elsewhere";
        fs::create_directories(elsewhere);
        const Outcome install = Run("DESTDIR=" + Quote(root) + " " + Quote(OCTAROLL_CMAKE) +
                                    " --install " + Quote(OCTAROLL_BUILD_DIR) + " --prefix /usr");
        ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A shell command run in `elsewhere`, its temporary files (--fresh folders) under dir.
    Outcome Run(const std::string& command) {
        const fs::path out = dir / "stdout", err = dir / "stderr";
        const std::string line = "cd " + Quote(elsewhere) + " && TMPDIR=" + Quote(dir) + " " +
                                 command + " >" + Quote(out) + " 2>" + Quote(err);
        const int status = std::system(line.c_str());
        Outcome run;
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        run.out = Slurp(out);
        run.err = Slurp(err);
        return run;
    }

    fs::path dir, root, prefix, elsewhere;
};

TEST_F(InstallTest, TheInstalledGamePlaysFromAnotherFolderOnItsOwnFiles) {
    const fs::path program = prefix / "bin" / "octaroll";
    const Outcome run = Run(Quote(program) + " --headless --seconds 5 --stats --fresh");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("game files from " + (prefix / "share" / "octaroll").string()),
              std::string::npos)
        << run.err;
    const auto stats = testjson::Reader::Read(LastLine(run.out));
    ASSERT_TRUE(stats) << run.out;
    EXPECT_EQ(stats->Member("frames")->number, 300);
    EXPECT_EQ(stats->Member("screen")->text, "Main Menu UI");
    EXPECT_GT(stats->Member("segmentsPassed")->number, 0);

    // Drawn offscreen with the installed shaders, it shows what the built program shows.
    const std::string shot = " --fresh --seed 3 --window 540x960 --at 1.5 --screenshot ";
    const Outcome installed =
        Run("SDL_VIDEODRIVER=offscreen " + Quote(program) + shot + Quote(dir / "installed.png"));
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    EXPECT_NE(installed.err.find("game files from " + (prefix / "share" / "octaroll").string()),
              std::string::npos)
        << installed.err;
    const Outcome built = Run("SDL_VIDEODRIVER=offscreen " + Quote(OCTAROLL_BINARY) + shot +
                              Quote(dir / "built.png"));
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const Image a = LoadPng(dir / "installed.png"), b = LoadPng(dir / "built.png");
    ASSERT_EQ(a.width, 540);
    ASSERT_EQ(a.height, 960);
    EXPECT_TRUE(a.rgba == b.rgba) << "the installed game draws another frame";
    // And that frame is the menu over the tunnel, not an empty clear colour: the light title
    // and buttons over a dark tunnel.
    int light = 0, dark = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        const int sum = a.rgba[i] + a.rgba[i + 1] + a.rgba[i + 2];
        light += sum > 600;
        dark += sum < 200;
    }
    const int pixels = a.width * a.height;
    EXPECT_GT(light, pixels / 200);
    EXPECT_GT(dark, pixels / 4);
}

TEST_F(InstallTest, TheDesktopFindsTheEntryTheMetadataTheIconsAndTheManual) {
    const fs::path share = prefix / "share";
    const fs::path desktop = share / "applications" / (OCTAROLL_APP_ID ".desktop");
    const fs::path metainfo = share / "metainfo" / (OCTAROLL_APP_ID ".metainfo.xml");

    // The desktop's validators have nothing to say.
    const Outcome entryCheck = Run("desktop-file-validate " + Quote(desktop));
    EXPECT_EQ(entryCheck.exitCode, 0)
        << entryCheck.out << entryCheck.err << " (desktop-file-validate is in desktop-file-utils)";
    EXPECT_EQ(entryCheck.out + entryCheck.err, "");
    const Outcome metaCheck = Run("appstreamcli validate --no-net --pedantic " + Quote(metainfo));
    EXPECT_EQ(metaCheck.exitCode, 0) << metaCheck.out << metaCheck.err;

    // The menu's command is the installed program, by its full path; its icon is there at
    // every size, the same drawing as the window's.
    const std::string entry = Slurp(desktop);
    const std::string exec = EntryKey(entry, "Exec");
    const fs::path command = exec.substr(0, exec.find(' '));
    ASSERT_TRUE(command.is_absolute()) << entry;
    const fs::path program = root / command.relative_path();
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(program, prefix / "bin" / "octaroll", ec)) << command;
    const std::string icon = EntryKey(entry, "Icon");
    ASSERT_FALSE(icon.empty()) << entry;
    for (const int size : {48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const Image png = LoadPng(share / "icons" / "hicolor" / name / "apps" / (icon + ".png"));
        ASSERT_EQ(png.width, size);
        ASSERT_EQ(png.height, size);
        EXPECT_TRUE(png.rgba == paint::DrawIcon(size));
    }
    EXPECT_EQ(Slurp(share / "icons" / "hicolor" / "scalable" / "apps" / (icon + ".svg")),
              paint::IconSvg());

    // The metadata names the entry, the program's own version, and the README's pictures at
    // their real sizes.
    const std::string meta = Slurp(metainfo);
    EXPECT_NE(meta.find("<launchable type=\"desktop-id\">" + desktop.filename().string() +
                        "</launchable>"),
              std::string::npos);
    const Outcome version = Run(Quote(program) + " --version");
    std::smatch release;
    ASSERT_TRUE(std::regex_search(meta, release, std::regex("<release version=\"([^\"]+)\"")));
    EXPECT_EQ("octaroll " + release[1].str() + "\n", version.out)
        << "the newest release in the metadata is not the program's version";
    const std::string readme = Slurp(fs::path(OCTAROLL_SOURCE_DIR) / "README.md");
    const std::regex image(
        "<image type=\"source\" width=\"(\\d+)\" height=\"(\\d+)\">[^<]*/(docs/screenshots/"
        "[^<]+)</image>");
    int shots = 0;
    for (auto it = std::sregex_iterator(meta.begin(), meta.end(), image);
         it != std::sregex_iterator(); ++it, ++shots) {
        const std::string path = (*it)[3];
        SCOPED_TRACE(path);
        EXPECT_NE(readme.find("(" + path + ")"), std::string::npos);
        const Image picture = LoadPng(fs::path(OCTAROLL_SOURCE_DIR) / path);
        EXPECT_EQ(std::to_string(picture.width), (*it)[1].str());
        EXPECT_EQ(std::to_string(picture.height), (*it)[2].str());
    }
    EXPECT_GE(shots, 1);

    // The manual renders without a warning and has every option of --help.
    const Outcome manual = Run("LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -l " +
                               Quote(share / "man" / "man6" / "octaroll.6.gz"));
    ASSERT_EQ(manual.exitCode, 0) << manual.err;
    EXPECT_EQ(manual.err, "");
    const Outcome help = Run(Quote(program) + " --help");
    int options = 0;
    const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option);
         it != std::sregex_iterator(); ++it, ++options)
        EXPECT_NE(manual.out.find(it->str()), std::string::npos) << it->str();
    EXPECT_GT(options, 20);
}

}  // namespace
