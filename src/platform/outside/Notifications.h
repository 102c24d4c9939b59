// Notifications: the local notification service: reminders shown on the device at a given time,
// also when the game is not running.
//
// The game holds one (the engine's) and calls it from the main thread. A channel is registered
// before notifications are sent on it (registering an identifier again replaces its record);
// SendNotification schedules one and returns its identifier, > 0, or 0 when nothing was
// scheduled; the status of an identifier answers from what the service keeps, and Cancel takes a
// notification back, scheduled or delivered. Providers keep the numbers of the service's own
// scales below, so stored records mean the same everywhere.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock/WallClock.h"

namespace outside {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    std::string group;  // empty: none
    // none 0, min 1, low 2, default 3, high 4, max 5
    int importance = 3;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    std::string vibrationPattern;  // empty: none
    // private 0, public 1, secret -1
    int lockScreenVisibility = 0;
};

struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;  // names of the game's own images ("small_icon")
    std::string largeIcon;
    clocks::LocalDateTime fireTime;  // the device's local date and time
    // The rest of the service's fields, at their zero or empty values unless set.
    int number = 0;
    bool shouldAutoCancel = false;
    std::string group;
    int64_t repeatIntervalSeconds = 0;  // 0: once
};

enum class NotificationStatus : int { Unavailable = -1, Unknown = 0, Scheduled = 1, Delivered = 2 };

class Notifications {
  public:
    virtual ~Notifications() = default;

    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    virtual int32_t SendNotification(const Notification& notification,
                                     const std::string& channelId) = 0;
    virtual NotificationStatus CheckScheduledNotificationStatus(int32_t id) = 0;
    virtual void CancelNotification(int32_t id) = 0;
};

}  // namespace outside
