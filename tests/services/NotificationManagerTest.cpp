// NotificationManagerTest: the first launch's three reminders, kept with their exact records and
// fire times, and nothing at later launches.
#include "services/NotificationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/clock/ScopedTimeZone.h"
#include "platform/outside/LocalNotifications.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Seconds since 1970 of a UTC date and time, worked out by `date -u -d ... +%s`.
struct Launch {
    const char* what;
    const char* zone;
    int64_t utc;  // the clock's first reading; each later reading is 5 s on
    // Local times with their UTC offset, in the order of the three reminders.
    const char* fireTimes[3];
};

class NotificationManagerTest : public ::testing::Test {
  protected:
    platform::Engine engine{1};

    // Works only while the engine holds its local service. After a test has put in another kind,
    // the cast to a reference throws `std::bad_cast`.
    outside::LocalNotifications& Local() {
        return dynamic_cast<outside::LocalNotifications&>(*engine.notifications);
    }
    // A launch here is a new manager and one frame. Engine and settings stay the same between
    // calls, which is how a second call stands for a later launch.
    void LaunchOnce() {
        engine.scene.Create("Notification Manager").AddBehaviour<NotificationManager>();
        engine.Frame(kFrame);
    }
};

// Reminder n falls n calendar days after its own clock reading, at the same wall time, not n times
// 24 hours later. From 23:30:00+01:00 on 27 March the first is due at 23:30:00+02:00 on the 28th,
// only 23 hours on. The second starts from a reading 5 s later and so ends in :05.
TEST_F(NotificationManagerTest, TheFirstLaunchSchedulesThreeRemindersAtTheSameWallTime) {
    const Launch launches[] = {
        // 2027-03-27 23:30 CET; the clocks go forward in the night that follows.
        {"23:30 the night before a daylight-saving change",
         kEurope,
         1806186600,
         {"2027-03-28T23:30:00+02:00", "2027-03-29T23:30:05+02:00", "2027-03-30T23:30:10+02:00"}},
        // 2027-06-10 12:00 CEST.
        {"12:00",
         kEurope,
         1812621600,
         {"2027-06-11T12:00:00+02:00", "2027-06-12T12:00:05+02:00", "2027-06-13T12:00:10+02:00"}},
        // 2028-02-28 09:00 CET: the next day is a leap day.
        {"the day before a leap day",
         kEurope,
         1835337600,
         {"2028-02-29T09:00:00+01:00", "2028-03-01T09:00:05+01:00", "2028-03-02T09:00:10+01:00"}},
        // 2027-03-27 02:30 CET: a day later 02:30 does not exist; 03:00 is the first that does.
        {"02:30 a day before the skipped hour",
         kEurope,
         1806111000,
         {"2027-03-28T03:00:00+02:00", "2027-03-29T02:30:05+02:00", "2027-03-30T02:30:10+02:00"}},
    };
    for (const Launch& launch : launches) {
        SCOPED_TRACE(launch.what);
        // Set before the engine and the manager exist, so every local time in this round is worked
        // out in the case's zone.
        const ScopedTimeZone zone(launch.zone);
        platform::Engine e{1};
        int64_t reading = launch.utc;
        int readings = 0;
        e.wallClock.now = [&] {
            ++readings;
            // Hands out the present reading and stores the next: 1806186600, then 1806186605, then
            // 1806186610.
            return std::exchange(reading, reading + 5);
        };
        e.scene.Create("Notification Manager").AddBehaviour<NotificationManager>();
        e.Frame(kFrame);

        // One reading for each reminder. Sharing a single reading would remove the 5 s steps from
        // the expected times.
        EXPECT_EQ(readings, 3);
        EXPECT_EQ(e.settings->GetInt("NotScheduled"), 1);
        const auto rows = dynamic_cast<outside::LocalNotifications&>(*e.notifications).Reminders();
        ASSERT_EQ(rows.size(), 3u);
        const char* channels[] = {"firstNot", "secondNot", "thirdNot"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(rows[i].channel, channels[i]);
            EXPECT_EQ(rows[i].title, "Continue the adventure!");
            EXPECT_EQ(rows[i].text,
                      "If you want to continue your journey in the tunnel, adventure awaits you!");
            EXPECT_EQ(rows[i].smallIcon, "small_icon");
            EXPECT_EQ(rows[i].largeIcon, "large_icon");
            EXPECT_EQ(rows[i].fireTime, launch.fireTimes[i]);
            EXPECT_EQ(rows[i].status, "scheduled");
            EXPECT_EQ(e.notifications->CheckScheduledNotificationStatus(rows[i].id),
                      outside::NotificationStatus::Scheduled);
        }
    }
}

