// LocalAnalyticsTest: events kept in order in the table; the check reports on the main thread.
#include "platform/outside/LocalAnalytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log/Log.h"
#include "platform/store/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using logging::Level;
using outside::DependencyStatus;
using outside::LocalAnalytics;
using testing::HasSubstr;

// Fixture that captures every log line with its level, so tests can check what was said as well as
// what was stored, including that nothing was said.
class AnalyticsTest : public testing::Test {
  protected:
    void SetUp() override {
        // The message is copied because the string_view need not stay valid after the call.
        logging::SetCapture([this](Level level, std::string_view message) {
            lines.emplace_back(level, std::string(message));
        });
    }
    // The capture refers to this fixture, so it is removed before the fixture goes. Services local
    // to a test are destroyed earlier, so what they say on the way out is still captured.
    void TearDown() override { logging::SetCapture(nullptr); }

    // The captured messages of one level, in the order they were logged.
    std::vector<std::string> Said(Level level) const {
        std::vector<std::string> out;
        for (const auto& [l, message] : lines)
            if (l == level) out.push_back(message);
        return out;
    }

    // Frames until `done` is true; the worker gets a few seconds before the test gives up.
    static void PumpUntil(LocalAnalytics& analytics, const bool& done) {
        // At least five seconds of waiting at one millisecond a turn. A plain bool is enough for
        // done, because the callback that sets it runs inside Pump on this thread.
        for (int i = 0; i < 5000 && !done; ++i) {
            analytics.Pump();
            if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done) << "the check never reported";
    }

    std::vector<std::pair<Level, std::string>> lines;
};

TEST_F(AnalyticsTest, RowsKeepOrderParametersAndAUtcStamp) {
    // Without a database handle the service still keeps its events and can list them.
    LocalAnalytics analytics(nullptr);
    // Read before and after the logging, so each stamp must fall between the two.
    const std::string before = LocalAnalytics::UtcNow();
    analytics.LogEvent("level_start", "level", "3");
    analytics.LogEvent("game_over");
    analytics.LogEvent("level_start", "level", "4");
    const std::string after = LocalAnalytics::UtcNow();

    const auto events = analytics.Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(analytics.EventCount(), 3);
    // Year down to milliseconds with a closing Z, as in 2027-01-15T11:00:00.000Z.
    const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_TRUE(std::regex_match(events[i].at, stamp)) << events[i].at;
        // Fixed-width ISO stamps compare as text.
        EXPECT_LE(before, events[i].at);
        EXPECT_LE(events[i].at, after);
        // The sequence number must rise strictly. Stamps may be equal, since two events can fall
        // in the same millisecond, so only the number settles the order.
        if (i > 0) {
            EXPECT_LT(events[i - 1].seq, events[i].seq);
            EXPECT_LE(events[i - 1].at, events[i].at);
        }
    }
    EXPECT_EQ(events[0].name, "level_start");
    EXPECT_EQ(events[0].param, "level");
    EXPECT_EQ(events[0].value, "3");
    EXPECT_EQ(events[1].name, "game_over");
    // An event logged without a parameter reads back as having none, not as having empty text.
    EXPECT_EQ(events[1].param, std::nullopt);
    EXPECT_EQ(events[1].value, std::nullopt);
    EXPECT_EQ(events[2].value, "4");
}

TEST_F(AnalyticsTest, StampIsUtcWhateverTheLocalZone) {
    // A zone five and a half hours off UTC, so a local-time stamp differs in hour and minute.
    const char* oldZone = getenv("TZ");
    // Copied because setenv may overwrite the text getenv returned. Afterwards oldZone only tells
    // whether the variable was set.
    const std::string saved = oldZone ? oldZone : "";
    // POSIX writes the offset with its sign reversed, so -5:30 is a zone ahead of UTC. tzset makes
    // the C library take up the change.
    setenv("TZ", "XYZ-5:30", 1);
    tzset();
    std::string stamp, expected;
    // The empty stamp lets the first pass in. Later passes run only if the first 16 characters,
    // the date through the minute, differ, and there are three passes at most.
    for (int attempt = 0; attempt < 3 && (stamp.empty() || stamp.substr(0, 16) != expected);
         ++attempt) {
        stamp = LocalAnalytics::UtcNow();
        const std::time_t t = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&t, &utc);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M", &utc);
        expected = buf;  // a retry covers a minute turning over between the two reads
    }
    // The zone belongs to the whole process, so it is put back for later tests. A variable that
    // was unset is unset again rather than set to empty text.
    if (oldZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(stamp.substr(0, 16), expected);
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(.{16}:\d\d\.\d{3}Z)"))) << stamp;
}

