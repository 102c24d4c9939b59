// LocalAnalytics: analytics events in a table of octaroll.db, and a dependency check on a worker.
#include "platform/outside/LocalAnalytics.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <system_error>
#include <utility>

#include "platform/log/Log.h"

namespace outside {

namespace {

// Stores analytics events as rows of an SQLite table and runs a dependency check off the main
// thread. Logging an event stamps it, appends it to held_ and then drains held_ from the front, so
// an event leaves memory only once its row is in. The insert statement is prepared lazily and
// thrown away on failure, which makes the next attempt rebuild it. The check's answer travels from
// the worker through result_ under mutex_, and Pump collects it and runs the waiting callbacks.
// Counting and reading back prepare their own statements.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS analytics_events(seq INTEGER PRIMARY KEY, at TEXT, "
    "name TEXT NOT NULL, param TEXT, value TEXT)";
constexpr const char* kInsert =
    "INSERT INTO analytics_events(at, name, param, value) VALUES(?1, ?2, ?3, ?4)";

// Bound as a copy with its length: the text may hold NULs and outlives nothing here.
int BindText(sqlite3_stmt* stmt, int index, const std::optional<std::string>& text) {
    if (!text) return sqlite3_bind_null(stmt, index);
    // An empty string is bound as empty text, not NULL, so an event logged with an empty value
    // stays distinct from one without a value.
    return sqlite3_bind_text64(stmt, index, text->data(), text->size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
}

std::optional<std::string> ColumnText(sqlite3_stmt* stmt, int column) {
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // The byte count is asked for after the text, since fetching the text may convert the column
    // and change its size. Passing it explicitly keeps any embedded NULs.
    return std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

}  // namespace

LocalAnalytics::LocalAnalytics(sqlite3* database, Check check)
    : db_(database), check_(std::move(check)) {
    if (!db_) {
        // SQLite usually hands back a handle even when opening fails. It carries the error
        // message, so it is read first and closed afterwards.
        if (sqlite3_open(":memory:", &db_) != SQLITE_OK) {
            logging::Error("analytics: cannot open an in-memory database: " +
                           std::string(db_ ? sqlite3_errmsg(db_) : "out of memory"));
            sqlite3_close(db_);
            db_ = nullptr;
        }
        ownsDb_ = db_ != nullptr;
    }
    std::string what;
    if (!Prepare(what)) {
        logging::Error("analytics: cannot set up the events table (" + what +
                       "); holding events in memory and trying again with each one");
        // Set here so that the first failing event does not repeat this error, and the first
        // successful write reports the recovery.
        writeFailing_ = true;
    }
}

bool LocalAnalytics::Prepare(std::string& what) {
    if (insert_) return true;
    if (!db_) {
        what = "no database";
        return false;
    }
    char* error = nullptr;
    int rc = sqlite3_exec(db_, kCreate, nullptr, nullptr, &error);
    // The table has to exist before this, because preparing an insert into a missing table fails.
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, kInsert, -1, &insert_, nullptr);
    if (rc != SQLITE_OK) what = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

LocalAnalytics::~LocalAnalytics() {
    // The worker uses this object's members, and destroying a std::thread that is still joinable
    // ends the program.
    if (worker_.joinable()) worker_.join();
    if (!held_.empty() && WriteHeld())
        logging::Info("analytics: held events written on the way out");
    if (!held_.empty())
        logging::Error("analytics: " + std::to_string(held_.size()) +
                       " events could not be written and are lost");
    // Finalized before the close: sqlite3_close refuses a connection that still has statements.
    sqlite3_finalize(insert_);
    if (ownsDb_) sqlite3_close(db_);
}

// The version number packs major * 1000000 + minor * 1000 + patch, so 3.7.0 is 3007000.
DependencyStatus LocalAnalytics::DefaultCheck() {
    // The table needs nothing newer than 3.7. Thread-safe, because other threads (this check,
    // the log's writers) run beside the main thread's connection.
    if (sqlite3_libversion_number() < 3007000)
        return {false, "SQLite " + std::string(sqlite3_libversion()) + " is older than 3.7"};
    if (sqlite3_threadsafe() == 0) return {false, "SQLite was built without thread support"};
    return {true, ""};
}

std::string LocalAnalytics::UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder is the part of the second that strftime cannot print: 5123 ms since the epoch
    // gives 123. It turns negative for a clock set before 1970, hence the clamp to 0 below.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buf[40];
    const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    // Writing starts at n, over strftime's terminator: 19 characters of date and time, then five
    // such as ".123Z".
    std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(millis < 0 ? 0 : millis));
    return buf;
}

void LocalAnalytics::CheckDependencies(CheckDone done) {
    // An empty callback is not queued, but the check still starts.
    if (done) waiting_.push_back(std::move(done));
    // One is running, or its answer waits for Pump: it serves this caller too.
    if (worker_.joinable() || answeredHere_) return;
    {
        std::lock_guard lock(mutex_);
        result_.reset();
    }
    const auto check = [this] {
        DependencyStatus status;
        // An exception leaving a thread function would end the program, so a throwing check
        // becomes an unavailable status instead.
        try {
            status = check_ ? check_() : DependencyStatus{true, ""};
        } catch (const std::exception& e) {
            status = {false, std::string("the check failed: ") + e.what()};
        } catch (...) {
            status = {false, "the check failed"};
        }
        // Locked only to store the answer, so Pump is never held up while the check itself runs.
        std::lock_guard lock(mutex_);
        result_ = std::move(status);
    };
    try {
        worker_ = std::thread(check);
    } catch (const std::system_error&) {
        // No thread to be had (the browser build has none, a desktop may be out of them): the
        // check is quick, so it runs here, and its answer still comes at the next Pump.
        check();
        answeredHere_ = true;
    }
}

void LocalAnalytics::Pump() {
    if (!worker_.joinable() && !answeredHere_) return;
    std::optional<DependencyStatus> status;
    {
        std::lock_guard lock(mutex_);
        // Still running: try again at the next Pump rather than block the frame.
        if (!result_) return;
        status = std::move(result_);
        result_.reset();
    }
    // The answer is already stored, so this wait is short. It also makes worker_ unjoinable, which
    // lets CheckDependencies start another check.
    if (worker_.joinable()) worker_.join();
    answeredHere_ = false;
    // A status nobody asked about is said here; one the callers asked for is theirs to tell.
    if (!status->available && waiting_.empty())
        logging::Warning("analytics not available: " + status->reason);
    // A callback may ask for another check; it starts afresh with its own waiting list.
    std::vector<CheckDone> callbacks = std::move(waiting_);
    // A moved-from vector has no guaranteed contents, so it is emptied before callbacks can add to
    // it.
    waiting_.clear();
    for (auto& done : callbacks)
        done(*status);
}

void LocalAnalytics::LogEvent(std::string_view name) {
    Log(name, std::nullopt, std::nullopt);
}

void LocalAnalytics::LogEvent(std::string_view name, std::string_view param,
                              std::string_view value) {
    Log(name, param, value);
}

void LocalAnalytics::Log(std::string_view name, std::optional<std::string_view> param,
                         std::optional<std::string_view> value) {
    AnalyticsEvent event;
    event.at = UtcNow();
    event.name = name;
    if (param) event.param = std::string(*param);
    if (value) event.value = std::string(*value);
    held_.push_back(std::move(event));
    // WriteHeld must stay on the left of the &&, or events would be written only while
    // writeFailing_ is set.
    if (WriteHeld() && writeFailing_) {
        logging::Info("analytics: writing events works again; none were lost");
        writeFailing_ = false;
    }
}

bool LocalAnalytics::WriteHeld() {
    while (!held_.empty()) {
        if (!Write(held_.front())) return false;
        // Removed only after its write succeeded. With A, B, C held and B failing, A goes and B, C
        // stay in order.
        held_.pop_front();
    }
    return true;
}

bool LocalAnalytics::Write(const AnalyticsEvent& event) {
    // Prepared again after a failure, so a file made writable again in the meantime (or a
    // table someone dropped) is picked up.
    std::string what;
    if (Prepare(what)) {
        int rc = BindText(insert_, 1, event.at);
        if (rc == SQLITE_OK) rc = BindText(insert_, 2, event.name);
        if (rc == SQLITE_OK) rc = BindText(insert_, 3, event.param);
        if (rc == SQLITE_OK) rc = BindText(insert_, 4, event.value);
        if (rc == SQLITE_OK) rc = sqlite3_step(insert_) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        // Read before the reset and finalize below, while the connection still describes this
        // failure.
        if (rc != SQLITE_OK) what = sqlite3_errmsg(db_);
        sqlite3_reset(insert_);
        sqlite3_clear_bindings(insert_);
        if (rc == SQLITE_OK) return true;
        // Dropping the statement makes the next Prepare run the table creation again instead of
        // returning early.
        sqlite3_finalize(insert_);
        insert_ = nullptr;
    }
    if (!writeFailing_)
        logging::Error("analytics: cannot write event \"" + event.name + "\" (" + what +
                       "); holding events in memory and trying again with the next one");
    writeFailing_ = true;
    return false;
}

int64_t LocalAnalytics::EventCount() const {
    // Held events have no row yet, so adding both counts nothing twice: 10 rows and 2 held give
    // 12. If the query fails, the held ones alone are returned.
    int64_t count = static_cast<int64_t>(held_.size());
    sqlite3_stmt* stmt = nullptr;
    if (db_ &&
        sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM analytics_events", -1, &stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        count += sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return count;
}

std::vector<AnalyticsEvent> LocalAnalytics::Events() const {
    std::vector<AnalyticsEvent> out;
    sqlite3_stmt* stmt = nullptr;
    if (db_ && sqlite3_prepare_v2(db_,
                                  "SELECT seq, at, name, param, value FROM analytics_events "
                                  "ORDER BY seq",
                                  -1, &stmt, nullptr) == SQLITE_OK) {
        // Any result other than a row ends the loop, an error included, so the rows read up to
        // then are returned.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            AnalyticsEvent e;
            e.seq = sqlite3_column_int64(stmt, 0);
            e.at = ColumnText(stmt, 1).value_or("");
            e.name = ColumnText(stmt, 2).value_or("");
            e.param = ColumnText(stmt, 3);
            e.value = ColumnText(stmt, 4);
            out.push_back(std::move(e));
        }
    }
    sqlite3_finalize(stmt);
    return out;
}

}  // namespace outside
