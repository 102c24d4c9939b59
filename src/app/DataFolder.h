// DataFolder: where the settings, the log and the game's records live.
//
// Resolution, first match wins:
//   --fresh        a new empty folder made with mkdtemp under the system's temporary folder
//                  (octaroll-XXXXXX); it is left behind for inspection
//   --data-dir     as given
//   $XDG_DATA_HOME/octaroll   when the variable is set to an absolute path (the XDG rules say a
//                  relative one is to be ignored)
//   $HOME/.local/share/octaroll
// DataFolder only resolves the path (and, for --fresh, makes the folder); the host creates the
// others. Fails, with a message, when --fresh cannot make its folder or neither variable helps.
#pragma once

#include <filesystem>

#include "app/Options.h"
#include "app/Result.h"

namespace app {

Result<std::filesystem::path> DataFolder(const Options& options);

}  // namespace app
