// ConfigFileTest: the shipped config loads, mistakes name their line, the id is encoded.
#include "content/ConfigFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Runs config text through LoadConfig and ParseConfig and checks either the values or the wording
// and position of the error. Many cases take the shipped file and edit one place in it, so
// rewording a line there can mean changing the matching strings here. A result is tested for
// success before its values or its error() are read. The last test skips parsing and fills a
// Config by hand to check the store address.
const std::string kShipped = std::string(OCTAROLL_SOURCE_DIR) + "/assets/config.toml";

// A file that cannot be opened gives an empty string and no error here, so it shows up only when a
// caller searches the text.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int LineOf(const std::string& text, const std::string& needle) {
    const size_t at = text.find(needle);
    EXPECT_NE(at, std::string::npos) << needle;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

TEST(ConfigFile, ShippedConfigLoads) {
    const auto config = content::LoadConfig(kShipped);
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->applicationId, "com.octaroll.game");
    EXPECT_EQ(config->StorePageAddress(),
              "https://play.example.com/store/apps/details?id=com.octaroll.game");
    // The advert units only have to be set and to differ from each other; their exact values are
    // not fixed by this test.
    EXPECT_FALSE(config->interstitialUnit.empty());
    EXPECT_FALSE(config->rewardedUnit.empty());
    EXPECT_NE(config->interstitialUnit, config->rewardedUnit);
    EXPECT_FALSE(config->rewardedKeyword.empty());
    EXPECT_EQ(config->links.facebookAppID, "examplebook://profile/1234567890");
    EXPECT_EQ(config->links.twitterProfile, "https://chirp.example.com/octaroll");
    EXPECT_TRUE(config->links.openSchemes.empty());
    EXPECT_EQ(config->consentGeography, "other");
}

TEST(ConfigFile, ListedSchemesAreKept) {
    std::string text = Slurp(kShipped);
    const std::string from = "openSchemes = []";
    // The searched text must match the shipped line letter for letter. The second name shows that
    // a hyphen, a dot and a digit are allowed in a scheme.
    text.replace(text.find(from), from.size(), "openSchemes = [\"examplebook\", \"x-chirp.2\"]");
    const auto config = content::ParseConfig(text, "c.toml");
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->links.openSchemes, (std::vector<std::string>{"examplebook", "x-chirp.2"}));
}

TEST(ConfigFile, AMissingFileIsSaid) {
    const auto config = content::LoadConfig("/nonexistent/config.toml");
    ASSERT_FALSE(config);
    // With no text to point into, the message has the path and the system's reason but no line
    // number.
    EXPECT_EQ(config.error(),
              "/nonexistent/config.toml: cannot read the config file (No such file or directory)");
}

// One edit to the shipped text and the message it must cause. The expected line is given as text
// and looked up after the edit, so rows keep working when lines move. A missing key has no line of
// its own, so its row names another key of the same table, such as interstitialUnit when
// rewardedUnit is gone.
struct Broken {
    const char* what;
    std::string from;     // replaced in the shipped text...
    std::string to;       // ...by this
    std::string atLine;   // the edited text's line the message must name
    std::string problem;  // and what it must say
};

class ConfigFileBroken : public testing::TestWithParam<Broken> {};

TEST_P(ConfigFileBroken, NamesLineAndProblem) {
    const Broken& c = GetParam();
    std::string text = Slurp(kShipped);
    const size_t at = text.find(c.from);
    // Stops a row whose text is no longer in the shipped file, since replace would throw on a
    // position that was not found.
    ASSERT_NE(at, std::string::npos) << c.from;
    // Only the first occurrence is replaced, so the searched text must be long enough to hit the
    // intended place first.
    text.replace(at, c.from.size(), c.to);

    const auto config = content::ParseConfig(text, "config.toml");
    ASSERT_FALSE(config) << c.what << " was accepted";
    EXPECT_THAT(config.error(),
                StartsWith("config.toml:" + std::to_string(LineOf(text, c.atLine)) + ":"));
    EXPECT_THAT(config.error(), HasSubstr(c.problem));
}

