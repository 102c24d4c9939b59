// OptionsTest: the command line, good and bad, as main() sees it.
#include "app/Options.h"

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Calls ParseOptions with hand-made command lines and checks which side of its variant comes back:
// Options for a run, or ParseExit with an exit code and the text to print. Good lines go through
// Parse; the bad ones stand in a table with the exact message each must give. Each test settles
// which alternative is held before it looks inside, or lets std::get throw and so fail the test.
std::variant<app::Options, app::ParseExit> Parse(std::initializer_list<const char*> args) {
    // The program's name takes argv[0], so the options start at index 1 as they do in main(). No
    // null pointer ends this array, so the count passed below is its only bound.
    std::vector<const char*> argv{"octaroll"};
    argv.insert(argv.end(), args.begin(), args.end());
    return app::ParseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(Options, NothingGivenIsAllDefaults) {
    const auto parsed = Parse({});
    ASSERT_TRUE(std::holds_alternative<app::Options>(parsed));
    const auto& o = std::get<app::Options>(parsed);
    EXPECT_FALSE(o.headless);
    // One failure here does not tell which field was set; the fields share a line because none of
    // them may be.
    EXPECT_FALSE(o.frames || o.seconds || o.seed || o.dataDir || o.script);
    EXPECT_FALSE(o.fresh || o.stats);
    // Nothing given: the stored steering and window are the player's.
    EXPECT_FALSE(o.steeringGiven || o.windowGiven);
}

TEST(Options, SteeringAndWindowGivenWinOverTheStoredOnes) {
    // Even the defaults, named, are this launch's.
    const auto parsed = Parse({"--steering", "fixed", "--window", "540x960"});
    ASSERT_TRUE(std::holds_alternative<app::Options>(parsed));
    const auto& o = std::get<app::Options>(parsed);
    // The value alone cannot tell a typed default from an option left out, so whether it was given
    // is kept in a flag of its own.
    EXPECT_TRUE(o.steeringGiven);
    EXPECT_FALSE(o.freeSteering);
    EXPECT_TRUE(o.windowGiven);
}

// Mixes both spellings, "--seconds=2.5" and "--frames 120", and gives the seed as 2^64 - 1, the
// largest a 64-bit seed can hold, so a detour through a signed or floating type would show.
TEST(Options, EveryOptionTogether) {
    const auto parsed =
        Parse({"--headless", "--frames", "120", "--seconds=2.5", "--seed", "18446744073709551615",
               "--data-dir", "/tmp/d", "--fresh", "--script", "run.txt", "--stats", "--mobile",
               "--steering", "free", "--assets", "/opt/octaroll"});
    // The streamed part is evaluated only when the assertion fails. That is what makes the
    // std::get for the other alternative possible here: on success it would throw.
    ASSERT_TRUE(std::holds_alternative<app::Options>(parsed))
        << std::get<app::ParseExit>(parsed).error;
    const auto& o = std::get<app::Options>(parsed);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.dataDir, std::filesystem::path("/tmp/d"));
    EXPECT_TRUE(o.fresh);
    EXPECT_EQ(o.script, std::filesystem::path("run.txt"));
    EXPECT_TRUE(o.stats);
    EXPECT_TRUE(o.mobile);
    EXPECT_TRUE(o.freeSteering);
    EXPECT_EQ(o.assets, std::filesystem::path("/opt/octaroll"));
}

// Zero is the edge of the "must not be negative" rule. It is also what the message for 1e-400 in
// the table below tells the user to give, so it has to be accepted.
TEST(Options, ZeroLimitsAndSeedAreValues) {
    const auto parsed = Parse({"--frames", "0", "--seconds", "0", "--seed", "0"});
    ASSERT_TRUE(std::holds_alternative<app::Options>(parsed));
    const auto& o = std::get<app::Options>(parsed);
    EXPECT_EQ(o.frames, 0);
    EXPECT_EQ(o.seconds, 0.0);
    EXPECT_EQ(o.seed, 0u);
}

// The arguments are bare pointers, so what they point to must live until the tests have run.
// String literals do, and so does kHugeValue, a constant at namespace scope. The message is a
// std::string because one row builds its text.
struct BadCase {
    std::vector<const char*> args;
    std::string message;
};

class OptionsRejects : public ::testing::TestWithParam<BadCase> {};

// A megabyte of digits: the message shows the start of it and its size.
const std::string kHugeValue(1 << 20, '7');

