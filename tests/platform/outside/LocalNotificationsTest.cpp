// LocalNotificationsTest: reminders kept in the database, shown through a real session bus (a
// private one, with a recording notification server), and their user timers' command lines.
#include "platform/outside/LocalNotifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock/ScopedTimeZone.h"
#include "platform/log/Log.h"
#include "platform/outside/BusNotifier.h"
#include "platform/outside/SessionBus.h"
#include "platform/outside/UserTimers.h"
#include "platform/store/SettingsStore.h"

namespace {

using outside::LocalNotifications;
using outside::NotificationStatus;

// 2027-01-15 12:00:00 CET.
constexpr int64_t kNoon = 1800010800;

// Takes the place of the real command runner: it starts no process, notes each argument list and
// returns a fixed exit code.
class RecordingRunner : public outside::CommandRunner {
  public:
    // The list belongs to the test, because the runner itself is moved into UserTimers and out of
    // reach. It must therefore outlive the runner.
    explicit RecordingRunner(std::vector<std::vector<std::string>>& runs, int exitCode = 0)
        : runs_(runs), exitCode_(exitCode) {}
    int Run(const std::vector<std::string>& argv, std::string& why) override {
        runs_.push_back(argv);
        // A reason is given only on failure; on success the caller's string is left alone.
        if (exitCode_ != 0) why = argv[0] + " said no (1)";
        return exitCode_;
    }

  private:
    std::vector<std::vector<std::string>>& runs_;
    int exitCode_;
};

// Fixture with a fixed time zone, an in-memory store and a list of logged errors. Its helpers
// build the channel, the reminders and a desktop that talks to the bus.
class LocalNotificationsTest : public ::testing::Test {
  protected:
    // Declared first, so it is in force before the other members exist and until they are gone.
    // Fire times are local, and their UTC values depend on it.
    const ScopedTimeZone zone{kEurope};
    store::SettingsStore settings;  // in memory
    std::vector<std::string> errors;

    void SetUp() override {
        // Only errors are kept, so an empty list doesn't mean that no warnings were logged.
        logging::SetCapture([this](logging::Level level, std::string_view line) {
            if (level == logging::Level::Error) errors.emplace_back(line);
        });
    }
    void TearDown() override { logging::SetCapture(nullptr); }

