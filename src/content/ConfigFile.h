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
//   [links]                         # the pages the main menu's link buttons open
//   iosAppURL, facebookAppID, twitterAppUserURL = "name://..."   # application-scheme addresses
//   androidAppURL, twUrl, facebookProfile, twitterProfile = "https://..."  # web addresses
//   openSchemes = ["name", ...]     # application schemes the opener may open (none: skipped)
//   [consent]
//   geography = "other"             # "eea" or "other": where the player is, for the form
// Ids, units and the keyword are non-empty and hold no whitespace. Web addresses are what
// outside::Opener opens; application-scheme ones have a scheme "name://" (not http, https or
// file); a listed scheme is such a name in lower case, and never file, javascript, data or
// vbscript.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Result.h"

namespace content {

struct Config {
    std::string applicationId;
    std::string storePage;
    std::string interstitialUnit;
    std::string rewardedUnit;
    std::string rewardedKeyword;

    // The link buttons' addresses, by the fields of Rate and SocialMedia.
    struct Links {
        std::string iosAppURL, androidAppURL, twUrl;
        std::string facebookAppID, facebookProfile, twitterAppUserURL, twitterProfile;
        std::vector<std::string> openSchemes;
    } links;
    std::string consentGeography = "other";  // "eea" or "other"

    // The game's own store page: storePage + "?id=" + the id, with every byte of the id outside
    // A-Z, a-z, 0-9 and . _ - written as %XX.
    std::string StorePageAddress() const;
};

platform::Result<Config> ParseConfig(std::string_view text, const std::string& fileName);
platform::Result<Config> LoadConfig(const std::filesystem::path& path);

}  // namespace content
