// NotificationManager: on the very first launch, schedules three reminders inviting the player
// back, one, two and three days later, and never again.
//
// Before its first frame: if "NotScheduled" is set, nothing; else it stores 1 there first (so a
// failing service is not retried at the next launch), then for "firstNot", "secondNot" and
// "thirdNot" registers the channel, sends the reminder at the same wall-clock time n days on
// (one reading of the device's clock each) and cancels it at once should it already be
// delivered. Without a notification service it stores the flag and stops there.
#pragma once

#include "platform/outside/Notifications.h"
#include "platform/scene/Behaviour.h"

class NotificationManager : public scene::Behaviour {
  public:
    void Start() override;

    // The records it hands to the service for reminder n (1..3), fired at `fireTime`.
    static outside::NotificationChannel Channel(int n);
    static outside::Notification Reminder(const clocks::LocalDateTime& fireTime);
};