    static outside::NotificationChannel Channel(int importance = 4) {
        outside::NotificationChannel c;
        c.id = "firstNot";
        c.name = "Default Channel";
        c.importance = importance;
        return c;
    }
    // The time is wall clock time in the fixture's zone: noon in January is 11:00 UTC, noon in
    // July is 10:00 UTC.
    static outside::Notification At(clocks::LocalDateTime when, const std::string& title) {
        outside::Notification n;
        n.title = title;
        n.text = "adventure awaits";
        n.smallIcon = "small_icon";
        n.largeIcon = "large_icon";
        n.fireTime = when;
        return n;
    }
    // The default folder has a space in it, so icon addresses need percent-encoding. No timers are
    // set up here.
    static LocalNotifications::Desktop WithBus(const std::filesystem::path& icons = "/icons here") {
        LocalNotifications::Desktop d;
        d.bus = std::make_unique<outside::BusNotifier>();
        d.iconFolder = icons;
        return d;
    }
    // Reminders shown on the session bus, at noon, with the channel registered.
    std::unique_ptr<LocalNotifications> OnTheBus() {
        // Rows go into the fixture's own store, which outlives the object returned here.
        auto n = std::make_unique<LocalNotifications>(settings.database(), WithBus());
        // Pins the clock, so what counts as due doesn't depend on when the tests run.
        n->now = [] { return kNoon; };
        n->RegisterChannel(Channel());
        return n;
    }
};

TEST_F(LocalNotificationsTest, ADueReminderIsShownOnTheSessionBusOnceAndMarkedDelivered) {
    // Must exist before the reminders are sent, so they reach this private bus and not the user's.
    // Declared first, it is also destroyed after them.
    bustest::PrivateDesktop desktop;
    ASSERT_TRUE(desktop.ready()) << "dbus-daemon or the server did not start";
    bustest::NotificationServer& server = desktop.server;
    const std::unique_ptr<LocalNotifications> reminders = OnTheBus();
    LocalNotifications& n = *reminders;
    // One minute before the pinned noon, so already due. The next one is a full day ahead and must
    // be left alone.
    const int32_t due = n.SendNotification(At({2027, 1, 15, 11, 59, 0}, "Due"), "firstNot");
    const int32_t later = n.SendNotification(At({2027, 1, 16, 12, 0, 0}, "Later"), "firstNot");
    ASSERT_GT(due, 0);

    // Returns how many reminders were shown, not how many are kept.
    EXPECT_EQ(n.DeliverDue(), 1);
    const std::vector<bustest::Received> got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].appName, "Octaroll");
    // Zero asks for a new notification instead of replacing one already on screen.
    EXPECT_EQ(got[0].replacesId, 0u);
    EXPECT_EQ(got[0].summary, "Due");
    EXPECT_EQ(got[0].body, "adventure awaits");
    // The bare icon name gains the folder, the .png ending and a file address, with the space
    // written as %20.
    EXPECT_EQ(got[0].appIcon, "file:///icons%20here/small_icon.png");
    EXPECT_EQ(got[0].hints.at("image-path"), "file:///icons%20here/large_icon.png");
    EXPECT_EQ(got[0].hints.at("urgency"), "1");  // high importance: normal urgency
    EXPECT_TRUE(got[0].actions.empty());
    // In the desktop notification protocol, -1 leaves it to the server how long the message stays.
    EXPECT_EQ(got[0].timeout, -1);
    EXPECT_EQ(n.CheckScheduledNotificationStatus(due), NotificationStatus::Delivered);
    EXPECT_EQ(n.CheckScheduledNotificationStatus(later), NotificationStatus::Scheduled);

    EXPECT_EQ(n.DeliverDue(), 0);  // nothing shown twice
    EXPECT_EQ(server.received().size(), 1u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(LocalNotificationsTest, WithoutABusOrAServerRemindersWaitAndNothingIsAnError) {
    // Only a bus, with nothing on it to receive notifications.
    bustest::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().empty());
    struct Case {
        const char* what;
        std::string address;
    };
    // Two different failures: in the first there is nothing to connect to, in the second the
    // connection works but nobody answers the call.
    const Case cases[] = {
        {"no session bus", "unix:path=/nonexistent/octaroll-test/bus"},
        {"a bus without a notification server", bus.address()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lasts for one pass and has to be set before the service is used. Each pass also gets its
        // own store, so no rows carry over.
        const bustest::ScopedBusAddress env(c.address);
        store::SettingsStore s;
        LocalNotifications n(s.database(), WithBus());
        n.now = [] { return kNoon; };
        n.RegisterChannel(Channel());
        const int32_t id = n.SendNotification(At({2027, 1, 15, 8, 0, 0}, "Due"), "firstNot");
        // Four hours overdue but not shown, so the status stays Scheduled and a later delivery can
        // still pick it up.
        EXPECT_EQ(n.DeliverDue(), 0);
        EXPECT_EQ(n.CheckScheduledNotificationStatus(id), NotificationStatus::Scheduled);
    }
    // The text after << is evaluated only on failure, so front is never called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(LocalNotificationsTest, ImportanceMapsToTheBusUrgency) {
    // Indexed by importance. Default and high share normal urgency, and only max becomes critical.
    const int expected[] = {0, 0, 0, 1, 1, 2};  // none, min, low, default, high, max
    for (int importance = 0; importance <= 5; ++importance)
        EXPECT_EQ(LocalNotifications::UrgencyFor(importance), expected[importance]) << importance;
}

TEST_F(LocalNotificationsTest, EachReminderAsksForAUserTimerWithAFixedArgumentList) {
    // Declared before the service, because the runner inside it writes here until the service is
    // gone.
    std::vector<std::vector<std::string>> runs;
    LocalNotifications::Desktop d;
    // The data folder contains a semicolon and a command on purpose. It has to arrive as one plain
    // argument, which holds only if no shell reads the line. The last argument says that a service
    // manager is present.
    auto timers = std::make_unique<outside::UserTimers>(
        "/opt/octaroll/bin/octaroll", "/home/player/.local/share/octaroll; rm -rf ~",
        std::make_unique<RecordingRunner>(runs), [] { return true; });
    // Taken before the move below, which leaves timers empty. The 1 predicts the first id in a
    // fresh store.
    const std::string unit = timers->UnitName(1);
    d.timers = std::move(timers);
    LocalNotifications n(settings.database(), std::move(d));
    n.RegisterChannel(Channel());
    // 23:30 CEST is 21:30 UTC.
    const int32_t id = n.SendNotification(At({2027, 3, 28, 23, 30, 0}, "R"), "firstNot");
    // The expected lists are built on the predicted id, so a different one ends the test here.
    ASSERT_EQ(id, 1);
    EXPECT_TRUE(unit.starts_with("octaroll-reminder-")) << unit;
    EXPECT_TRUE(unit.ends_with("-1")) << unit;
    // The time is given in UTC, so the timer doesn't depend on the manager's zone. Summer time
    // began that same morning, so the offset is +2 hours; the previous day's offset would give
    // 22:30. The "--" ends systemd-run's own options, leaving the rest to the program.
    const std::vector<std::string> request = {"systemd-run",
                                              "--user",
                                              "--quiet",
                                              "--no-block",
                                              "--collect",
                                              "--unit=" + unit,
                                              "--description=Octaroll reminder",
                                              "--on-calendar=2027-03-28 21:30:00 UTC",
                                              "--",
                                              "/opt/octaroll/bin/octaroll",
                                              "--deliver-reminders",
                                              "--data-dir",
                                              "/home/player/.local/share/octaroll; rm -rf ~"};
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], request);

    // Cancelling stops the timer unit, under the name used to create it, and removes the row, so
    // the status turns Unknown.
    n.CancelNotification(id);
    ASSERT_EQ(runs.size(), 2u);
    const std::vector<std::string> cancel = {"systemctl",  "--user", "--quiet",
                                             "--no-block", "stop",   unit + ".timer"};
    EXPECT_EQ(runs[1], cancel);
    EXPECT_EQ(n.CheckScheduledNotificationStatus(id), NotificationStatus::Unknown);
}

