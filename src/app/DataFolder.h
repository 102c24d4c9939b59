// DataFolder: where the settings, the log and the game's records live, and where the rendered
// music is kept.
//
// The data folder, first match wins:
//   --fresh, or --replay without --data-dir
//                  a new empty folder made with mkdtemp under the system's temporary folder
//                  (octaroll-XXXXXX): a replay never touches the player's progress. The program
//                  removes it when it ends (TemporaryFolder), whatever way it ends
//   --data-dir     as given
//   $XDG_DATA_HOME/octaroll   when the variable is set to an absolute path (the XDG rules say a
//                  relative one is to be ignored)
//   $HOME/.local/share/octaroll
// The cache folder holds only what can be made again (the rendered music). It is shared by every
// data folder, so a fresh run finds what earlier runs rendered:
//   --cache-dir    as given
//   $XDG_CACHE_HOME/octaroll  when absolute, as above
//   $HOME/.cache/octaroll
// Both only resolve the path (DataFolder makes the temporary one); the host creates the others.
// Each fails, with a message, when no option or variable helps (or mkdtemp fails).
#pragma once

#include <filesystem>

#include "app/Options.h"
#include "app/Result.h"

namespace app {

// True when the data folder is a temporary one, made for this run and removed after it.
bool UsesTemporaryDataFolder(const Options& options);

Result<std::filesystem::path> DataFolder(const Options& options);
Result<std::filesystem::path> CacheFolder(const Options& options);

// Removes a folder and everything in it when it goes out of scope (an empty path: nothing).
// Whatever still writes into the folder (the store, the log) must be closed first.
class TemporaryFolder {
  public:
    TemporaryFolder() = default;
    explicit TemporaryFolder(std::filesystem::path path) : path_(std::move(path)) {}
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace app
