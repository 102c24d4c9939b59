// NotificationBus: where a due reminder is shown on the desktop, and the user timers that wake
// the game to show one while it is not running.
//
// LocalNotifications owns one of each, or none (then it only keeps the reminders). Both are
// called on the main thread and never throw. Neither being reachable is a normal state of a
// machine (no session bus, no user service manager): they say why in `why` and the reminder
// waits for the next chance.
#pragma once

#include <cstdint>
#include <string>

namespace outside {

// One reminder as the desktop shows it.
struct ShownNotification {
    int32_t id = 0;  // the reminder's own identifier
    std::string appName;
    std::string title;
    std::string text;
    std::string appIcon;    // file:// address of the small icon, or empty
    std::string imagePath;  // file:// address of the large icon, or empty
    int urgency = 1;        // the bus's scale: low 0, normal 1, critical 2
};

class NotificationBus {
  public:
    virtual ~NotificationBus() = default;
    // True when the desktop took the notification.
    virtual bool Show(const ShownNotification& notification, std::string& why) = 0;
};

class ReminderTimers {
  public:
    virtual ~ReminderTimers() = default;
    // Whether this session has a service manager to ask.
    virtual bool Available() = 0;
    // A timer that shows reminder `id` at `utc` (Unix seconds); false with why when refused.
    virtual bool Request(int32_t id, int64_t utc, std::string& why) = 0;
    // Removes the timer of reminder `id`, if there is one.
    virtual void Cancel(int32_t id) = 0;
};

}  // namespace outside