TEST_F(LocalNotificationsTest, TwoDataFoldersNeverShareATimer) {
    std::vector<std::vector<std::string>> runs;
    outside::UserTimers a("octaroll", "/a", std::make_unique<RecordingRunner>(runs));
    outside::UserTimers b("octaroll", "/b", std::make_unique<RecordingRunner>(runs));
    EXPECT_NE(a.UnitName(1), b.UnitName(1));
    // The name depends on the data folder and the id, not on the program's path. A timer can
    // therefore still be found and cancelled after the program has moved.
    EXPECT_EQ(a.UnitName(1), outside::UserTimers("x", "/a").UnitName(1));
}

TEST_F(LocalNotificationsTest, WithoutAServiceManagerOrWhenItRefusesTheReminderIsStillKept) {
    for (const bool available : {false, true}) {
        SCOPED_TRACE(available ? "a manager that refuses" : "no manager");
        std::vector<std::vector<std::string>> runs;
        store::SettingsStore s;
        LocalNotifications::Desktop d;
        // The runner fails each command with exit code 1, and the last argument decides whether a
        // manager is there at all.
        d.timers = std::make_unique<outside::UserTimers>("octaroll", "/data",
                                                         std::make_unique<RecordingRunner>(runs, 1),
                                                         [available] { return available; });
        LocalNotifications n(s.database(), std::move(d));
        n.RegisterChannel(Channel());
        const int32_t id = n.SendNotification(At({2027, 1, 16, 12, 0, 0}, "R"), "firstNot");
        // The row is what counts. A missing timer doesn't undo it, and the sender still gets a
        // usable id.
        EXPECT_EQ(n.CheckScheduledNotificationStatus(id), NotificationStatus::Scheduled);
        // Without a manager no command is tried. One that refuses is asked once, with no second
        // attempt.
        EXPECT_EQ(runs.size(), available ? 1u : 0u);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(LocalNotificationsTest, CancellingADeliveredReminderForgetsIt) {
    bustest::PrivateDesktop desktop;
    ASSERT_TRUE(desktop.ready());
    const std::unique_ptr<LocalNotifications> reminders = OnTheBus();
    LocalNotifications& n = *reminders;
    // A day overdue at the pinned noon, so it is delivered at once and its row is marked before
    // the cancel.
    const int32_t id = n.SendNotification(At({2027, 1, 14, 12, 0, 0}, "Old"), "firstNot");
    ASSERT_EQ(n.DeliverDue(), 1);
    n.CancelNotification(id);
    // The row is removed, not kept as delivered, so the id is no longer known.
    EXPECT_EQ(n.CheckScheduledNotificationStatus(id), NotificationStatus::Unknown);
    EXPECT_TRUE(n.Reminders().empty());
}

TEST_F(LocalNotificationsTest, WithoutAStoreEveryStatusIsUnavailableAndNothingIsKept) {
    LocalNotifications n(nullptr);
    n.RegisterChannel(Channel());
    // Zero stands for "not kept"; real ids start above it.
    EXPECT_EQ(n.SendNotification(At({2027, 1, 16, 12, 0, 0}, "R"), "firstNot"), 0);
    // Without a store the answer is Unavailable, which callers can tell from Unknown, the answer
    // for an id a working store doesn't have.
    EXPECT_EQ(n.CheckScheduledNotificationStatus(1), NotificationStatus::Unavailable);
    EXPECT_EQ(n.DeliverDue(), 0);
}

TEST_F(LocalNotificationsTest, TurnedOffItKeepsAndShowsNothing) {
    bustest::PrivateDesktop desktop;
    ASSERT_TRUE(desktop.ready());
    bustest::NotificationServer& server = desktop.server;
    const std::unique_ptr<LocalNotifications> reminders = OnTheBus();
    LocalNotifications& n = *reminders;
    n.SendNotification(At({2027, 1, 14, 12, 0, 0}, "Kept while on"), "firstNot");
    // The switch is asked again on later calls, so changing this variable is enough to turn the
    // service off and on.
    bool on = false;
    n.enabled = [&on] { return on; };
    EXPECT_EQ(n.SendNotification(At({2027, 1, 14, 12, 0, 0}, "While off"), "firstNot"), 0);
    EXPECT_EQ(n.DeliverDue(), 0);
    // Turning it off blocks new rows and delivery but leaves the existing row in place.
    EXPECT_EQ(n.Reminders().size(), 1u);
    on = true;
    // Only the earlier reminder appears. The one sent while off was never stored, so it can't turn
    // up late.
    EXPECT_EQ(n.DeliverDue(), 1);
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].summary, "Kept while on");
}