TEST_F(AnalyticsTest, EventsLoggedWhileTheCheckRunsAreKept) {
    // Holds the check at its wait until the test lets go, so logging during a running check
    // doesn't depend on timing.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The check captures its own copy of the shared future, so it doesn't rely on the test's
    // variable.
    LocalAnalytics analytics(nullptr, [released] {
        released.wait();
        return DependencyStatus{true, ""};
    });
    bool done = false;
    analytics.CheckDependencies([&](const DependencyStatus&) { done = true; });
    analytics.LogEvent("first");
    analytics.LogEvent("second", "how", "early");
    // Pumping while the check is still waiting must return at once and report nothing.
    analytics.Pump();
    EXPECT_FALSE(done);
    EXPECT_EQ(analytics.EventCount(), 2);

    // Has to come before PumpUntil, or the check would wait forever and done would never be set.
    release.set_value();
    PumpUntil(analytics, done);
    analytics.LogEvent("third");

    // Events from before and after the result share one sequence, so the check leaves no gap or
    // reordering.
    const auto events = analytics.Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "first");
    EXPECT_EQ(events[1].name, "second");
    EXPECT_EQ(events[1].value, "early");
    EXPECT_EQ(events[2].name, "third");
}

TEST_F(AnalyticsTest, CheckRunsOnAWorkerAndItsCallbackOnlyInPump) {
    const std::thread::id mainThread = std::this_thread::get_id();
    // Carries the worker's thread id back to the test. set_value may be called only once, which
    // fits a check that runs once for both callers.
    std::promise<std::thread::id> checkThread;
    auto checked = checkThread.get_future();
    LocalAnalytics analytics(nullptr, [&checkThread] {
        checkThread.set_value(std::this_thread::get_id());
        return DependencyStatus{true, ""};
    });
    int calls = 0;
    bool done = false;
    std::thread::id callbackThread;
    DependencyStatus got;
    analytics.CheckDependencies([&](const DependencyStatus& status) {
        ++calls;
        done = true;
        callbackThread = std::this_thread::get_id();
        got = status;
    });
    // A second caller while it runs shares the same result.
    bool secondDone = false;
    analytics.CheckDependencies([&](const DependencyStatus&) { secondDone = true; });

    // get blocks until the check has really started, so the sleep and the zero count below test a
    // check that ran, not one still to come.
    EXPECT_NE(checked.get(), mainThread);
    // The worker has its result by now or soon; without a Pump nobody is told.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, 0);

    // Waits only for the first caller. The second is expected to be told by then as well, with no
    // further Pump.
    PumpUntil(analytics, done);
    EXPECT_EQ(callbackThread, mainThread);
    EXPECT_TRUE(got.available);
    EXPECT_TRUE(secondDone);
    // More pumps must not report the same result again.
    analytics.Pump();
    analytics.Pump();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Said(Level::Warning).empty());
}

// The caller that asked is told and says it in its own words; the provider adds no second line.
TEST_F(AnalyticsTest, NotAvailableGoesToTheCallerAloneAndEventsStillCount) {
    LocalAnalytics analytics(nullptr, [] { return DependencyStatus{false, "no network"}; });
    bool done = false;
    // Starts as available, so the checks below can pass only if the callback delivered the
    // failure.
    DependencyStatus got{true, ""};
    analytics.CheckDependencies([&](const DependencyStatus& status) {
        done = true;
        got = status;
    });
    analytics.LogEvent("before");
    PumpUntil(analytics, done);
    // Gives a stray log line the chance to appear before the test looks for one. Lines of any
    // level count here, not just warnings.
    for (int i = 0; i < 3; ++i)
        analytics.Pump();
    analytics.LogEvent("after");

    EXPECT_FALSE(got.available);
    EXPECT_EQ(got.reason, "no network");
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(analytics.EventCount(), 2);
}

