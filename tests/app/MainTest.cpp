// MainTest: the program's own start, as a user meets it: every file it reads at start-up that is
// not a regular file of a sane size stops it at once with one line naming the file; nothing
// hangs on a pipe or takes all the memory from a device.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class MainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "octaroll-main-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A copy of the shipped assets whose `file` is replaced by `make`.
    fs::path Assets(const fs::path& file, void (*make)(const fs::path&)) {
        const fs::path assets = dir_ / "assets";
        fs::remove_all(assets);
        fs::copy(fs::path(OCTAROLL_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
        fs::remove(assets / file);
        make(assets / file);
        return assets;
    }

    // Runs the program; `timeout` ends it should it hang, which fails the test.
    int Run(const std::string& args, std::string& err) {
        const fs::path errFile = dir_ / "stderr";
        const std::string command = "TMPDIR='" + dir_.string() +
                                    "' timeout 60 '" OCTAROLL_BINARY "' " + args +
                                    " >/dev/null 2>'" + errFile.string() + "'";
        const int status = std::system(command.c_str());
        err = Slurp(errFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

TEST_F(MainTest, AStartUpFileThatIsNotARegularFileStopsTheProgramAtOnceNamingIt) {
    const struct {
        const char* file;
        const char* what;
    } files[] = {
        {"levels.toml", "level file"},
        {"config.toml", "config file"},
        {"music/menu.txt", "note file"},
    };
    const struct {
        const char* name;
        void (*make)(const fs::path&);
        const char* why;
    } kinds[] = {
        {"a pipe", [](const fs::path& p) { mkfifo(p.c_str(), 0644); }, "it is a pipe"},
        {"the zero device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "it is a device"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "it is a folder"},
        {"a huge file",
         [](const fs::path& p) {
             std::ofstream(p).close();
             fs::resize_file(p, std::uintmax_t{1} << 32);  // sparse: no disk is used
         },
         "larger than"},
    };
    for (const auto& file : files) {
        ASSERT_TRUE(fs::exists(fs::path(OCTAROLL_SOURCE_DIR) / "assets" / file.file)) << file.file;
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(file.file) + " as " + kind.name);
            const fs::path assets = Assets(file.file, kind.make);
            std::string err;
            const int code =
                Run("--headless --frames 1 --fresh --assets '" + assets.string() + "'", err);
            EXPECT_EQ(code, 2) << err;
            EXPECT_EQ(err, "octaroll: " + (assets / file.file).string() + ": cannot read the " +
                               file.what + " (" + err.substr(err.find('(') + 1))
                << err;
            EXPECT_NE(err.find(kind.why), std::string::npos) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
    }
}

}  // namespace