TEST_F(LocalNotificationsTest, SendingOnAnUnknownChannelKeepsNothingAndSaysSo) {
    // A store but no bus and no timers, and no channel is registered.
    LocalNotifications n(settings.database());
    EXPECT_EQ(n.SendNotification(At({2027, 1, 16, 12, 0, 0}, "R"), "nobody"), 0);
    EXPECT_TRUE(n.Reminders().empty());
    // The error names the channel, so a mistyped id can be found from the log.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no channel nobody"), std::string::npos) << errors[0];
}

TEST_F(LocalNotificationsTest, TheRowsKeepTheFireTimeWithItsOffset) {
    LocalNotifications n(settings.database());
    n.RegisterChannel(Channel());
    // In July the zone is two hours ahead of UTC, against one hour in January, so the offset must
    // come from the reminder's own date.
    n.SendNotification(At({2027, 7, 1, 8, 0, 0}, "Summer"), "firstNot");
    const auto rows = n.Reminders();
    ASSERT_EQ(rows.size(), 1u);
    // The text keeps the local time and its offset, while fireUtc holds the same moment as a plain
    // number of seconds.
    EXPECT_EQ(rows[0].fireTime, "2027-07-01T08:00:00+02:00");
    EXPECT_EQ(rows[0].fireUtc, 1814421600);  // 06:00 UTC
}

}  // namespace