TEST_F(AnalyticsTest, NotAvailableWithNobodyToTellIsLoggedOnce) {
    LocalAnalytics analytics(nullptr, [] { return DependencyStatus{false, "no network"}; });
    // A null callback is accepted. The result is still collected in Pump, and with no caller to
    // tell, it goes to the log as a warning.
    analytics.CheckDependencies(nullptr);
    // With no callback to set a flag, the log line itself is the signal to stop.
    for (int i = 0; i < 5000 && lines.empty(); ++i) {
        analytics.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Later pumps must not repeat the warning, so exactly one line is expected.
    for (int i = 0; i < 3; ++i)
        analytics.Pump();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, Level::Warning);
    EXPECT_THAT(lines[0].second, HasSubstr("no network"));
}

TEST_F(AnalyticsTest, ACheckThatThrowsIsNotAvailable) {
    // An exception that escaped a std::thread function would end the process. It has to be caught
    // on the worker and turned into a status whose reason keeps the exception's text.
    LocalAnalytics analytics(nullptr,
                             []() -> DependencyStatus { throw std::runtime_error("boom"); });
    bool done = false;
    DependencyStatus got{true, ""};
    analytics.CheckDependencies([&](const DependencyStatus& status) {
        done = true;
        got = status;
    });
    PumpUntil(analytics, done);
    EXPECT_FALSE(got.available);
    EXPECT_THAT(got.reason, HasSubstr("boom"));
    EXPECT_TRUE(lines.empty());
}

TEST_F(AnalyticsTest, DefaultCheckFindsThisMachinesSqliteUsable) {
    // With no check passed in, the built-in one runs. The reason is printed if it reports this
    // machine as unusable.
    LocalAnalytics analytics(nullptr);
    bool done = false;
    DependencyStatus got;
    analytics.CheckDependencies([&](const DependencyStatus& status) {
        done = true;
        got = status;
    });
    PumpUntil(analytics, done);
    EXPECT_TRUE(got.available) << got.reason;
}

TEST_F(AnalyticsTest, SqlLookingTextIsStoredLiterally) {
    // Quotes, placeholders, format marks, NUL bytes and UTF-8 must all come back unchanged, so
    // values have to be bound with their length rather than pasted into the statement. The
    // explicit lengths keep the NUL bytes, where a plain literal would stop at the first one.
    const std::pair<std::string, std::string> cases[] = {
        {"x'); DROP TABLE analytics_events; --", "1; DELETE FROM analytics_events"},
        {"name\" OR 1=1 --", "'"},
        {"?1", "%s %n ?2 :value @x $y"},
        {std::string("nul\0inside", 10), std::string("\0", 1)},
        {"ünïcödé ✓", ""},
    };
    LocalAnalytics analytics(nullptr);
    // Each name is passed as the parameter too, so all three text columns are tested.
    for (const auto& [name, value] : cases)
        analytics.LogEvent(name, name, value);

    const auto events = analytics.Events();
    ASSERT_EQ(events.size(), std::size(cases));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].name, cases[i].first) << i;
        EXPECT_EQ(events[i].param, cases[i].first) << i;
        EXPECT_EQ(events[i].value, cases[i].second) << i;
    }
    EXPECT_TRUE(lines.empty());
}

