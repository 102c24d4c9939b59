// AssetsFolder: the installed folder beside the program, else the source tree's.
#include "app/AssetsFolder.h"

#include <system_error>
#include <vector>

namespace app {

namespace fs = std::filesystem;

Result<fs::path> FindAssets(const std::optional<fs::path>& given, const fs::path& program,
                            const fs::path& sourceTree) {
    if (given) return *given;
    std::vector<fs::path> tried;
    // The ".." steps out of the program's own folder, and lexically_normal folds it by text alone,
    // without asking the disk: /usr/bin/octaroll gives /usr/share/octaroll.
    if (!program.empty())
        tried.push_back((program.parent_path() / ".." / "share" / "octaroll").lexically_normal());
    if (!sourceTree.empty()) tried.push_back(sourceTree);
    std::string names;
    for (const fs::path& folder : tried) {
        // With an error code, a folder that cannot be examined counts as no match and the search
        // goes on; the overload without one would throw.
        std::error_code ec;
        if (fs::is_regular_file(folder / "levels.toml", ec)) return folder;
        names += (names.empty() ? "" : " or ") + folder.string();
    }
    if (names.empty()) names = "no folder (the program's path is unknown)";
    return Result<fs::path>::Fail("cannot find the game's files (levels.toml) in " + names +
                                  "; reinstall the game or name the folder with --assets DIR");
}

Result<fs::path> FindAssets(const Options& options) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // A failed read_symlink passes an empty path, which leaves the installed folder out of the
    // search.
    return FindAssets(options.assets, ec ? fs::path() : self, OCTAROLL_SOURCE_ASSETS);
}

}  // namespace app