// Builds argv itself instead of calling Parse, which takes an initializer_list and so cannot be
// handed a vector from the table.
TEST_P(OptionsRejects, WithOneLineAndExitCodeTwo) {
    std::vector<const char*> argv{"octaroll"};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    const auto parsed = app::ParseOptions(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(std::holds_alternative<app::ParseExit>(parsed));
    const auto& exit = std::get<app::ParseExit>(parsed);
    EXPECT_EQ(exit.code, 2);
    EXPECT_EQ(exit.error, GetParam().message);
    // Not covered by the comparison above: a row whose expected message held a newline itself
    // would pass that one and fail here.
    EXPECT_EQ(exit.error.find('\n'), std::string::npos);
    // A refused command line has nothing for the normal output; its text belongs to error alone.
    EXPECT_TRUE(exit.out.empty());
}

// Many rows sit just past a limit: seed 18446744073709551616 is 2^64, and window sides 63 and
// 16385 are one outside 64 to 16384. The huge value is 1 << 20 = 1048576 bytes, of which 60 are
// echoed before the dots. Control bytes are echoed as escapes, a newline as \x0a, while the byte
// 0xCF passes as it is. The "--he\xcf" literal is split because the d after it would be read as
// another hex digit. A new or reworded message needs its row changed to the letter.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsRejects,
    ::testing::Values(
        BadCase{{"--frobnicate"}, "octaroll: unknown option --frobnicate (see --help)"},
        BadCase{{"--steering", "wobbly"}, "octaroll: --steering: \"wobbly\" is not fixed or free"},
        BadCase{{"--headless", "--frob=3"}, "octaroll: unknown option --frob (see --help)"},
        BadCase{{"-x"}, "octaroll: unknown option -x (see --help)"},
        BadCase{{"stray"}, "octaroll: unexpected argument \"stray\" (see --help)"},
        BadCase{{"--frames", "abc"}, "octaroll: --frames: \"abc\" is not a number"},
        BadCase{{"--frames", ""}, "octaroll: --frames: \"\" is not a number"},
        BadCase{{"--frames", "-3"}, "octaroll: --frames: \"-3\" must not be negative"},
        BadCase{{"--frames", "1.5"}, "octaroll: --frames: \"1.5\" is not a whole number"},
        BadCase{{"--frames", "12x"}, "octaroll: --frames: \"12x\" is not a number"},
        BadCase{{"--frames"}, "octaroll: --frames needs a value (see --help)"},
        BadCase{{"--frames", "1", "--frames", "2"},
                "octaroll: --frames is given more than once (see --help)"},
        BadCase{{"--seconds", "-0.5"}, "octaroll: --seconds: \"-0.5\" must not be negative"},
        BadCase{{"--seconds", "nan"}, "octaroll: --seconds: \"nan\" is not a number"},
        BadCase{{"--seconds", "1e999"}, "octaroll: --seconds: \"1e999\" is too large"},
        BadCase{{"--seconds", "1e-400"},
                "octaroll: --seconds: \"1e-400\" is too small to hold (it is all but 0); give 0 "
                "or a time of a frame or more, such as 0.02"},
        BadCase{
            {"--seed", kHugeValue.c_str()},
            "octaroll: --seed: \"" + std::string(60, '7') + "...\" (1048576 bytes) is too large"},
        BadCase{{"--steering", "left\x1b[2J"},
                "octaroll: --steering: \"left\\x1b[2J\" is not fixed or free"},
        BadCase{{"--seed", "-1"}, "octaroll: --seed: \"-1\" must not be negative"},
        // Found by the fuzzer: what was typed is echoed on one line, its control bytes written out.
        BadCase{{"--he\xcf"
                 "dl\nss"},
                "octaroll: unknown option --he\xcf"
                "dl\\x0ass (see --help)"},
        BadCase{{"--seed", "18446744073709551616"},
                "octaroll: --seed: \"18446744073709551616\" is too large"},
        BadCase{{"--headless=yes"}, "octaroll: --headless takes no value (see --help)"},
        BadCase{{"--data-dir", ""}, "octaroll: --data-dir needs a path"},
        BadCase{{"--window", "540"},
                "octaroll: --window: \"540\" is not WIDTHxHEIGHT, e.g. 540x960"},
        BadCase{{"--window", "540x"},
                "octaroll: --window: \"540x\" is not WIDTHxHEIGHT, e.g. 540x960"},
        BadCase{{"--window", "ax960"},
                "octaroll: --window: \"ax960\" is not WIDTHxHEIGHT, e.g. 540x960"},
        BadCase{{"--window", "540x960x2"},
                "octaroll: --window: \"540x960x2\" is not WIDTHxHEIGHT, e.g. 540x960"},
        BadCase{{"--window", "63x960"},
                "octaroll: --window: \"63x960\" is too small (each side 64 to 16384)"},
        BadCase{{"--window", "-540x960"},
                "octaroll: --window: \"-540x960\" is too small (each side 64 to 16384)"},
        BadCase{{"--window", "540x16385"},
                "octaroll: --window: \"540x16385\" is too large (each side 64 to 16384)"},
        BadCase{{"--window", "99999999999x10"},
                "octaroll: --window: \"99999999999x10\" is too large (each side 64 to 16384)"},
        BadCase{{"--screenshot", "a.png"},
                "octaroll: --screenshot and --at come in pairs: 1 --screenshot but 0 --at"},
        BadCase{{"--screenshot", "a.png", "--at", "1", "--at", "2"},
                "octaroll: --screenshot and --at come in pairs: 1 --screenshot but 2 --at"},
        BadCase{{"--screenshot", "a.png", "--at", "soon"},
                "octaroll: --at: \"soon\" is not a number"},
        BadCase{{"--screenshot", "a.png", "--at", "-1"},
                "octaroll: --at: \"-1\" must not be negative"},
        BadCase{{"--screenshot", "", "--at", "1"}, "octaroll: --screenshot needs a path"},
        BadCase{{"--screenshot", "a.png", "--at", "1", "--screenshot", "a.png", "--at", "2"},
                "octaroll: --screenshot: \"a.png\" is given twice"},
        BadCase{{"--screenshot"}, "octaroll: --screenshot needs a value (see --help)"},
        BadCase{{"--headless", "--screenshot", "a.png", "--at", "1"},
                "octaroll: --screenshot reads the drawn frame, which needs the window host; drop "
                "--headless"},
        BadCase{{"--free-camera=1"}, "octaroll: --free-camera takes no value (see --help)"},
        BadCase{{"--audio-out", "run.wav"}, "octaroll: --audio-out needs --headless"},
        BadCase{{"--headless", "--audio-out", ""}, "octaroll: --audio-out needs a path"},
        BadCase{{"--reminders", "maybe"}, "octaroll: --reminders: \"maybe\" is not on or off"},
        BadCase{{"--consent", "EEA"}, "octaroll: --consent: \"EEA\" is not eea or other"},
        BadCase{{"--deliver-reminders", "--fresh"},
                "octaroll: --deliver-reminders runs no game; drop --fresh"},
        BadCase{{"--deliver-reminders", "--autoplay"},
                "octaroll: --deliver-reminders runs no game; drop --autoplay"},
        BadCase{{"--autoplay", "--autoplay-skill", "expert"},
                "octaroll: --autoplay-skill: \"expert\" is not perfect or person"},
        BadCase{{"--autoplay-skill", "person"}, "octaroll: --autoplay-skill needs --autoplay"},
        // A bad option wins over --version: the command line is wrong as a whole.
        BadCase{{"--version", "--frames", "x"}, "octaroll: --frames: \"x\" is not a number"}));