TEST_F(AnalyticsTest, TheStoresFileGetsTheTableAndKeepsItAcrossRuns) {
    // mkdtemp replaces the X characters in place, so the string must be writable and holds the
    // real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "octaroll-analytics-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    // Each pass stands for one run of the program. The analytics object is declared after the
    // store, so it is destroyed before the store and its database.
    for (int run = 0; run < 2; ++run) {
        auto store = store::SettingsStore::Open(dir);
        // An in-memory store would keep nothing for the second pass to find.
        ASSERT_FALSE(store->inMemory());
        store->SetInt("BestScore", 10 + run);
        LocalAnalytics analytics(store->database());
        // Nothing on the first pass, the three events of the first run on the second.
        EXPECT_EQ(analytics.EventCount(), 3 * run);
        analytics.LogEvent("open");
        analytics.LogEvent("level_start", "level", std::to_string(run));
        analytics.LogEvent("close");
    }

    sqlite3* db = nullptr;
    // A separate read-only connection, opened after both runs have ended, so it sees what reached
    // the file.
    ASSERT_EQ(sqlite3_open_v2((dir / "octaroll.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT COUNT(*), SUM(param IS NULL), MAX(value) "
                                 "FROM analytics_events",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    // Two runs of three events make 6 rows. "open" and "close" have no parameter, giving 4 nulls,
    // and the largest value is "1" from the second run, since MAX ignores nulls.
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(stmt, 0), 6);
    EXPECT_EQ(sqlite3_column_int64(stmt, 1), 4);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)), "1");
    // The statement goes first, because sqlite3_close refuses while one is still open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    // The settings beside it are untouched.
    EXPECT_EQ(store::SettingsStore::Open(dir)->GetInt("BestScore"), 11);
    EXPECT_TRUE(Said(Level::Warning).empty());
    EXPECT_TRUE(Said(Level::Error).empty());
    fs::remove_all(dir);
}

TEST_F(AnalyticsTest, FailingWritesAreSaidOnceAndHeldUntilTheyWork) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    {
        // The service borrows the connection. The inner block ends its life before the test closes
        // the database.
        LocalAnalytics analytics(db);
        analytics.LogEvent("a");
        // Every write on the connection now fails, as on a read-only or full disk.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr), SQLITE_OK);
        // Two writes fail in a row, but only the first is reported.
        analytics.LogEvent("b", "p", "1");
        analytics.LogEvent("c");
        EXPECT_EQ(Said(Level::Error).size(), 1u);
        EXPECT_EQ(analytics.HeldCount(), 2u);
        // The count covers the stored event and the two held ones: 1 + 2.
        EXPECT_EQ(analytics.EventCount(), 3);

        ASSERT_EQ(sqlite3_exec(db, "PRAGMA query_only = OFF", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Turning writes back on doesn't flush anything by itself. This event does: b and c are
        // written ahead of it, and one info line tells of the recovery.
        analytics.LogEvent("d");
        EXPECT_EQ(analytics.HeldCount(), 0u);
        EXPECT_EQ(Said(Level::Error).size(), 1u);
        EXPECT_EQ(Said(Level::Info).size(), 1u);

        std::vector<std::string> names;
        for (const auto& e : analytics.Events())
            names.push_back(e.name);
        EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
        // A held event keeps its parameter and value, not just its name.
        EXPECT_EQ(analytics.Events()[1].value, "1");
    }
    sqlite3_close(db);
}

TEST_F(AnalyticsTest, ATableThatCannotBeCreatedIsSaidOnceAndNothingCrashes) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // Set before the service exists, so even creating the table fails.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LocalAnalytics analytics(db);
        analytics.LogEvent("a");
        analytics.LogEvent("b");
        // Held events are counted, but Events lists only what the table holds, which here is
        // nothing.
        EXPECT_EQ(analytics.EventCount(), 2);
        EXPECT_TRUE(analytics.Events().empty());
        ASSERT_EQ(Said(Level::Error).size(), 1u);
        EXPECT_THAT(Said(Level::Error)[0], HasSubstr("analytics"));
        // Clears the earlier error, so the one from the destructor stands alone below.
        lines.clear();
    }
    // Dropping unsaved events on the way out is said, too.
    ASSERT_EQ(Said(Level::Error).size(), 1u);
    // The message gives the number of events lost, both of those logged above.
    EXPECT_THAT(Said(Level::Error)[0], HasSubstr("2 events"));
    sqlite3_close(db);
}

}  // namespace