// Each row should break one rule and leave the rest valid, or a different message could come
// first. Renaming [adverts] to [advert] does two things, adding an unknown table and removing a
// needed one, and its row expects the unknown name to be the one reported.
INSTANTIATE_TEST_SUITE_P(
    ConfigFile, ConfigFileBroken,
    testing::Values(
        Broken{"missing key", "rewardedUnit = \"local-rewarded-1\"\n", "", "interstitialUnit",
               "[adverts] has no rewardedUnit"},
        Broken{"missing id", "id = \"com.octaroll.game\"", "", "storePage",
               "[application] has no id"},
        Broken{"wrong type", "id = \"com.octaroll.game\"", "id = 42", "id = 42",
               "id must be text, found a whole number"},
        Broken{"table in place of text", "rewardedKeyword = \"endless-runner\"",
               "rewardedKeyword = { word = \"x\" }", "rewardedKeyword",
               "rewardedKeyword must be text, found a table"},
        Broken{"http address", "https://play", "http://play", "storePage",
               "storePage must start with https://"},
        Broken{"address with only the scheme", "https://play.example.com/store/apps/details",
               "https://", "storePage", "must start with https:// and name a host"},
        Broken{"address with its own query", "apps/details\"", "apps/details?hl=en\"", "storePage",
               "the game adds ?id="},
        Broken{"id with a space", "com.octaroll.game", "com.octaroll game",
               "id =", "id must not hold spaces, found \"com.octaroll game\""},
        Broken{"unit with a tab", "local-rewarded-1", "local-rewarded\t1", "rewardedUnit",
               "rewardedUnit must not hold spaces"},
        Broken{"empty unit", "\"local-interstitial-1\"", "\"\"", "interstitialUnit",
               "interstitialUnit must not be empty"},
        Broken{"unknown key", "[adverts]\n", "[adverts]\nbannerUnit = \"b\"\n", "bannerUnit",
               "unknown key \"bannerUnit\" in [adverts]"},
        Broken{"unknown table", "[adverts]", "[advert]", "[advert]",
               "unknown key \"advert\" in the file"},
        Broken{"link not on the web", "\"https://chirp.example.com/octaroll\"",
               "\"ftp://chirp.example.com/octaroll\"",
               "twitterProfile = ", "twitterProfile must be an http:// or https:// address"},
        Broken{"web address for an application", "\"examplebook://profile/1234567890\"",
               "\"https://book.example.org/x\"", "facebookAppID",
               "facebookAppID must be an application's address"},
        Broken{"a dangerous scheme listed", "openSchemes = []",
               "openSchemes = [\"examplebook\", \"javascript\"]", "openSchemes = [",
               "openSchemes must not list javascript"},
        Broken{"a scheme in capitals", "openSchemes = []", "openSchemes = [\"ExampleBook\"]",
               "openSchemes = [", "\"ExampleBook\" is not a scheme name in lower case"},
        Broken{"unknown geography", "geography = \"other\"", "geography = \"mars\"", "geography",
               "geography must be \"eea\" or \"other\", found \"mars\""},
        Broken{"syntax error", "id = \"com.octaroll.game\"", "id = \"com.octaroll.game",
               "id =", ""}),
    [](const testing::TestParamInfo<Broken>& info) {
        // Test names may hold only letters, digits and underscores, so "missing key" becomes
        // missing_key. Descriptions must therefore be unique and use nothing but letters, digits
        // and spaces.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(ConfigFile, MissingTablesAreNamed) {
    const auto noApplication = content::ParseConfig(
        "[adverts]\ninterstitialUnit = \"i\"\nrewardedUnit = \"r\"\nrewardedKeyword = \"k\"\n",
        "c.toml");
    ASSERT_FALSE(noApplication);
    // An absent table has no position, so the error points at the start of the file.
    EXPECT_EQ(noApplication.error(), "c.toml:1:1: the file has no [application] table");

    const auto notATable = content::ParseConfig(
        "adverts = 3\n[application]\nid = \"a\"\nstorePage = \"https://s\"\n", "c.toml");
    ASSERT_FALSE(notATable);
    // The column is that of the value, not the key: "adverts = " takes ten characters, so the 3
    // stands in column 11.
    EXPECT_EQ(notATable.error(), "c.toml:1:11: adverts must be a table, found a whole number");
}

TEST(ConfigFile, StorePageAddressEncodesTheId) {
    // Letters, digits, hyphen, underscore and dot stay as they are; everything else here becomes a
    // percent sign and two capital hex digits per byte. A space is %20 and not a plus, the percent
    // sign is itself encoded, and é gives two groups because it is two bytes in UTF-8.
    const std::pair<std::string, std::string> cases[] = {
        {"com.octaroll.game", "com.octaroll.game"},
        {"A-Z_a-z.0-9", "A-Z_a-z.0-9"},
        {"a b", "a%20b"},
        {"x/y?z&w=1#f", "x%2Fy%3Fz%26w%3D1%23f"},
        {"100%", "100%25"},
        {"~+", "%7E%2B"},
        {"é", "%C3%A9"},
    };
    // Filled by hand because ParseConfig refuses an id with a space, which could then never reach
    // the encoder.
    content::Config config;
    config.storePage = "https://store.example.com/app";
    for (const auto& [id, encoded] : cases) {
        // The same object is reused, so the address must follow the current id on every call.
        config.applicationId = id;
        EXPECT_EQ(config.StorePageAddress(), "https://store.example.com/app?id=" + encoded) << id;
    }
}

}  // namespace
