// LocalAnalytics: analytics kept on this machine, in the analytics_events table of octaroll.db.
//
// The engine creates it on the SettingsStore's connection (store::SettingsStore::database())
// and destroys it before the store: it holds prepared statements on that connection. Without a
// connection (null) it opens an in-memory database of its own, so events still count in tests
// and when the data folder is unusable.
//
// Table: analytics_events(seq INTEGER PRIMARY KEY, at TEXT, name TEXT NOT NULL, param TEXT,
// value TEXT), created at construction if missing and never dropped or emptied; `at` is the UTC
// time the event was logged, ISO 8601 with milliseconds (2026-12-23T07:55:01.123Z); an event
// without a parameter has NULL param and value. Every value reaches SQLite as a bound parameter.
// Each event is written when it is logged, without waiting for the dependency check: the table
// is local, so there is nothing the check could be waiting for that would make keeping them
// safer, and no event can be lost in a queue if the check never finishes.
// If a write fails (disk full, read-only file), one error is logged, the event is held in
// memory in order, and every later LogEvent retries the held ones first; when a retry succeeds
// one info line says so. A later event is never written before an earlier one. Nothing throws.
//
// The dependency check: what this provider depends on is the SQLite library, so by default it
// asks whether the one in use is new enough and built thread-safe; the constructor takes another
// check (tests, other machines). The check runs on a worker thread, so it must not touch the game
// or this object's connection; where no thread can be started (the browser build has none) it
// runs inside CheckDependencies instead, and its answer still comes at the next Pump. Main
// thread only, apart from the check itself.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/outside/Analytics.h"

struct sqlite3;
struct sqlite3_stmt;

namespace outside {

// One row of analytics_events.
struct AnalyticsEvent {
    int64_t seq = 0;
    std::string at;
    std::string name;
    std::optional<std::string> param;
    std::optional<std::string> value;
};

class LocalAnalytics : public Analytics {
  public:
    // Runs on the worker thread.
    using Check = std::function<DependencyStatus()>;

    explicit LocalAnalytics(sqlite3* database, Check check = DefaultCheck);
    // Waits for a running check to finish (its callbacks are dropped), tries the held events
    // once more (those that still fail are said to be lost), then finalizes the statements; an
    // in-memory database of its own is closed.
    ~LocalAnalytics() override;
    LocalAnalytics(const LocalAnalytics&) = delete;
    LocalAnalytics& operator=(const LocalAnalytics&) = delete;

    void CheckDependencies(CheckDone done) override;
    void Pump() override;
    void LogEvent(std::string_view name) override;
    void LogEvent(std::string_view name, std::string_view param, std::string_view value) override;
    int64_t EventCount() const override;

    // Every row of the table in seq order, earlier runs included (tests, and anyone reading
    // the log back). Events still held after a failed write are not in it.
    std::vector<AnalyticsEvent> Events() const;
    // Events logged but not yet written (nonzero only while writes are failing).
    size_t HeldCount() const { return held_.size(); }

    static DependencyStatus DefaultCheck();
    // Now as "YYYY-MM-DDTHH:MM:SS.mmmZ".
    static std::string UtcNow();

  private:
    void Log(std::string_view name, std::optional<std::string_view> param,
             std::optional<std::string_view> value);
    // Creates the table if missing and prepares the insert; false with `what` if it cannot.
    bool Prepare(std::string& what);
    // Writes the held events in order; stops at the first that fails.
    bool WriteHeld();
    bool Write(const AnalyticsEvent& event);

    sqlite3* db_ = nullptr;
    bool ownsDb_ = false;
    sqlite3_stmt* insert_ = nullptr;
    std::deque<AnalyticsEvent> held_;
    bool writeFailing_ = false;

    Check check_;
    std::thread worker_;
    bool answeredHere_ = false;  // no thread could start: the check ran in the caller's
    std::vector<CheckDone> waiting_;
    // Shared with the worker: its result, once it has one.
    std::mutex mutex_;
    std::optional<DependencyStatus> result_;
};

}  // namespace outside
