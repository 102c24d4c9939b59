// ConfigFile: reads assets/config.toml with toml++ and checks every rule, naming line and column.
#include "content/ConfigFile.h"

#include "content/TomlReader.h"
#include "platform/Excerpt.h"
#include "platform/file/TextFile.h"
#include "platform/outside/Opener.h"

namespace content {

namespace {

// The shared reader, with the checks this file needs.
class Reader : public TomlReader {
  public:
    using TomlReader::TomlReader;

    // The table `name` at the top of the file, with only `allowed` keys.
    const toml::table* Section(const toml::table& root, std::string_view name,
                               std::initializer_list<std::string_view> allowed) {
        // Appended, not "[" + ...: gcc 12 warns falsely (-Wrestrict) on that when inlined.
        std::string what(1, '[');
        what.append(name).append(1, ']');
        const toml::node* n = root.get(name);
        if (!n) {
            // A missing table has no position of its own, so the message points at 1:1, the start
            // of the file.
            Fail(toml::source_region{{1, 1}, {1, 1}, {}}, "the file has no " + what + " table");
            return nullptr;
        }
        const toml::table* t = n->as_table();
        if (!t) {
            Fail(*n, std::string(name) + " must be a table, found " + TypeName(*n));
            return nullptr;
        }
        // Each null return leaves its message in the reader, which ParseConfig picks up through
        // error(). The pointer leads into the root table, so that table must outlive it.
        return OnlyKeys(*t, allowed, what) ? t : nullptr;
    }

    // Required text, non-empty and without whitespace.
    bool Word(const toml::table& t, std::string_view key, const std::string& what,
              std::string& out) {
        const toml::node* n = t.get(key);
        // A missing key has no node to point at, so this message takes the position of the table;
        // the later ones point at the value itself.
        if (!n) return Fail(t, what + " has no " + std::string(key));
        // toml++ yields a string here only for a text value, so id = 5 gives nothing and is
        // reported with its type instead of being converted.
        const auto s = n->value<std::string>();
        if (!s) return Fail(*n, std::string(key) + " must be text, found " + TypeName(*n));
        if (s->empty()) return Fail(*n, std::string(key) + " must not be empty");
        for (const char c : *s)
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
                return Fail(
                    *n, std::string(key) + " must not hold spaces, found " + platform::Excerpt(*s));
        // Written only once every check has passed, so a refused value leaves out as it was.
        out = *s;
        return true;
    }

    // A web address the opener opens.
    bool WebAddress(const toml::table& t, std::string_view key, std::string& out) {
        if (!Word(t, key, "[links]", out)) return false;
        // Word has already stored the text in out, so a refusal here leaves the bad address there;
        // ParseConfig then drops the whole Config. The key is known to exist by now, so get(key)
        // can't be null.
        if (!outside::Opener::IsWebAddress(out))
            return Fail(*t.get(key), std::string(key) +
                                         " must be an http:// or https:// address, found " +
                                         platform::Excerpt(out));
        return true;
    }

    // An address in an application's own scheme.
    bool AppAddress(const toml::table& t, std::string_view key, std::string& out) {
        if (!Word(t, key, "[links]", out)) return false;
        const auto scheme = outside::Opener::SchemeOf(out);
        // An address without a scheme is refused as well as the three named ones; web pages belong
        // in the keys read by WebAddress.
        if (!scheme || *scheme == "http" || *scheme == "https" || *scheme == "file")
            return Fail(*t.get(key), std::string(key) +
                                         " must be an application's address, name://..., found " +
                                         platform::Excerpt(out));
        return true;
    }

