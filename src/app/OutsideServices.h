// OutsideServices: which outside services a run gets, and the --deliver-reminders mode.
//
// Only a player's own launch reaches outside the game: a window on a display (not the offscreen
// or dummy driver), on a data folder of the player's (not --fresh, nothing under the system's
// temporary folder), played by a person (no --screenshot, --script, --autoplay or --replay).
// Such a launch shows the reminders that are due at once and asks the user's service manager
// for a timer per new reminder. Every other run keeps the reminders in its data folder and
// touches nothing else, so tests and CI never leave timers or notifications behind.
// Reminders are off with --reminders off or the stored preference "Pref.Reminders" = 0.
// The reminder icons are written as PNG files into <data folder>/icons (small_icon.png,
// large_icon.png), drawn by paint::DrawIcon, when missing.
// Consent: every run gets the local consent service, with --consent's geography or else
// config.toml's. The consent request's debug settings act with --consent-debug, and in a debug
// build for a player's own launch that names no --consent; never otherwise, so a release build
// never takes them silently and scripted runs see the geography they ask for.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "app/Options.h"

namespace platform {
class Engine;
}

namespace app {

bool PlayersOwnLaunch(const Options& options, const std::filesystem::path& dataFolder,
                      bool windowed);

// Whether the consent request's debug settings act in this run.
bool ConsentDebugActs(const Options& options, bool playersOwn, bool debugBuild);

// After the engine's store is open and before the scene is built: the engine's reminder and
// consent services for this run, and the opener's application schemes (once there is one).
// attentionTaken runs when a consent form goes up (the program pauses a live run with it).
void SetUpOutsideServices(platform::Engine& engine, const Options& options,
                          const std::filesystem::path& dataFolder, bool playersOwn,
                          std::function<void()> attentionTaken = {});

// Writes the icons that are missing; false with why when one cannot be written.
bool WriteReminderIcons(const std::filesystem::path& folder, std::string& why);

// --deliver-reminders: opens the data folder's store, shows the due reminders on the session
// bus, marks them delivered and returns the exit code (0 also when there was no bus: they
// wait for the next chance).
int DeliverReminders(const Options& options);

}  // namespace app
