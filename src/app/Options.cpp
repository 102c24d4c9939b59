// Options: CLI11 declares the options and writes --help; the numbers are converted here so that
// each mistake gets one plain line.
#include "app/Options.h"

#include "autopilot/Autopilot.h"
#include "platform/Excerpt.h"
#include "platform/outside/LocalAdverts.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

namespace app {

namespace {

// A value as the message shows it: a long one is cut (see Excerpt).
std::string Quoted(std::string_view text) {
    return platform::Excerpt(text);
}

// Parses all of text as a double; false if anything is left over or it is not finite.
bool ParseDouble(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so ptr must reach the end: "5s" is
    // refused. It also reads "inf" and "nan", which is why the finite check is needed.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// A whole number >= 0 in digits. Returns the problem, or an empty string.
template <class T>
std::string ParseWhole(std::string_view name, std::string_view text, std::optional<T>& target) {
    // The target is set only on success. Otherwise the text is looked at again, just to pick the
    // message that fits the mistake.
    const std::string what = std::string(name) + ": " + Quoted(text);
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec == std::errc() && ptr == end) {
        // An unsigned T needs no check here: from_chars takes no minus sign for it, so "-1" fails
        // and gets its "must not be negative" from the double further down.
        if constexpr (std::is_signed_v<T>)
            if (value < 0) return what + " must not be negative";
        target = value;
        return {};
    }
    // Out of range with ptr at the end means the text was all digits but does not fit T:
    // 99999999999999999999 is too large for 64 bits, and with a minus sign in front it is called
    // negative instead.
    if (ec == std::errc::result_out_of_range && ptr == end) {
        if (text.starts_with('-')) return what + " must not be negative";
        return what + " is too large";
    }
    // Reading the text as a double separates the remaining mistakes: "abc" is not a number, "-1.5"
    // is negative, and "1.5" or "1e3" is a number but not written as a whole one.
    double asDouble = 0.0;
    if (!ParseDouble(text, asDouble)) return what + " is not a number";
    if (asDouble < 0.0) return what + " must not be negative";
    return what + " is not a whole number";
}

// Used for --seconds and for each --at, so both keep the same rule: a finite number, not negative,
// with nothing after it. The target stays untouched when a problem is returned.
std::string ParseSeconds(std::string_view name, std::string_view text,
                         std::optional<double>& target) {
    const std::string what = std::string(name) + ": " + Quoted(text);
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec == std::errc::result_out_of_range && ptr == end && !text.starts_with('-')) {
        // Out of range either way: past the largest double, or so close to 0 that it is not
        // held at all (1e-400) or only imprecisely (a denormal, 1e-310).
        // strtod gives the sign of the miss: HUGE_VAL above, 0 or a denormal below.
        const bool tiny = std::fabs(std::strtod(std::string(text).c_str(), nullptr)) < 1.0;
        return what + (tiny ? " is too small to hold (it is all but 0); give 0 or a time of a "
                              "frame or more, such as 0.02"
                            : " is too large");
    }
    if (!ParseDouble(text, value)) return what + " is not a number";
    if (value < 0.0) return what + " must not be negative";
    target = value;
    return {};
}

// "WxH" in points, each side within the limits a desktop can show.
std::string ParseWindowSize(std::string_view name, std::string_view text, int& width, int& height) {
    constexpr int smallest = 64, largest = 16384;
    const std::string what = std::string(name) + ": " + Quoted(text);
    // The first x splits the text and the rest must be digits to the end, so "540x960x2" is
    // refused: its second part is "960x2".
    const size_t x = text.find_first_of("xX");
    int w = 0, h = 0;
    // A number too big for int still counts as whole here, so that 99999999999x960 is told it is
    // too large and not that its form is wrong.
    const auto whole = [](std::string_view part, int& value) {
        const char* end = part.data() + part.size();
        const auto [ptr, ec] = std::from_chars(part.data(), end, value);
        return !part.empty() && ptr == end &&
               (ec == std::errc() || ec == std::errc::result_out_of_range);
    };
    if (x == std::string_view::npos || !whole(text.substr(0, x), w) ||
        !whole(text.substr(x + 1), h))
        return what + " is not WIDTHxHEIGHT, e.g. 540x960";
    const std::string limits =
        " (each side " + std::to_string(smallest) + " to " + std::to_string(largest) + ")";
    // The lengths are tested as well as the values because from_chars leaves the number at 0 when
    // it overflows; without them such a side would be called too small. Five characters are enough
    // for the largest side, 16384.
    if (text.substr(0, x).size() > 5 || text.substr(x + 1).size() > 5 || w > largest || h > largest)
        return what + " is too large" + limits;
    // A negative side ends up here too: "-5x960" reads as -5 and is too small.
    if (w < smallest || h < smallest) return what + " is too small" + limits;
    // Both sides are stored only after both have passed, so a bad size never changes just one of
    // them.
    width = w;
    height = h;
    return {};
}

// Turns CLI11's complaint into our one line. CLI11 names the option at the start of its
// message ("--frames: 1 required TEXT missing", "headless was given a disallowed flag override").
std::string Describe(const CLI::ParseError& e, const CLI::App& app, int argc,
                     const char* const* argv) {
    const std::string message = e.what();
    // Finds the option the complaint is about by matching the start of the message against its
    // name, with the dashes and a colon or without the dashes and a space.
    for (const CLI::Option* option : app.get_options()) {
        const std::string name = option->get_name();  // "--frames"
        const std::string bare = name.substr(name.find_first_not_of('-'));
        if (!message.starts_with(name + ":") && !message.starts_with(bare + " ")) continue;
        // An option that expects no items is a flag, so a complaint about it is taken to be about
        // a value, as in --headless=yes.
        if (option->get_items_expected_max() == 0) return name + " takes no value";
        // The same kind of complaint can come from a repeated option or a missing value, so the
        // arguments are counted in both spellings, "--frames 5" and "--frames=5". More than one
        // means a repeat.
        int given = 0;
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            if (arg == name || arg.starts_with(name + "=")) ++given;
        }
        if (given > 1) return name + " is given more than once";
        return name + " needs a value";
    }
    // No option matched, so CLI11's own message is passed on.
    return message;
}

}  // namespace

