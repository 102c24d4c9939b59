// Options: the command line, parsed once by main() into one struct.
//
// ParseOptions never prints and never exits: it returns either the options to run with or a
// ParseExit saying what to print and which code to end with (--help and --version: their text
// on stdout and 0; a bad command line: exactly one line for stderr, "octaroll: <problem>", and
// UsageExitCode). --screenshot and --at are repeatable and pair up in order. A new option is one
// field here and one Add... line in ParseOptions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace app {

// Bad command line or bad input file: nothing ran.
constexpr int UsageExitCode = 2;
// Something failed while setting up or running.
constexpr int FailureExitCode = 1;

// One --screenshot FILE with its --at T: the frame drawn at unscaled time T, as a PNG.
struct Screenshot {
    std::filesystem::path file;
    double at = 0.0;
};

struct Replay;

struct Options {
    bool headless = false;
    // The window's size in points (--window WxH). Without --window: the size the player's window
    // last had (the stored preferences), else 540x960.
    int windowWidth = 540;
    int windowHeight = 960;
    bool windowGiven = false;
    // In the order given; a run with any runs in fixed 1/60 s frames and ends after the last.
    std::vector<Screenshot> screenshots;
    bool freeCamera = false;  // the debug camera that flies free of the player
    // Limits of the run; with both, whichever comes first stops it.
    std::optional<int64_t> frames;
    std::optional<double> seconds;  // unscaled seconds of play
    std::optional<uint64_t> seed;   // absent: taken from the clock, and reported
    std::optional<std::filesystem::path> dataDir;
    bool fresh = false;  // a new empty temporary data folder, overriding dataDir
    std::optional<std::filesystem::path> cacheDir;  // the rendered music (DataFolder.h)
    std::optional<std::filesystem::path> script;
    bool stats = false;
    bool mobile = false;    // the input reports a mobile platform: touches steer
    bool autoplay = false;  // the autopilot plays, through the input layer
    // How the autopilot steers: perfect (absent) or person.
    std::optional<std::string> autoplaySkill;
    std::optional<std::filesystem::path> record;  // write the run's input there at the end
    std::optional<std::filesystem::path> replay;  // play a recorded run back
    std::shared_ptr<const Replay> replayed;       // that run, once TakeReplayOptions read it
    // The run's music, as main decides it (and a recording keeps it): "tones" (generated),
    // "composed" (rendered before the run began) or "composed-late" (handed over by its
    // renderer while a window run goes on, at no fixed frame).
    std::string music = "tones";
    bool freeSteering = false;  // --steering free: hold to turn instead of 45-degree steps
    // --steering was given (or a replay brought its steering): it wins over the stored choice,
    // as freeSteering set does.
    bool steeringGiven = false;
    std::optional<std::filesystem::path> assets;    // default: the source tree's assets/
    std::optional<std::filesystem::path> audioOut;  // headless: the mix as a WAV file
    std::string ads = "fill";                       // the local adverts: fill, nofill or failshow
    std::string review = "ok";                      // the local review sheet: ok or fail
    // Reminders and consent.
    bool deliverReminders = false;       // show the due reminders, mark them delivered, exit
    bool reminders = true;               // --reminders off: the reminder service keeps nothing
    std::optional<std::string> consent;  // "eea" or "other"; absent: config.toml's geography
    bool consentDebug = false;           // the consent request's debug settings act
    // Not on the command line: config.toml's geography and opener schemes, set by main().
    std::string configGeography = "other";
    std::vector<std::string> openSchemes;
};

struct ParseExit {
    int code = 0;
    std::string out;    // for stdout, newline included
    std::string error;  // one line for stderr, without its newline; empty when code is 0
};

std::variant<Options, ParseExit> ParseOptions(int argc, const char* const* argv);

}  // namespace app
