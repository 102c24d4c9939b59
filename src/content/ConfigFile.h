// ConfigFile: the build's settings for outside services, as written in assets/config.toml.
//
// The program loads the file before anything runs, like the level file; a mistake stops it with
// one message naming the file, line and column and what was expected, e.g.
//   assets/config.toml:5:13: storePage must start with https://, found "http://x"
//
// The file (every key is required, and no others are allowed):
//   [application]
//   id = "com.octaroll.game"        # the package name the store knows the game by
//   storePage = "https://..."       # the store's page address without the game's ?id=
//   [adverts]
//   interstitialUnit = "..."        # advert unit shown between runs
//   rewardedUnit = "..."            # advert unit that grants a reward
//   rewardedKeyword = "..."         # keyword sent with every rewarded request
// Ids, units and the keyword are non-empty and hold no whitespace.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace content {

struct Config {
    std::string applicationId;
    std::string storePage;
    std::string interstitialUnit;
    std::string rewardedUnit;
    std::string rewardedKeyword;

    // The game's own store page: storePage + "?id=" + the id, with every byte of the id outside
    // A-Z, a-z, 0-9 and . _ - written as %XX.
    std::string StorePageAddress() const;
};

platform::Result<Config> ParseConfig(std::string_view text, const std::string& fileName);
platform::Result<Config> LoadConfig(const std::filesystem::path& path);

}  // namespace content