// `Channel` needs no launch and no service. Only the id differs with the number, and the other
// values are the same for all three.
TEST_F(NotificationManagerTest, TheChannelsAreTheDefaultChannelAtHighImportance) {
    for (int n = 1; n <= 3; ++n) {
        const outside::NotificationChannel c = NotificationManager::Channel(n);
        EXPECT_EQ(c.name, "Default Channel");
        EXPECT_EQ(c.description, "Generic notifications");
        EXPECT_EQ(c.group, "");
        EXPECT_EQ(c.importance, 4);
        EXPECT_FALSE(c.canBypassDnd || c.canShowBadge || c.enableLights || c.enableVibration);
        EXPECT_EQ(c.vibrationPattern, "");
        EXPECT_EQ(c.lockScreenVisibility, 0);
    }
    EXPECT_EQ(NotificationManager::Channel(2).id, "secondNot");
}

TEST_F(NotificationManagerTest, LaterLaunchesScheduleNothing) {
    LaunchOnce();
    ASSERT_EQ(Local().Reminders().size(), 3u);
    // Whatever became of the first ones: here all three are gone.
    for (const auto& r : Local().Reminders())
        engine.notifications->CancelNotification(r.id);
    // The reminders are gone but the stored flag is not, and it is the flag that decides, so
    // neither launch fills the gap.
    LaunchOnce();
    LaunchOnce();
    EXPECT_TRUE(Local().Reminders().empty());
}

// Erasing the settings drops the flag but leaves the reminders already held, so the second launch
// adds three to the first three.
TEST_F(NotificationManagerTest, ClearedSettingsScheduleAgain) {
    LaunchOnce();
    engine.settings->EraseAll();
    LaunchOnce();
    EXPECT_EQ(Local().Reminders().size(), 6u);
}

// Records every call with what the settings held at that moment.
class RecordingNotifications : public outside::Notifications {
  public:
    // Keeps a reference to the settings, not a copy, so each recorded call shows the flag as it
    // stood at that instant.
    explicit RecordingNotifications(store::SettingsStore& settings) : settings_(settings) {}
    std::vector<std::string> calls;
    outside::NotificationStatus answer = outside::NotificationStatus::Scheduled;
    // Ids start at 40 and rise by one, so a status or cancel call can be matched to the send that
    // produced its id.
    int32_t nextId = 40;

    void RegisterChannel(const outside::NotificationChannel& c) override {
        calls.push_back("register " + c.id + Flag());
    }
    int32_t SendNotification(const outside::Notification&, const std::string& channel) override {
        calls.push_back("send " + channel + Flag());
        return nextId++;
    }
    outside::NotificationStatus CheckScheduledNotificationStatus(int32_t id) override {
        calls.push_back("status " + std::to_string(id));
        return answer;
    }
    void CancelNotification(int32_t id) override {
        calls.push_back("cancel " + std::to_string(id));
    }

  private:
    std::string Flag() const {
        return settings_.GetInt("NotScheduled") == 1 ? " (flag stored)" : " (flag missing)";
    }
    store::SettingsStore& settings_;
};

// With the flag stored first, a launch that breaks off inside a service call would not schedule
// again next time. The list also fixes the order for each reminder: register the channel, send,
// then ask for the status of the returned id.
TEST_F(NotificationManagerTest, TheFlagIsStoredBeforeTheServiceIsCalled) {
    auto service = std::make_unique<RecordingNotifications>(*engine.settings);
    // Taken before the move, since the engine owns the recorder afterwards.
    RecordingNotifications& calls = *service;
    engine.notifications = std::move(service);
    LaunchOnce();
    const std::vector<std::string> expected = {
        "register firstNot (flag stored)",  "send firstNot (flag stored)",  "status 40",
        "register secondNot (flag stored)", "send secondNot (flag stored)", "status 41",
        "register thirdNot (flag stored)",  "send thirdNot (flag stored)",  "status 42"};
    EXPECT_EQ(calls.calls, expected);
}

// A Delivered status adds a cancel after each status call, making four calls a reminder and twelve
// in all. The cancels sit at indexes 3, 7 and 11, and the ids 40 and 42 show that each reminder
// cancels its own.
TEST_F(NotificationManagerTest, AReminderAlreadyDeliveredIsCancelled) {
    auto service = std::make_unique<RecordingNotifications>(*engine.settings);
    service->answer = outside::NotificationStatus::Delivered;
    RecordingNotifications& calls = *service;
    engine.notifications = std::move(service);
    LaunchOnce();
    ASSERT_EQ(calls.calls.size(), 12u);
    EXPECT_EQ(calls.calls[3], "cancel 40");
    EXPECT_EQ(calls.calls[11], "cancel 42");
}

// The flag is stored even though nothing was kept, so this launch still counts as the first one.
TEST_F(NotificationManagerTest, RemindersTurnedOffKeepNothingButTheFlag) {
    Local().enabled = [] { return false; };
    LaunchOnce();
    EXPECT_EQ(engine.settings->GetInt("NotScheduled"), 1);
    EXPECT_TRUE(Local().Reminders().empty());
}

// The flag does not depend on a service being there, and the missing service must not stop the
// frame.
TEST_F(NotificationManagerTest, WithoutAServiceOnlyTheFlagIsStored) {
    engine.notifications.reset();
    LaunchOnce();
    EXPECT_EQ(engine.settings->GetInt("NotScheduled"), 1);
}

}  // namespace