    // The key is required but the list may be empty: openSchemes = [] passes and adds nothing to
    // out.
    bool Schemes(const toml::table& t, std::vector<std::string>& out) {
        const toml::node* n = t.get("openSchemes");
        if (!n) return Fail(t, "[links] has no openSchemes");
        const toml::array* list = n->as_array();
        if (!list) return Fail(*n, "openSchemes must be a list, found " + TypeName(*n));
        for (const toml::node& item : *list) {
            const auto s = item.value<std::string>();
            if (!s) return Fail(item, "openSchemes must hold text, found " + TypeName(item));
            const auto scheme = outside::Opener::SchemeOf(*s + "://");
            if (!scheme || *scheme != *s)
                return Fail(item, "openSchemes: " + platform::Excerpt(*s) +
                                      " is not a scheme name in lower case, e.g. \"exampleapp\"");
            // These can be well-formed scheme names, so the check above doesn't stop them and they
            // are refused by name.
            for (const char* never : {"http", "https", "file", "javascript", "data", "vbscript"})
                if (*s == never) return Fail(item, "openSchemes must not list " + *s);
            out.push_back(*s);
        }
        return true;
    }
};

}  // namespace

// Relies on ParseConfig having refused ? and # in storePage, so that "?id=" begins the query. Only
// the id is encoded: "a+b" ends the address as ?id=a%2Bb.
std::string Config::StorePageAddress() const {
    return storePage + "?id=" + outside::Opener::PercentEncode(applicationId, "._-");
}

// Checks the tables in a fixed order and stops at the first mistake, so one message comes back
// even when the file holds several. The caller gets either a fully checked Config or an error,
// never a half-filled one.
platform::Result<Config> ParseConfig(std::string_view text, const std::string& fileName) {
    Reader r(fileName);
    Config config;
    // Holds the reader by reference, so the message is read when a check fails, not when the
    // lambda is made.
    const auto fail = [&r] { return platform::Result<Config>::Fail(r.error()); };
    toml::table root;
    if (!r.Parse(text, root)) return fail();
    // Refuses unknown names at the top level; a table that is absent is caught later by its
    // Section call.
    if (!r.OnlyKeys(root, {"application", "adverts", "links", "consent"}, "the file"))
        return fail();

    const toml::table* app = r.Section(root, "application", {"id", "storePage"});
    if (!app) return fail();
    if (!r.Word(*app, "id", "[application]", config.applicationId)) return fail();
    if (!r.Word(*app, "storePage", "[application]", config.storePage)) return fail();
    // Word has just found this key, so get can't return null.
    const toml::node& page = *app->get("storePage");
    const std::string_view scheme = "https://";
    if (config.storePage.rfind(scheme, 0) != 0 || config.storePage.size() == scheme.size()) {
        r.Fail(page, "storePage must start with https:// and name a host, found " +
                         platform::Excerpt(config.storePage));
        return fail();
    }
    if (config.storePage.find_first_of("?#") != std::string::npos) {
        r.Fail(page,
               "storePage must be the page without ?... or #...; the game adds ?id=, "
               "found " +
                   platform::Excerpt(config.storePage));
        return fail();
    }

    const toml::table* adverts =
        r.Section(root, "adverts", {"interstitialUnit", "rewardedUnit", "rewardedKeyword"});
    if (!adverts) return fail();
    if (!r.Word(*adverts, "interstitialUnit", "[adverts]", config.interstitialUnit)) return fail();
    if (!r.Word(*adverts, "rewardedUnit", "[adverts]", config.rewardedUnit)) return fail();
    if (!r.Word(*adverts, "rewardedKeyword", "[adverts]", config.rewardedKeyword)) return fail();

    // The names listed here and the keys read below must stay in step: a key read but not listed
    // is refused as unknown when written, and one listed but not read is accepted and ignored.
    const toml::table* links =
        r.Section(root, "links",
                  {"iosAppURL", "androidAppURL", "twUrl", "facebookAppID", "facebookProfile",
                   "twitterAppUserURL", "twitterProfile", "openSchemes"});
    if (!links) return fail();
    Config::Links& l = config.links;
    // The || chain runs in order and ends at the first failure, so the error reported belongs to
    // the first bad key in this order, not in the file's.
    if (!r.AppAddress(*links, "iosAppURL", l.iosAppURL) ||
        !r.WebAddress(*links, "androidAppURL", l.androidAppURL) ||
        !r.WebAddress(*links, "twUrl", l.twUrl) ||
        !r.AppAddress(*links, "facebookAppID", l.facebookAppID) ||
        !r.WebAddress(*links, "facebookProfile", l.facebookProfile) ||
        !r.AppAddress(*links, "twitterAppUserURL", l.twitterAppUserURL) ||
        !r.WebAddress(*links, "twitterProfile", l.twitterProfile) ||
        !r.Schemes(*links, l.openSchemes))
        return fail();

    const toml::table* consent = r.Section(root, "consent", {"geography"});
    if (!consent) return fail();
    if (!r.Word(*consent, "geography", "[consent]", config.consentGeography)) return fail();
    // The match is exact, so "EEA" is refused. The default in Config is no fallback for a missing
    // key, since Word has already required one.
    if (config.consentGeography != "eea" && config.consentGeography != "other") {
        r.Fail(*consent->get("geography"), "geography must be \"eea\" or \"other\", found " +
                                               platform::Excerpt(config.consentGeography));
        return fail();
    }
    return config;
}

platform::Result<Config> LoadConfig(const std::filesystem::path& path) {
    // A config file is a few lines; a megabyte is a mistaken path.
    const auto text = platform::ReadTextFile(path, "config file", 1u << 20);
    // A read failure is passed on with the reader's own message, before any parsing.
    if (!text) return platform::Result<Config>::Fail(text.error());
    return ParseConfig(*text, path.string());
}

}  // namespace content
