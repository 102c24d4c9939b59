// LocalNotifications: the reminders table, their timers, and showing the due ones.
#include "platform/outside/LocalNotifications.h"

#include <utility>

#include "platform/log/Log.h"
#include "platform/outside/Opener.h"
#include "platform/store/Statement.h"

namespace outside {

namespace {

// Keeps channels and reminders in two SQLite tables and hands the due ones to the desktop's bus.
// Sending stores the row first and then asks for a timer under the row's id. DeliverDue later
// picks the scheduled rows whose time has come, shows them and marks them delivered. The row's
// status decides what is still to be shown; a timer is only an additional way to get there. If the
// tables can't be created, db_ becomes null and the methods return early, as they do without a
// connection.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS notification_channels(id TEXT PRIMARY KEY, name TEXT, "
    "description TEXT, grp TEXT, importance INTEGER, bypass_dnd INTEGER, show_badge INTEGER, "
    "lights INTEGER, vibration INTEGER, vibration_pattern TEXT, lockscreen_visibility INTEGER);"
    "CREATE TABLE IF NOT EXISTS reminders(id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "channel TEXT NOT NULL, title TEXT, text TEXT, small_icon TEXT, large_icon TEXT, "
    "fire_time TEXT NOT NULL, fire_utc INTEGER NOT NULL, status TEXT NOT NULL, number INTEGER, "
    "auto_cancel INTEGER, grp TEXT, repeat_seconds INTEGER)";

// These words are both stored in the status column and compared with it. Changing one would strand
// existing rows: DeliverDue would no longer select them and their status would read as Unknown.
constexpr const char* kScheduled = "scheduled";
constexpr const char* kDelivered = "delivered";

}  // namespace

std::string FileAddress(const std::filesystem::path& path) {
    return "file://" + Opener::PercentEncode(path.string(), "-._~/");
}

LocalNotifications::LocalNotifications(sqlite3* database, Desktop desktop)
    : db_(database), desktop_(std::move(desktop)) {
    if (!db_) return;
    std::string error;
    if (!store::Statement::Exec(db_, kCreate, error)) {
        logging::Error("reminders: cannot set up their tables (" + error +
                       "); no reminder will be kept");
        db_ = nullptr;
    }
}

LocalNotifications::~LocalNotifications() = default;

// 2 gives 0, 3 and 4 give 1, and 5 gives 2. Values outside the scale aren't refused: negatives
// count as low and larger ones as critical.
int LocalNotifications::UrgencyFor(int importance) {
    if (importance <= 2) return 0;
    if (importance <= 4) return 1;
    return 2;
}

void LocalNotifications::RegisterChannel(const NotificationChannel& c) {
    if (!db_ || !On()) return;
    // There is no column list, so the values must follow the column order in kCreate. Registering
    // an id again replaces its whole row.
    store::Statement s(db_,
                       "INSERT OR REPLACE INTO notification_channels VALUES(?1, ?2, ?3, ?4, ?5, "
                       "?6, ?7, ?8, ?9, ?10, ?11)");
    s.Bind(1, c.id).Bind(2, c.name).Bind(3, c.description).Bind(4, c.group);
    s.Bind(5, int64_t{c.importance}).Bind(6, int64_t{c.canBypassDnd});
    s.Bind(7, int64_t{c.canShowBadge}).Bind(8, int64_t{c.enableLights});
    s.Bind(9, int64_t{c.enableVibration}).Bind(10, c.vibrationPattern);
    s.Bind(11, int64_t{c.lockScreenVisibility});
    if (!s.Run()) logging::Error("reminders: cannot register channel " + c.id + ": " + s.error());
}

int32_t LocalNotifications::SendNotification(const Notification& n, const std::string& channelId) {
    if (!db_ || !On()) return 0;
    {
        // The table has no foreign key on channel, so this lookup is what enforces a known one.
        // The block ends the statement's life before the insert.
        store::Statement known(db_, "SELECT 1 FROM notification_channels WHERE id = ?1");
        if (!known.Bind(1, channelId).Step()) {
            logging::Error("reminders: no channel " + channelId + "; the reminder is not kept");
            return 0;
        }
    }
    // Resolved once, so that the readable fire_time and the fire_utc used for comparing and for
    // the timer describe the same instant.
    const clocks::LocalInstant at = clocks::WallClock::Resolve(n.fireTime);
    store::Statement s(db_,
                       "INSERT INTO reminders(channel, title, text, small_icon, large_icon, "
                       "fire_time, fire_utc, status, number, auto_cancel, grp, repeat_seconds) "
                       "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    s.Bind(1, channelId).Bind(2, n.title).Bind(3, n.text).Bind(4, n.smallIcon);
    s.Bind(5, n.largeIcon).Bind(6, at.Iso()).Bind(7, at.utc).Bind(8, kScheduled);
    s.Bind(9, int64_t{n.number}).Bind(10, int64_t{n.shouldAutoCancel}).Bind(11, n.group);
    s.Bind(12, n.repeatIntervalSeconds);
    if (!s.Run()) {
        logging::Error("reminders: cannot keep a reminder: " + s.error());
        return 0;
    }
    // Must be read before anything else inserts on this connection. AUTOINCREMENT starts at 1 and
    // doesn't reuse ids, so 0 is free to mean failure and the id of a cancelled reminder won't
    // turn up on a new one.
    const auto id = static_cast<int32_t>(store::Statement::LastInsertId(db_));
    if (desktop_.timers && desktop_.timers->Available()) {
        std::string why;
        // A refused timer doesn't fail the send: the row is stored, and DeliverDue finds it once
        // it is due.
        if (!desktop_.timers->Request(id, at.utc, why))
            logging::Info("reminders: no timer for reminder " + std::to_string(id) + " (" + why +
                          "); it is shown at the next chance");
    }
    return id;
}

NotificationStatus LocalNotifications::CheckScheduledNotificationStatus(int32_t id) {
    if (!db_) return NotificationStatus::Unavailable;
    store::Statement s(db_, "SELECT status FROM reminders WHERE id = ?1");
    // No row means the id was never given out or its reminder was cancelled; the two can't be told
    // apart.
    if (!s.Bind(1, int64_t{id}).Step()) return NotificationStatus::Unknown;
    const std::string status = s.Text(0);
    if (status == kScheduled) return NotificationStatus::Scheduled;
    if (status == kDelivered) return NotificationStatus::Delivered;
    return NotificationStatus::Unknown;
}

// Doesn't ask On(), so reminders can still be cancelled while they are turned off. The timer is
// cancelled even if the delete fails.
void LocalNotifications::CancelNotification(int32_t id) {
    if (!db_) return;
    store::Statement s(db_, "DELETE FROM reminders WHERE id = ?1");
    if (!s.Bind(1, int64_t{id}).Run())
        logging::Error("reminders: cannot cancel reminder " + std::to_string(id) + ": " +
                       s.error());
    if (desktop_.timers && desktop_.timers->Available()) desktop_.timers->Cancel(id);
}

std::string LocalNotifications::IconAddress(const std::string& name) const {
    // An empty result means no icon. Without this check an empty name would give the address of a
    // file called ".png".
    if (name.empty() || desktop_.iconFolder.empty()) return {};
    return FileAddress(desktop_.iconFolder / (name + ".png"));
}

int LocalNotifications::DeliverDue() {
    if (!db_ || !desktop_.bus || !On()) return 0;
    // The due rows are collected first, so the select is finished before the loop below updates
    // the same table.
    std::vector<ShownNotification> due;
    {
        // The left join keeps reminders whose channel row is missing. They get importance 3, which
        // UrgencyFor turns into normal urgency. Equal fire times fall back to id order.
        store::Statement s(db_,
                           "SELECT r.id, r.title, r.text, r.small_icon, r.large_icon, "
                           "COALESCE(c.importance, 3) FROM reminders r LEFT JOIN "
                           "notification_channels c ON c.id = r.channel WHERE r.status = ?1 AND "
                           "r.fire_utc <= ?2 ORDER BY r.fire_utc, r.id");
        s.Bind(1, kScheduled).Bind(2, now());
        while (s.Step()) {
            ShownNotification n;
            n.id = static_cast<int32_t>(s.Int(0));
            n.appName = "Octaroll";
            n.title = s.Text(1);
            n.text = s.Text(2);
            n.appIcon = IconAddress(s.Text(3));
            n.imagePath = IconAddress(s.Text(4));
            n.urgency = UrgencyFor(static_cast<int>(s.Int(5)));
            due.push_back(std::move(n));
        }
    }
    int shown = 0;
    for (const ShownNotification& n : due) {
        std::string why;
        // The first refusal ends the round, so later reminders don't overtake this one. The logged
        // count includes the refused one: with 5 due and 2 shown, 3 wait.
        if (!desktop_.bus->Show(n, why)) {
            logging::Info("reminders: not shown now (" + why + "); " +
                          std::to_string(due.size() - shown) + " wait for the next chance");
            break;
        }
        // Marked only after the bus has taken it, so a refused reminder is never recorded as
        // delivered. If this update fails, the row stays scheduled and the next call selects it
        // again.
        store::Statement s(db_, "UPDATE reminders SET status = ?1 WHERE id = ?2");
        if (!s.Bind(1, kDelivered).Bind(2, int64_t{n.id}).Run())
            logging::Error("reminders: reminder " + std::to_string(n.id) +
                           " was shown but cannot be marked delivered: " + s.error());
        ++shown;
    }
    return shown;
}

std::vector<StoredReminder> LocalNotifications::Reminders() const {
    std::vector<StoredReminder> out;
    if (!db_) return out;
    store::Statement s(db_,
                       "SELECT id, channel, title, text, small_icon, large_icon, fire_time, "
                       "fire_utc, status FROM reminders ORDER BY id");
    // The values fill StoredReminder in field order, so the select list, these indexes and the
    // struct must change together.
    while (s.Step())
        out.push_back({static_cast<int32_t>(s.Int(0)), s.Text(1), s.Text(2), s.Text(3), s.Text(4),
                       s.Text(5), s.Text(6), s.Int(7), s.Text(8)});
    return out;
}

}  // namespace outside
