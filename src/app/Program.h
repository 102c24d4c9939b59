// Program: one run of the program with a host, from the parsed options to the exit code.
//
// main() calls RunHeadless once. In order: the input script is read and checked (a mistake:
// one line on stderr and UsageExitCode, before anything else happens); the data folder is
// resolved and created, and the log file opened in it; the seed is chosen (from the clock when
// --seed is absent, and logged so the run can be repeated); content builds the scene; the host
// runs; with --stats the figures are printed as the last line on stdout. Returns the exit code.
#pragma once

#include <cstdint>

#include "app/HeadlessHost.h"
#include "app/Options.h"

namespace app {

// The limit of a headless run given neither --frames nor --seconds, unless its script quits.
constexpr double DefaultRunSeconds = 10.0;

int RunHeadless(const Options& options, const HeadlessHost::SceneBuilder& buildScene,
                const HeadlessHost::StatsHook& stats = {});

// A seed that differs from run to run.
uint64_t SeedFromClock();

}  // namespace app