// 540x960 is also the example given in the --window messages of the table above, so a change of
// the default touches both places.
TEST(Options, WindowSizeDefaultsToPortraitAndTakesEitherX) {
    const auto defaults = Parse({});
    ASSERT_TRUE(std::holds_alternative<app::Options>(defaults));
    EXPECT_EQ(std::get<app::Options>(defaults).windowWidth, 540);
    EXPECT_EQ(std::get<app::Options>(defaults).windowHeight, 960);
    for (const char* text : {"1280x720", "1280X720"}) {
        const auto parsed = Parse({"--window", text});
        ASSERT_TRUE(std::holds_alternative<app::Options>(parsed)) << text;
        EXPECT_EQ(std::get<app::Options>(parsed).windowWidth, 1280);
        EXPECT_EQ(std::get<app::Options>(parsed).windowHeight, 720);
    }
    // Both limits are themselves allowed, the smallest for one side and the largest for the other;
    // the table above has the values one step outside. The "=" form is taken here as well.
    const auto edges = Parse({"--window=64x16384"});
    ASSERT_TRUE(std::holds_alternative<app::Options>(edges));
    EXPECT_EQ(std::get<app::Options>(edges).windowWidth, 64);
    EXPECT_EQ(std::get<app::Options>(edges).windowHeight, 16384);
}