// Works in stages, and the first problem ends it: declare the options, let CLI11 split the
// arguments into texts, refuse what is left over, convert the texts, pair the screenshots, then
// check which options go together. The last checks read converted fields, so they must stay after
// the conversions. A failure returns UsageExitCode with one line starting "octaroll: "; help and
// version return code 0 with their text.
std::variant<Options, ParseExit> ParseOptions(int argc, const char* const* argv) {
    Options options;
    CLI::App app{"Octaroll: an endless runner in an octagonal tunnel.", "octaroll"};
    // Unknown arguments then do not make parse throw; they are collected in app.remaining() and
    // get their own messages below.
    app.allow_extras(true);
    app.footer(
        "Exit codes: 0 done, 1 failure while running, 2 bad command line or input file.\n"
        "Without --frames or --seconds a headless run stops when its script quits, or else "
        "after 10 s.");

    // Values are taken as text and converted afterwards, each with its own message.
    std::vector<std::function<std::string()>> conversions;
    // Declares an option that takes a value and queues its conversion. A convert function gets the
    // option's name and text, stores the result in options and returns the problem, or an empty
    // string when there is none.
    const auto addValue = [&](const std::string& name, const std::string& typeName,
                              const std::string& help, auto convert) {
        // CLI11 keeps a reference to this string and fills it in during parse, long after this
        // lambda has returned. The queued conversion shares ownership, so the string lives until
        // it has been read.
        auto text = std::make_shared<std::string>();
        CLI::Option* option = app.add_option(name, *text, help)->type_name(typeName);
        conversions.push_back([option, text, name, convert] {
            // An option that was not given is not converted, so its field keeps its default or
            // stays empty, which the later checks rely on.
            return option->count() ? convert(name, *text) : std::string();
        });
    };
    const auto addFlag = [&](const std::string& name, bool& target, const std::string& help) {
        // Without this CLI11 would accept --headless=false; now it is an error, which Describe
        // words as "takes no value".
        app.add_flag(name, target, help)->disable_flag_override();
    };
    // Makes a convert function for a path field. It holds a reference to the field, which works
    // because options outlives the queued conversions.
    const auto path = [](std::optional<std::filesystem::path>& target) {
        return [&target](const std::string& name, const std::string& text) -> std::string {
            if (text.empty()) return name + " needs a path";
            target = text;
            return {};
        };
    };

    bool version = false;
    addFlag("--headless", options.headless, "Run without a window");
    addValue("--frames", "N", "Stop after N frames",
             [&](const std::string& name, const std::string& text) {
                 return ParseWhole(name, text, options.frames);
             });
    addValue("--seconds", "S", "Stop after S unscaled seconds of play",
             [&](const std::string& name, const std::string& text) {
                 return ParseSeconds(name, text, options.seconds);
             });
    addValue("--seed", "N", "Seed of the random source (default: from the clock, reported)",
             [&](const std::string& name, const std::string& text) {
                 return ParseWhole(name, text, options.seed);
             });
    addValue("--data-dir", "DIR",
             "Data folder (default: $XDG_DATA_HOME/octaroll or ~/.local/share/octaroll)",
             path(options.dataDir));
    addFlag("--fresh", options.fresh,
            "Use a new empty temporary data folder, removed when the program ends");
    addValue("--cache-dir", "DIR",
             "Where the rendered music is kept (default: $XDG_CACHE_HOME/octaroll or "
             "~/.cache/octaroll)",
             path(options.cacheDir));
    addValue("--script", "FILE", "Input script: lines of \"at T press|release|click|touch|quit\"",
             path(options.script));
    addFlag("--stats", options.stats, "Print the run's figures as one JSON line at exit");
    addFlag("--mobile", options.mobile, "Report a mobile platform: touches steer");
    addFlag("--autoplay", options.autoplay, "Let the autopilot play (clicks and keys only)");
    addValue("--autoplay-skill", std::string(autopilot::Skill::names),
             "How the autopilot steers: perfect (the default) or as a person (a few segments "
             "in view, a reaction time late, presses a little late)",
             [&](const std::string& name, const std::string& text) -> std::string {
                 // The name is checked here, but only its text is stored.
                 if (!autopilot::Skill::Named(text))
                     return name + ": " + Quoted(text) + " is not perfect or person";
                 options.autoplaySkill = text;
                 return {};
             });
    addValue("--record", "FILE", "Write the run's seed, options and input to FILE at the end",
             path(options.record));
    addValue("--replay", "FILE", "Play back a recorded run (its seed and options included)",
             path(options.replay));
    addValue("--steering", "fixed|free",
             "Steer in 45-degree steps (fixed, the default) or by holding (free)",
             [&](const std::string& name, const std::string& text) -> std::string {
                 if (text == "fixed" || text == "free") {
                     options.freeSteering = text == "free";
                     // Noted apart from the value because "--steering fixed" sets freeSteering to
                     // false, and that alone would not show whether the player chose it.
                     options.steeringGiven = true;
                     return {};
                 }
                 return name + ": " + Quoted(text) + " is not fixed or free";
             });
    addValue("--ads", "fill|nofill|failshow",
             "How the local adverts behave: load and show (fill, the default), never load, or "
             "load but fail to show",
             [&](const std::string& name, const std::string& text) -> std::string {
                 if (!outside::LocalAdverts::ModeNamed(text))
                     return name + ": " + Quoted(text) + " is not fill, nofill or failshow";
                 options.ads = text;
                 return {};
             });
    addValue("--review", "ok|fail", "How the local review sheet answers (ok, the default, or fail)",
             [&](const std::string& name, const std::string& text) -> std::string {
                 if (text != "ok" && text != "fail")
                     return name + ": " + Quoted(text) + " is not ok or fail";
                 options.review = text;
                 return {};
             });
    // Reminders and consent.
    addFlag("--deliver-reminders", options.deliverReminders,
            "Show the reminders that are due on the desktop, mark them delivered and exit (what "
            "the reminders' user timers run)");
    addValue("--reminders", "on|off", "Keep and show reminders (on, the default) or not (off)",
             [&](const std::string& name, const std::string& text) -> std::string {
                 if (text != "on" && text != "off")
                     return name + ": " + Quoted(text) + " is not on or off";
                 options.reminders = text == "on";
                 return {};
             });
    addValue("--consent", "eea|other",
             "Where the player is, for the consent form (default: config.toml's geography)",
             [&](const std::string& name, const std::string& text) -> std::string {
                 if (text != "eea" && text != "other")
                     return name + ": " + Quoted(text) + " is not eea or other";
                 options.consent = text;
                 return {};
             });
    addFlag("--consent-debug", options.consentDebug,
            "Let the consent request's debug settings act (as they do in debug builds)");
    addValue("--audio-out", "FILE.wav",
             "With --headless: write the sound as it is mixed to a WAV file (48 kHz stereo, "
             "32-bit float), as long as the run",
             path(options.audioOut));
    addValue("--assets", "DIR",
             "Folder of levels.toml and the other game files (default: ../share/octaroll beside "
             "the program, else the source tree's assets/)",
             path(options.assets));
    addValue("--window", "WxH", "Size of the window in points (default 540x960)",
             [&](const std::string& name, const std::string& text) {
                 // Set before the size is checked, which does no harm: a bad size makes the whole
                 // parse fail, and options is not returned.
                 options.windowGiven = true;
                 return ParseWindowSize(name, text, options.windowWidth, options.windowHeight);
             });
    // These two bypass addValue because they may be repeated. The texts are gathered in order and
    // matched by position after parsing: the first --screenshot goes with the first --at, however
    // they are mixed on the command line.
    std::vector<std::string> shotFiles, shotTimes;
    app.add_option("--screenshot", shotFiles,
                   "Write the frame drawn at the matching --at to FILE as a PNG, then exit after "
                   "the last (repeatable; offscreen unless SDL_VIDEODRIVER is set)")
        ->type_name("FILE");
    app.add_option("--at", shotTimes, "Unscaled time T of the matching --screenshot (repeatable)")
        ->type_name("T");
    addFlag("--free-camera", options.freeCamera, "Fly a debug camera free of the player");
    addFlag("--version", version, "Print the version and exit");

    // The help handler must come first: CallForHelp derives from ParseError, so in the other order
    // --help would be reported as a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::string help = app.help();
        if (!help.ends_with('\n')) help += '\n';
        return ParseExit{0, help, {}};
    } catch (const CLI::ParseError& e) {
        // CLI11's own words may quote what was typed.
        return ParseExit{UsageExitCode,
                         {},
                         "octaroll: " + platform::Excerpt(Describe(e, app, argc, argv), 0, 300) +
                             " (see --help)"};
    }

    if (const std::vector<std::string> extras = app.remaining(); !extras.empty()) {
        // Only the first leftover is reported. One that starts with a dash and has more behind it
        // is called an unknown option; a lone "-" or a plain word is an unexpected argument. The
        // option is named without its value, so --foo=bar is shown as --foo.
        const std::string& first = extras.front();
        if (first.size() > 1 && first.starts_with('-') && first != "--")
            return ParseExit{UsageExitCode,
                             {},
                             "octaroll: unknown option " +
                                 platform::Excerpt(first.substr(0, first.find('=')), 0) +
                                 " (see --help)"};
        return ParseExit{
            UsageExitCode, {}, "octaroll: unexpected argument " + Quoted(first) + " (see --help)"};
    }
    // Runs in the order the options were declared, not the order they were typed: with "--seed x
    // --frames y" the message is about --frames.
    for (const auto& convert : conversions)
        if (std::string problem = convert(); !problem.empty())
            return ParseExit{UsageExitCode, {}, "octaroll: " + problem};

    // Must hold before the loop below, which uses one index for both lists.
    if (shotFiles.size() != shotTimes.size())
        return ParseExit{
            UsageExitCode,
            {},
            "octaroll: --screenshot and --at come in pairs: " + std::to_string(shotFiles.size()) +
                " --screenshot but " + std::to_string(shotTimes.size()) + " --at"};
    for (size_t i = 0; i < shotFiles.size(); ++i) {
        if (shotFiles[i].empty())
            return ParseExit{UsageExitCode, {}, "octaroll: --screenshot needs a path"};
        // Each file is compared with the earlier ones only, so a repeat is found at its second
        // appearance.
        for (size_t j = 0; j < i; ++j)
            if (shotFiles[j] == shotFiles[i])
                return ParseExit{
                    UsageExitCode,
                    {},
                    "octaroll: --screenshot: " + Quoted(shotFiles[i]) + " is given twice"};
        // An empty problem means ParseSeconds has set the time, so *at holds a value when the
        // screenshot is stored.
        std::optional<double> at;
        if (std::string problem = ParseSeconds("--at", shotTimes[i], at); !problem.empty())
            return ParseExit{UsageExitCode, {}, "octaroll: " + problem};
        options.screenshots.push_back({shotFiles[i], *at});
    }
    if (options.headless && !options.screenshots.empty())
        return ParseExit{UsageExitCode,
                         {},
                         "octaroll: --screenshot reads the drawn frame, which needs the window "
                         "host; drop --headless"};
    // From here on each option is valid by itself and only the combinations are checked. Their
    // order decides the message: --replay with --autoplay and --script gets this one, not the
    // later one about picking one input.
    if (options.replay && (options.autoplay || options.script))
        return ParseExit{UsageExitCode,
                         {},
                         "octaroll: --replay gives the input itself; drop --autoplay and --script"};
    // autoplaySkill has a value only when the option was given, so leaving it out never leads to
    // this message.
    if (options.autoplaySkill && !options.autoplay)
        return ParseExit{UsageExitCode, {}, "octaroll: --autoplay-skill needs --autoplay"};
    if (options.autoplay && options.script)
        return ParseExit{
            UsageExitCode, {}, "octaroll: --autoplay and --script both give the input; pick one"};
    if (options.audioOut && !options.headless)
        return ParseExit{UsageExitCode, {}, "octaroll: --audio-out needs --headless"};
    // Goes through the options that cannot be combined with --deliver-reminders and names the
    // first one in use. Writing std::pair once fixes the element type for the whole list, so the
    // other entries can be plain braces. A new option that makes sense only with a game belongs
    // here too.
    if (options.deliverReminders)
        for (const auto& [given, name] : {std::pair{!options.screenshots.empty(), "--screenshot"},
                                          {options.replay.has_value(), "--replay"},
                                          {options.script.has_value(), "--script"},
                                          {options.autoplay, "--autoplay"},
                                          {options.record.has_value(), "--record"},
                                          {options.fresh, "--fresh"}})
            if (given)
                return ParseExit{
                    UsageExitCode,
                    {},
                    std::string("octaroll: --deliver-reminders runs no game; drop ") + name};
    // Comes last, so --version beside a mistake such as "--frames x" reports the mistake and exits
    // with the usage code instead of printing the version.
    if (version) return ParseExit{0, std::string("octaroll ") + OCTAROLL_VERSION + "\n", {}};
    return options;
}

}  // namespace app
