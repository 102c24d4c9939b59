// AssetsFolder: where the game's files (levels.toml, config.toml, shaders/, music/) are found.
//
// First match wins:
//   --assets DIR          as given, whatever it holds (a wrong folder is reported by the loader
//                         with the file it could not read)
//   ../share/octaroll     beside the program (/proc/self/exe), when it holds levels.toml: the
//                         installed game, wherever it was installed (a DESTDIR copy too)
//   the source tree's assets/, when the build keeps its path (the program run from its build
//                         folder) and it holds levels.toml
// The explicit option comes first so that a player or a test can always point the game at other
// files, installed or not. When nothing is found, FindAssets fails naming the folders it tried.
#pragma once

#include <filesystem>
#include <optional>

#include "app/Options.h"
#include "app/Result.h"

namespace app {

// The choice itself: `program` is the running program's path, `sourceTree` the source tree's
// assets/ (empty when the build keeps none).
Result<std::filesystem::path> FindAssets(const std::optional<std::filesystem::path>& given,
                                         const std::filesystem::path& program,
                                         const std::filesystem::path& sourceTree);

// The same for this program and this build.
Result<std::filesystem::path> FindAssets(const Options& options);

}  // namespace app
