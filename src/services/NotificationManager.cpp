// NotificationManager: the three reminders of the first launch.
#include "services/NotificationManager.h"

#include "platform/Engine.h"

namespace {
// Indexed by reminder number minus one, so the order here decides which channel gets the one-,
// two- and three-day reminder.
constexpr const char* kChannelIds[] = {"firstNot", "secondNot", "thirdNot"};
}

// n must be 1 to 3, as it is not checked: 1 reads entry 0, "firstNot", and 3 reads entry 2,
// "thirdNot".
outside::NotificationChannel NotificationManager::Channel(int n) {
    outside::NotificationChannel c;
    c.id = kChannelIds[n - 1];
    c.name = "Default Channel";
    c.description = "Generic notifications";
    c.importance = 4;  // high
    c.canBypassDnd = c.canShowBadge = c.enableLights = c.enableVibration = false;
    c.lockScreenVisibility = 0;  // private
    return c;
}

outside::Notification NotificationManager::Reminder(const clocks::LocalDateTime& fireTime) {
    outside::Notification n;
    n.title = "Continue the adventure!";
    n.text = "If you want to continue your journey in the tunnel, adventure awaits you!";
    n.smallIcon = "small_icon";
    n.largeIcon = "large_icon";
    n.fireTime = fireTime;
    return n;
}

void NotificationManager::Start() {
    store::SettingsStore& settings = *engine().settings;
    // A missing key reads as 0 and so counts as the first launch.
    if (settings.GetInt("NotScheduled", 0) > 0) return;
    settings.SetInt("NotScheduled", 1);
    outside::Notifications* service = engine().notifications.get();
    if (!service) return;
    for (int n = 1; n <= 3; ++n) {
        const outside::NotificationChannel channel = Channel(n);
        // The channel is registered before the reminder that names its id, because the platform
        // expects a notification's channel to exist when it is posted.
        service->RegisterChannel(channel);
        // The days are added to the local date and time, not to a count of seconds: a start on the
        // 5th at 18:30 gives 18:30 on the 6th, 7th and 8th.
        const clocks::LocalDateTime now = clocks::WallClock::Local(engine().wallClock.Now()).wall;
        const int32_t id = service->SendNotification(Reminder(now.PlusDays(n)), channel.id);
        // The id is the one the service returned for this reminder, so a cancel leaves the other
        // two alone.
        if (service->CheckScheduledNotificationStatus(id) == outside::NotificationStatus::Delivered)
            service->CancelNotification(id);
    }
}
