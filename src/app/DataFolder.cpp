// DataFolder: the folder from the options and the XDG environment, or a fresh temporary one.
#include "app/DataFolder.h"

#include <cerrno>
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

Result<std::filesystem::path> DataFolder(const Options& options) {
    if (options.fresh) return MakeFreshFolder();
    if (options.dataDir) return *options.dataDir;
    if (auto xdg = AbsoluteFromEnvironment("XDG_DATA_HOME")) return *xdg / "octaroll";
    if (auto home = AbsoluteFromEnvironment("HOME")) return *home / ".local/share/octaroll";
    return Result<std::filesystem::path>::Fail(
        "no data folder: neither XDG_DATA_HOME nor HOME is set to an absolute path (use "
        "--data-dir)");
}

}  // namespace app
