// DataFolder: the folders from the options and the XDG environment, or a fresh temporary one.
#include "app/DataFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace app {

namespace {

// An environment variable that holds an absolute path, else nothing.
std::optional<std::filesystem::path> AbsoluteFromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || !*value) return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

// The folder an option gives, else $VARIABLE/octaroll, else $HOME/<underHome>/octaroll.
struct XdgFolder {
    const char* what;  // "data", "cache"
    const char* variable;
    const char* underHome;
    const char* option;
};

Result<std::filesystem::path> Resolve(const std::optional<std::filesystem::path>& given,
                                      const XdgFolder& folder) {
    if (given) return *given;
    if (auto xdg = AbsoluteFromEnvironment(folder.variable)) return *xdg / "octaroll";
    if (auto home = AbsoluteFromEnvironment("HOME")) return *home / folder.underHome / "octaroll";
    return Result<std::filesystem::path>::Fail(
        std::string("no ") + folder.what + " folder: neither " + folder.variable +
        " nor HOME is set to an absolute path (use " + folder.option + ")");
}

Result<std::filesystem::path> MakeFreshFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "octaroll-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        return Result<std::filesystem::path>::Fail("cannot make a fresh data folder in " +
                                                   base.string() + ": " + std::strerror(errno));
    return std::filesystem::path(buffer.data());
}

}  // namespace

bool UsesTemporaryDataFolder(const Options& options) {
    return options.fresh || (options.replay && !options.dataDir);
}

Result<std::filesystem::path> DataFolder(const Options& options) {
    if (UsesTemporaryDataFolder(options)) return MakeFreshFolder();
    return Resolve(options.dataDir, {"data", "XDG_DATA_HOME", ".local/share", "--data-dir"});
}

Result<std::filesystem::path> CacheFolder(const Options& options) {
    return Resolve(options.cacheDir, {"cache", "XDG_CACHE_HOME", ".cache", "--cache-dir"});
}

TemporaryFolder::~TemporaryFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    // The log lives in the folder and is closed by now: stderr is all that is left.
    if (ec)
        std::fprintf(stderr, "octaroll: cannot remove the temporary folder %s: %s\n", path_.c_str(),
                     ec.message().c_str());
}

}  // namespace app
