// Program: one run of the program with a host, from the parsed options to the exit code.
//
// main() calls RunProgram once: headless with --headless, else in a window (WindowHost). Tests
// call RunHeadless, which is RunProgram without a window whatever the options say. In order:
// SIGINT, SIGTERM and SIGHUP are taken over (StopSignals: they end the run like a quit); the
// input script and the replay are read and checked (a mistake: one line on stderr and
// UsageExitCode, before anything else happens); with a window, SDL's video starts (no display:
// one line saying so and how to do without, UsageExitCode; with --screenshot the offscreen
// driver is used unless SDL_VIDEODRIVER names one); the data folder is resolved and created
// (DataFolder.h), and the log file opened in it; the seed is chosen (from the clock when --seed
// is absent, and logged so the run can be repeated); a replay's settings go into a temporary
// store; content builds the scene; the host runs (in a window: the renderer starts before the
// scene is built, the opener is SDL's, a lost focus calls focusLost with the engine) for the
// limits given, or a replay's own length; --record writes the run (Replay.h) and fails the run
// when it cannot; with --stats the figures are printed as the last line on stdout
// (eventsLogged counts the events this run logged, not those the data folder kept from earlier
// runs, so that a replay in a temporary folder prints the line its recording printed).
// Every way out, an error or an exception included, closes the store and the log and removes a
// temporary data folder; after a stop signal RunProgram then ends the program by that signal.
// Returns the exit code: a window run also fails (FailureExitCode) when a screenshot could not
// be written or never came.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "app/HeadlessHost.h"
#include "app/Options.h"

namespace app {

// The limit of a headless run given neither --frames nor --seconds, unless its script quits.
constexpr double DefaultRunSeconds = 10.0;

using FocusHook = std::function<void(platform::Engine&)>;

int RunProgram(const Options& options, const HeadlessHost::SceneBuilder& buildScene,
               const HeadlessHost::StatsHook& stats = {}, const FocusHook& focusLost = {});
int RunHeadless(const Options& options, const HeadlessHost::SceneBuilder& buildScene,
                const HeadlessHost::StatsHook& stats = {});

// The folder of levels.toml, config.toml, shaders/ and music/ (FindAssets in AssetsFolder.h);
// empty when there is none.
std::filesystem::path AssetsFolder(const Options& options);

// A seed that differs from run to run.
uint64_t SeedFromClock();

}  // namespace app
