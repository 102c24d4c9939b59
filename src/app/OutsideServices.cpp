// OutsideServices: the reminder service of each kind of run, its icons, and the delivery mode.
#include "app/OutsideServices.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <system_error>

#include "app/DataFolder.h"
#include "app/PngFile.h"
#include "platform/Engine.h"
#include "platform/log/Log.h"
#include "platform/outside/LocalConsent.h"
#include "platform/outside/LocalNotifications.h"
#ifndef __EMSCRIPTEN__
#include "platform/outside/BusNotifier.h"
#include "platform/outside/UserTimers.h"
#endif
#include "platform/paint/Icon.h"
#include "platform/store/SettingsStore.h"

namespace app {

namespace {

// One icon to draw: name is the file name without ".png", and size is both width and height in
// pixels.
struct IconFile {
    const char* name;
    int size;
};
constexpr IconFile kIcons[] = {{"small_icon", 64}, {"large_icon", 256}};

// Whether folder is root itself or lies below it. The paths are compared component by component,
// not as text: with root /tmp, /tmp/run counts as inside and /tmpfiles does not. weakly_canonical
// resolves symbolic links and accepts a folder whose last parts do not exist yet.
bool Inside(const std::filesystem::path& folder, const std::filesystem::path& root) {
    std::error_code ec;
    const std::filesystem::path a = std::filesystem::weakly_canonical(folder, ec);
    const std::filesystem::path b = std::filesystem::weakly_canonical(root, ec);
    // An empty root has to be refused here: mismatch would stop at once with end == b.end(), and
    // every folder would count as inside.
    if (ec || b.empty()) return false;
    auto [end, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end();
}

#ifndef __EMSCRIPTEN__
// The running binary's path, read from the /proc link; when that cannot be read, the bare name
// "octaroll".
std::filesystem::path ThisProgram() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("octaroll") : self;
}

// The command line's choice is copied, but the preference is read again at each call, so a change
// made during the run counts without rebuilding the service. A missing key reads as 1, which means
// on. The store is held by reference and must outlive the returned function.
std::function<bool()> Enabled(const Options& options, store::SettingsStore& settings) {
    const bool allowed = options.reminders;
    return [allowed, &settings] { return allowed && settings.GetInt("Pref.Reminders", 1) != 0; };
}
#endif

}  // namespace

bool PlayersOwnLaunch(const Options& options, const std::filesystem::path& dataFolder,
                      bool windowed) {
    if (!windowed || !options.screenshots.empty() || options.script || options.autoplay ||
        options.replay || options.fresh)
        return false;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy"))
        return false;
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    // When the system names no temporary folder, the data folder counts as the player's own.
    return ec || !Inside(dataFolder, temp);
}

// For example, a debug build started by a player with --consent eea gets false, unless
// --consent-debug is given too.
bool ConsentDebugActs(const Options& options, bool playersOwn, bool debugBuild) {
    return options.consentDebug || (debugBuild && playersOwn && !options.consent);
}

bool WriteReminderIcons(const std::filesystem::path& folder, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const IconFile& icon : kIcons) {
        const std::filesystem::path file = folder / (std::string(icon.name) + ".png");
        // An icon already there is kept whatever it holds, so a changed drawing reaches a folder
        // only once the old file is gone.
        if (std::filesystem::exists(file, ec)) continue;
        // A folder that could not be created shows up here, as WritePng's error in why. The first
        // failure ends the loop.
        if (!WritePng(file, icon.size, icon.size, paint::DrawIcon(icon.size), why)) return false;
    }
    return true;
}

void SetUpOutsideServices(platform::Engine& engine, const Options& options,
                          const std::filesystem::path& dataFolder, bool playersOwn,
                          std::function<void()> attentionTaken) {
#ifdef __EMSCRIPTEN__
    // A page can neither show a reminder once it is closed nor wake the game to: in the browser
    // the reminders keep nothing and report themselves unavailable.
    (void)dataFolder;
    engine.notifications.reset();
    engine.notifications = std::make_unique<outside::LocalNotifications>(nullptr);
#else
    outside::LocalNotifications::Desktop desktop;
    // A store held in memory leaves no octaroll.db for a later --deliver-reminders to read, so
    // such a run gets neither bus nor timers.
    if (playersOwn && !engine.settings->inMemory()) {
        // Made absolute so that it still names the same folder from another working directory.
        desktop.iconFolder = std::filesystem::absolute(dataFolder) / "icons";
        if (std::string why; !WriteReminderIcons(desktop.iconFolder, why))
            logging::Warning("reminders: " + why + "; they are shown without the game's icon");
        desktop.bus = std::make_unique<outside::BusNotifier>();
        desktop.timers = std::make_unique<outside::UserTimers>(
            ThisProgram(), std::filesystem::absolute(dataFolder));
    }
    engine.notifications.reset();  // its statements live on the store's connection
    auto reminders = std::make_unique<outside::LocalNotifications>(engine.settings->database(),
                                                                   std::move(desktop));
    // Set before DeliverDue, so the first delivery already has the player's choice.
    reminders->enabled = Enabled(options, *engine.settings);
    // The first chance for reminders that came due while nothing could show them.
    reminders->DeliverDue();
    engine.notifications = std::move(reminders);
#endif

#ifdef NDEBUG
    constexpr bool debugBuild = false;
#else
    constexpr bool debugBuild = true;
#endif
    const std::string geography = options.consent.value_or(options.configGeography);
    auto consent = std::make_unique<outside::LocalConsent>(
        engine.scene, engine.settings->database(),
        geography == "eea" ? outside::DebugGeography::EEA : outside::DebugGeography::NotEEA,
        ConsentDebugActs(options, playersOwn, debugBuild));
    // Empty when the caller passed no focus hook, as RunHeadless does.
    consent->onFormShown = std::move(attentionTaken);
    engine.consent = std::move(consent);
}

int DeliverReminders(const Options& options) {
#ifdef __EMSCRIPTEN__
    (void)options;
    logging::Error("reminders: a browser has none to deliver");
    return FailureExitCode;
#else
    const Result<std::filesystem::path> folder = DataFolder(options);
    if (!folder) {
        logging::Error(folder.error());
        return FailureExitCode;
    }
    std::error_code ec;
    // Checked before the log, store and icons are touched, so a folder without a store gains no
    // files, and having nothing to show counts as success.
    if (!std::filesystem::is_regular_file(*folder / "octaroll.db", ec)) {
        logging::Info("reminders: no octaroll.db in " + folder->string() + "; nothing to show");
        return 0;
    }
    logging::OpenFile(*folder);
    auto settings = store::SettingsStore::Open(*folder);
    outside::LocalNotifications::Desktop desktop;
    desktop.iconFolder = std::filesystem::absolute(*folder) / "icons";
    if (std::string why; !WriteReminderIcons(desktop.iconFolder, why))
        logging::Warning("reminders: " + why + "; they are shown without the game's icon");
    // No timers are set here: this mode shows what is due and ends.
    desktop.bus = std::make_unique<outside::BusNotifier>();
    int shown = 0;
    {
        // The inner block destroys the service, and the bus it was given, before the log file
        // closes and while the store is still open.
        outside::LocalNotifications reminders(settings->database(), std::move(desktop));
        reminders.enabled = Enabled(options, *settings);
        shown = reminders.DeliverDue();
    }
    logging::Info("reminders: " + std::to_string(shown) + " shown");
    logging::CloseFile();
    return 0;
#endif
}

}  // namespace app
