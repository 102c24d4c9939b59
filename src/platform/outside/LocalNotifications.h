// LocalNotifications: reminders on this machine, kept in octaroll.db and shown through the
// desktop's notification bus.
//
// The host creates it on the SettingsStore's connection (store::SettingsStore::database()) and
// destroys it before the store. Without a connection (null) it keeps nothing: sends return 0 and
// every status is Unavailable.
//
// Tables, created at construction if missing; every value reaches SQLite as a bound parameter:
//   notification_channels(id TEXT PRIMARY KEY, name, description, grp, importance,
//     bypass_dnd, show_badge, lights, vibration, vibration_pattern, lockscreen_visibility)
//   reminders(id INTEGER PRIMARY KEY AUTOINCREMENT, channel, title, text, small_icon,
//     large_icon, fire_time TEXT (local time with its UTC offset, "2027-03-28T23:30:00+02:00"),
//     fire_utc INTEGER (Unix seconds), status TEXT ('scheduled' or 'delivered'), number,
//     auto_cancel, grp, repeat_seconds)
// A fire time is resolved in the device's time zone by clocks::WallClock::Resolve (a skipped
// wall time moves to the first that exists). Sending on a channel never registered is refused
// (0). Cancel removes the row and its timer.
//
// Desktop: with a bus, DeliverDue shows each scheduled reminder whose time has come, oldest
// first, and marks it delivered; a bus that cannot take one leaves it (and the later ones)
// scheduled for the next chance, with one info line. With timers that are Available, each sent
// reminder also gets a user timer, so that it is shown when the game is not running. Icons are
// the files <iconFolder>/<icon name>.png; urgency follows the channel's importance (UrgencyFor).
// With neither (tests, headless runs, replays), reminders are only kept.
// While `enabled` answers false (the player turned reminders off), sends keep nothing and
// return 0, and DeliverDue shows nothing. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/outside/NotificationBus.h"
#include "platform/outside/Notifications.h"

struct sqlite3;

namespace outside {

// One row of reminders.
struct StoredReminder {
    int32_t id = 0;
    std::string channel;
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    std::string fireTime;  // local, with offset
    int64_t fireUtc = 0;
    std::string status;
};

class LocalNotifications : public Notifications {
  public:
    struct Desktop {
        std::unique_ptr<NotificationBus> bus;
        std::unique_ptr<ReminderTimers> timers;
        std::filesystem::path iconFolder;
    };

    explicit LocalNotifications(sqlite3* database, Desktop desktop = {});
    ~LocalNotifications() override;
    LocalNotifications(const LocalNotifications&) = delete;
    LocalNotifications& operator=(const LocalNotifications&) = delete;

    // Null: always on.
    std::function<bool()> enabled;
    // The time a reminder is due against (Unix seconds).
    std::function<int64_t()> now = clocks::WallClock::SystemNow;

    void RegisterChannel(const NotificationChannel& channel) override;
    int32_t SendNotification(const Notification& notification,
                             const std::string& channelId) override;
    NotificationStatus CheckScheduledNotificationStatus(int32_t id) override;
    void CancelNotification(int32_t id) override;

    // Returns how many were shown.
    int DeliverDue();
    // Every row in id order.
    std::vector<StoredReminder> Reminders() const;

    // The bus's urgency for a channel's importance: none, min and low are low; default and high
    // are normal; max is critical (which a desktop keeps on screen until dismissed).
    static int UrgencyFor(int importance);

  private:
    bool On() const { return !enabled || enabled(); }
    std::string IconAddress(const std::string& name) const;

    sqlite3* db_ = nullptr;
    Desktop desktop_;
};

// "file://" and the path, with every byte outside A-Z a-z 0-9 - . _ ~ / written as %XX.
std::string FileAddress(const std::filesystem::path& path);

}  // namespace outside