// The first --screenshot belongs to the first --at, the second to the second, however the two are
// mixed: here the second time, 0, comes before its file. The command line is wrong only if the
// counts differ.
TEST(Options, ScreenshotsPairWithTheirTimesInTheOrderGiven) {
    const auto parsed = Parse({"--screenshot", "late.png", "--at", "7.5", "--at=0",
                               "--screenshot=first.png", "--free-camera", "--autoplay"});
    ASSERT_TRUE(std::holds_alternative<app::Options>(parsed))
        << std::get<app::ParseExit>(parsed).error;
    const auto& o = std::get<app::Options>(parsed);
    ASSERT_EQ(o.screenshots.size(), 2u);
    // The list is not sorted by time: late.png at 7.5 stays ahead of first.png at 0.
    EXPECT_EQ(o.screenshots[0].file, std::filesystem::path("late.png"));
    EXPECT_EQ(o.screenshots[0].at, 7.5);
    EXPECT_EQ(o.screenshots[1].file, std::filesystem::path("first.png"));
    EXPECT_EQ(o.screenshots[1].at, 0.0);
    EXPECT_TRUE(o.freeCamera);
    // The parsed temporary lives until the end of the statement, long enough to read one field
    // from it.
    EXPECT_FALSE(std::get<app::Options>(Parse({})).freeCamera);
    EXPECT_TRUE(std::get<app::Options>(Parse({})).screenshots.empty());
}

TEST(Options, RemindersAndConsent) {
    // Takes the Options out by value, because the variant from Parse is gone after this line.
    // Should the parse fail, std::get throws and the test fails with it.
    const auto defaults = std::get<app::Options>(Parse({}));
    // Reminders are on unless turned off, unlike the switches on the next line, so "off" is the
    // value that proves the option is read.
    EXPECT_TRUE(defaults.reminders);
    EXPECT_FALSE(defaults.deliverReminders || defaults.consentDebug || defaults.consent);
    // --deliver-reminders is accepted beside the reminder, consent and folder options, though the
    // table shows it refusing --fresh and --autoplay.
    const auto parsed = Parse({"--reminders", "off", "--consent=eea", "--consent-debug",
                               "--deliver-reminders", "--data-dir", "d"});
    ASSERT_TRUE(std::holds_alternative<app::Options>(parsed))
        << std::get<app::ParseExit>(parsed).error;
    const auto& o = std::get<app::Options>(parsed);
    EXPECT_FALSE(o.reminders);
    // Lower case is the only accepted form; the table refuses "EEA".
    EXPECT_EQ(o.consent, "eea");
    EXPECT_TRUE(o.consentDebug && o.deliverReminders);
    EXPECT_TRUE(std::get<app::Options>(Parse({"--reminders=on"})).reminders);
}

// Asking for the version is not an error, yet it comes back as a ParseExit, because there is no
// run to start. The code and the empty error tell it from a refusal.
TEST(Options, VersionPrintsNameAndVersionAndExitsZero) {
    const auto parsed = Parse({"--version"});
    ASSERT_TRUE(std::holds_alternative<app::ParseExit>(parsed));
    const auto& exit = std::get<app::ParseExit>(parsed);
    EXPECT_EQ(exit.code, 0);
    // The version comes from OCTAROLL_VERSION, so raising it needs no edit here. The first literal
    // is made a std::string so that + can join the parts.
    EXPECT_EQ(exit.out, std::string("octaroll ") + OCTAROLL_VERSION + "\n");
    EXPECT_TRUE(exit.error.empty());
}

// Looks only for the names, so wording and order of the help are free to change. An option is held
// to this once its name is in the list.
TEST(Options, HelpListsTheOptionsAndExitsZero) {
    const auto parsed = Parse({"--help"});
    ASSERT_TRUE(std::holds_alternative<app::ParseExit>(parsed));
    const auto& exit = std::get<app::ParseExit>(parsed);
    EXPECT_EQ(exit.code, 0);
    for (const char* name :
         {"--headless", "--frames", "--seconds", "--seed", "--data-dir", "--fresh", "--script",
          "--stats", "--version", "--window", "--screenshot", "--at", "--free-camera"})
        EXPECT_NE(exit.out.find(name), std::string::npos) << name;
    EXPECT_TRUE(exit.out.ends_with("\n"));
}

}  // namespace
