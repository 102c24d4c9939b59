// SettingsStoreTest: values persist, keys are literal, and bad files or folders never cost a crash.
#include "platform/store/SettingsStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/log/Log.h"
#include "platform/store/StoreFiles.h"

namespace {

namespace fs = std::filesystem;
using logging::Level;
using store::SettingsStore;
using testing::HasSubstr;

using storetest::ReadBytes;
using storetest::WriteBytes;

// Runs SQL on its own connection to `file`, as another program (or the sqlite3 shell) would.
void RunSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // ASSERT_EQ returns from the enclosing function, so this helper has to be void. A failed open
    // ends the helper only; the calling test goes on with its next statement.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // The message is printed only on failure, when SQLite has allocated it. It comes from SQLite's
    // own allocator, so it goes back through sqlite3_free, which accepts the null left by a
    // success.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(db);
}

int64_t CountRows(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return -1;
    const int64_t n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return n;
}

// Gives each test a folder of its own and records every log line with its level. Stores are locals
// of the test body, so they are closed before TearDown removes the folder.
class SettingsStoreTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X's in place, so it needs a writable buffer,
        // and `dir` can be set only after it returns.
        std::string pattern = (fs::temp_directory_path() / "octaroll-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = dir / "octaroll.db";
        // The message arrives as a view that owns no text, so it is copied into a string before
        // being kept.
        logging::SetCapture([this](Level level, std::string_view message) {
            lines.emplace_back(level, std::string(message));
        });
    }
    void TearDown() override {
        // The capture holds `this`, so it has to go before the fixture does; a later log line
        // would otherwise write into a destroyed vector.
        logging::SetCapture(nullptr);
        fs::remove_all(dir);
    }

    // Keeps the order in which lines were logged. Tests pair it with lines.size() to show that
    // nothing was said at another level.
    std::vector<std::string> Said(Level level) const {
        std::vector<std::string> out;
        for (const auto& [l, message] : lines)
            if (l == level) out.push_back(message);
        return out;
    }

    fs::path dir;
    fs::path file;
    std::vector<std::pair<Level, std::string>> lines;
};

TEST_F(SettingsStoreTest, ValuesSurviveCloseAndReopen) {
    // The values go past 32 bits and to both ends of the 64-bit range. A detour through int would
    // lose 1 << 40, and one through double would round the maximum, 2^63 - 1.
    const std::pair<const char*, int64_t> values[] = {
        {"Level", 12},
        {"BestScore", 1234567},
        {"Big", int64_t{1} << 40},
        {"Max", std::numeric_limits<int64_t>::max()},
        {"Min", std::numeric_limits<int64_t>::min()},
        {"Negative", -1},
        {"Zero", 0},
    };
    {
        auto s = SettingsStore::Open(dir);
        ASSERT_FALSE(s->inMemory());
        EXPECT_EQ(s->path(), file);
        for (const auto& [key, value] : values)
            s->SetInt(key, value);
        s->SetInt("Level", 13);  // an overwrite keeps the last value
    }
    // The first store was closed at the end of the block, so these values come from the file. The
    // default 99 is not among the values, so a lost key cannot pass for a stored one.
    auto s = SettingsStore::Open(dir);
    for (const auto& [key, value] : values)
        EXPECT_EQ(s->GetInt(key, 99), std::string_view(key) == "Level" ? 13 : value) << key;
    // Eight writes went to seven distinct keys: the second write of Level must replace its row,
    // not add another.
    EXPECT_EQ(CountRows(s->database(), "SELECT count(*) FROM settings"), 7);
    EXPECT_TRUE(lines.empty());
}

TEST_F(SettingsStoreTest, EachWriteIsOnDiskWhenItReturns) {
    auto s = SettingsStore::Open(dir);
    s->SetInt("Level", 5);
    s->SetInt("Level", 6);

    // A second connection sees the committed value while the store is still open.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(CountRows(other, "SELECT value FROM settings WHERE key = 'Level'"), 6);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(other);
    // Unlike the journal mode, this setting belongs to a connection, so it has to be asked of the
    // store's own handle.
    EXPECT_EQ(CountRows(s->database(), "PRAGMA synchronous"), 2);  // FULL
}

// A scratch store (a temporary data folder's) keeps what it is given for the run, every write
// visible to others at once, without waiting for the disk: nothing in it outlives the run.
TEST_F(SettingsStoreTest, AScratchStoreKeepsItsWritesWithoutSyncingThem) {
    auto s = SettingsStore::Open(dir, nullptr, SettingsStore::Durability::Scratch);
    ASSERT_FALSE(s->inMemory());
    EXPECT_EQ(CountRows(s->database(), "PRAGMA synchronous"), 0);  // OFF
    for (int level = 1; level <= 5; ++level)
        s->SetInt("Level", level);
    EXPECT_EQ(CountRows(s->database(), "SELECT count(*) FROM settings"), 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(CountRows(other, "SELECT value FROM settings WHERE key = 'Level'"), 5);
    sqlite3_close(other);
    // Closing first means the next store has to find 5 in the file, written without any sync but
    // still handed to the operating system.
    s.reset();
    EXPECT_EQ(SettingsStore::Open(dir)->GetInt("Level"), 5);
}

TEST_F(SettingsStoreTest, AbsentKeysGiveTheDefaultAndHasKeyTellsThemApart) {
    // A default-constructed store has no folder and no path, yet still runs on a real SQLite
    // database, so database() is not null.
    SettingsStore s;
    EXPECT_TRUE(s.inMemory());
    EXPECT_TRUE(s.path().empty());
    EXPECT_NE(s.database(), nullptr);
    EXPECT_EQ(s.GetInt("Level"), 0);
    EXPECT_EQ(s.GetInt("Level", -7), -7);
    EXPECT_FALSE(s.HasKey("Level"));

    // A stored zero is a value, not an absence.
    s.SetInt("Level", 0);
    EXPECT_TRUE(s.HasKey("Level"));
    EXPECT_EQ(s.GetInt("Level", -7), 0);
}

TEST_F(SettingsStoreTest, KeysAreStoredLiterally) {
    // Each group traps a different shortcut. Case variants would merge under a case-blind
    // comparison, and quotes and SQL text would break statements built by pasting keys in. "a\0b"
    // and "a" would merge if keys ended at the first NUL, hence the explicit length 3. The last
    // two literals are split because \x takes every hex digit that follows, and the c of "cran" is
    // one.
    const std::string keys[] = {
        "Level",
        "level",
        "LEVEL",
        "HasCharacter-3",
        "it's",
        "say \"hi\"",
        "'); DROP TABLE settings; --",
        "x' OR '1'='1",
        "%s%n",
        "",
        std::string("a\0b", 3),
        "a",
        "\xc3\x89"
        "cran",
        "\xc3\xa9"
        "cran",
    };
    {
        auto s = SettingsStore::Open(dir);
        // Each key's value is its own index, so merged keys give themselves away: if case were
        // ignored, "Level" would read back as 2, the index of "LEVEL", instead of 0.
        for (size_t i = 0; i < std::size(keys); ++i)
            s->SetInt(keys[i], static_cast<int64_t>(i));
    }
    auto s = SettingsStore::Open(dir);
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(s->GetInt(keys[i], -1), static_cast<int64_t>(i)) << "key #" << i;
    EXPECT_FALSE(s->HasKey("Levels"));
    // Two bytes, "a" and a NUL, fall between the stored keys "a" and "a\0b" and must match
    // neither. The length is given because a view made from the bare literal would stop at the
    // NUL.
    EXPECT_FALSE(s->HasKey(std::string_view("a\0", 2)));
    EXPECT_EQ(CountRows(s->database(), "SELECT count(*) FROM settings"),
              static_cast<int64_t>(std::size(keys)));
    EXPECT_TRUE(lines.empty());
}

TEST_F(SettingsStoreTest, EraseAllEmptiesTheSettingsAndKeepsOtherTables) {
    {
        auto s = SettingsStore::Open(dir);
        s->SetInt("Level", 4);
        s->SetInt("BestScore", 80);
        // Adds a table through the store's own connection, so that the erase can be told apart
        // from dropping every table or starting a new file.
        ASSERT_EQ(sqlite3_exec(s->database(),
                               "CREATE TABLE events(name TEXT); INSERT INTO events VALUES('start')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        s->EraseAll();
        EXPECT_FALSE(s->HasKey("Level"));
        EXPECT_EQ(s->GetInt("BestScore", -1), -1);
    }
    {
        // A new store has no memory of the old one, so empty settings here show that the erase
        // reached the file. Had the file been replaced, the events query would fail to prepare and
        // give -1, not 1.
        auto s = SettingsStore::Open(dir);
        EXPECT_FALSE(s->HasKey("Level"));
        EXPECT_FALSE(s->HasKey("BestScore"));
        EXPECT_EQ(CountRows(s->database(), "SELECT count(*) FROM settings"), 0);
        EXPECT_EQ(CountRows(s->database(), "SELECT count(*) FROM events"), 1);
        s->SetInt("Level", 1);  // the store still writes after an erase
    }
    EXPECT_EQ(SettingsStore::Open(dir)->GetInt("Level"), 1);
}

// Damaged files: set aside under a UTC-stamped name with their bytes, and a fresh store in place.
class DamagedFileTest : public SettingsStoreTest {
  protected:
    void SetUp() override {
        SettingsStoreTest::SetUp();
        // A zone far from UTC, so a name stamped in local time cannot pass for UTC.
        const char* tz = std::getenv("TZ");
        // Whether TZ was set is kept apart from its text, since unset and empty are different
        // states. The text is copied because setenv may invalidate the pointer from getenv.
        hadTz = tz != nullptr;
        if (tz) oldTz = tz;
        // POSIX zone signs run backwards: JST-9 is nine hours ahead of UTC, so 20:00 UTC is 05:00
        // the next day here. tzset makes the C library take up the change.
        setenv("TZ", "JST-9", 1);
        tzset();
    }
    // The environment belongs to the whole process, so the zone is put back for the tests that run
    // after this one.
    void TearDown() override {
        if (hadTz)
            setenv("TZ", oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        SettingsStoreTest::TearDown();
    }

    // The set-aside databases, without their -wal/-shm/-journal.
    std::vector<fs::path> AsideFiles() const {
        // regex_match needs the whole name to fit, so a trailing -wal or -shm is rejected while a
        // counter such as -2 is accepted.
        const std::regex name(R"(octaroll\.db\.corrupt-[0-9TZ]+(-\d+)?)");
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir))
            if (std::regex_match(entry.path().filename().string(), name))
                out.push_back(entry.path());
        return out;
    }

    // The store must be usable and empty, and must keep what it is given.
    void ExpectFreshStore(SettingsStore& s) {
        EXPECT_FALSE(s.inMemory());
        EXPECT_FALSE(s.HasKey("Level"));
        // The 3 also serves the caller, which can reopen the folder and look for it to show that
        // the fresh store reached the disk.
        s.SetInt("Level", 3);
    }

    std::string oldTz;
    bool hadTz = false;
};

// The seed is fixed, so equal sizes give equal bytes. A test can call this again for the expected
// content instead of keeping a copy.
std::string RandomBytes(size_t n) {
    std::mt19937 gen(42);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(gen());
    return bytes;
}

// One way to spoil a store. `make` starts from an empty folder and leaves the damage at `file`;
// `name` labels any failure in that case.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path& dir, const fs::path& file)> make;
};

TEST_F(DamagedFileTest, IsSetAsideWithItsBytesAndOneWarning) {
    const DamageCase cases[] = {
        {"random bytes",
         [](const fs::path&, const fs::path& f) { WriteBytes(f, RandomBytes(5000)); }},
        {"a database header over garbage",
         [](const fs::path&, const fs::path& f) {
             // The length 16 keeps the NUL that ends SQLite's header string; without it the
             // constructor would stop at 15 characters. The file then opens like a database but
             // holds nonsense behind the signature.
             WriteBytes(f, std::string("SQLite format 3\0", 16) + RandomBytes(8000));
         }},
        {"a truncated store",
         [](const fs::path& d, const fs::path& f) {
             {
                 // The inner block closes the store before the bytes are read. Closing the last
                 // connection moves the write-ahead log into the main file, which would otherwise
                 // lack recent rows.
                 auto s = SettingsStore::Open(d);
                 for (int i = 0; i < 2000; ++i)
                     s->SetInt("key-" + std::to_string(i), i);
             }
             const std::string bytes = ReadBytes(f);
             ASSERT_GT(bytes.size(), 20000u);
             // The extra 100 bytes make the cut fall inside a page: 24576 bytes would become
             // 12388, which is no multiple of even the smallest page size, 512.
             WriteBytes(f, bytes.substr(0, bytes.size() / 2 + 100));
         }},
        {"a settings table of another shape",
         [](const fs::path&, const fs::path& f) {
             // This file is a sound database, but its settings table lacks the expected columns,
             // so it has to be treated like a damaged one.
             RunSql(f,
                    "CREATE TABLE settings(name TEXT, value TEXT); "
                    "INSERT INTO settings VALUES('Level', 'ten')");
         }},
        {"a folder in the file's place",
         [](const fs::path&, const fs::path& f) { fs::create_directory(f); }},
    };
    // No counter is allowed here, as the folder holds no earlier set-aside file. The six groups
    // feed the date fields below.
    const std::regex asideName(
        R"(octaroll\.db\.corrupt-(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})Z)");
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(dir, file);
        const bool isFolder = fs::is_directory(file);
        // Read before Open, which moves the file away. A folder has no bytes to compare, so only
        // its kind is checked later.
        const std::string bytes = isFolder ? "" : ReadBytes(file);
        // Making the damage may itself open a store, so only what is logged from here on counts.
        lines.clear();

        // The stamp has whole seconds, so it must lie between the clock readings on either side of
        // Open, both ends included.
        const std::time_t before = std::time(nullptr);
        {
            auto s = SettingsStore::Open(dir);
            const std::time_t after = std::time(nullptr);
            ExpectFreshStore(*s);

            const std::vector<fs::path> aside = AsideFiles();
            ASSERT_EQ(aside.size(), 1u);
            std::smatch m;
            const std::string name = aside[0].filename().string();
            ASSERT_TRUE(std::regex_match(name, m, asideName)) << name;
            std::tm tm{};
            // tm counts years from 1900 and months from 0, so 2024 and 03 become 124 and 2.
            tm.tm_year = std::stoi(m[1]) - 1900;
            tm.tm_mon = std::stoi(m[2]) - 1;
            tm.tm_mday = std::stoi(m[3]);
            tm.tm_hour = std::stoi(m[4]);
            tm.tm_min = std::stoi(m[5]);
            tm.tm_sec = std::stoi(m[6]);
            // timegm reads the fields as UTC whatever TZ says. A stamp written in local time would
            // come out nine hours late and fail the upper bound.
            EXPECT_GE(timegm(&tm), before);
            EXPECT_LE(timegm(&tm), after);
            if (isFolder)
                EXPECT_TRUE(fs::is_directory(aside[0]));
            else
                EXPECT_TRUE(ReadBytes(aside[0]) == bytes) << "the set-aside bytes differ";

            const std::vector<std::string> warnings = Said(Level::Warning);
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_THAT(warnings[0], HasSubstr(file.string()));
            EXPECT_THAT(warnings[0], HasSubstr(aside[0].string()));
            EXPECT_EQ(lines.size(), 1u);
        }
        EXPECT_EQ(SettingsStore::Open(dir)->GetInt("Level"), 3);
        EXPECT_EQ(lines.size(), 1u) << "reopening the fresh store said more";
        // The next case needs an empty folder; a set-aside file left here would make its count 2.
        fs::remove_all(dir);
        fs::create_directory(dir);
    }
}

TEST_F(DamagedFileTest, ItsCompanionFilesMoveUnderTheSameName) {
    WriteBytes(file, RandomBytes(3000));
    // SQLite finds these files by the database's name. Left behind, they would sit beside the
    // fresh store under the names it needs for its own.
    WriteBytes(dir / "octaroll.db-wal", "old wal bytes");
    WriteBytes(dir / "octaroll.db-shm", "old shm bytes");
    auto s = SettingsStore::Open(dir);
    ExpectFreshStore(*s);

    const std::vector<fs::path> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(ReadBytes(aside[0]) == RandomBytes(3000));
    EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), "old wal bytes");
    // SQLite rebuilds the -shm index whenever it looks at the file; it only has to move along.
    EXPECT_TRUE(fs::exists(aside[0].string() + "-shm"));
    EXPECT_EQ(Said(Level::Warning).size(), 1u);
}

TEST_F(DamagedFileTest, ATakenNameGetsACounterAndNothingIsOverwritten) {
    // Occupy every stamp a slow run could reach, so the store must pick a counted name.
    std::vector<fs::path> taken;
    const std::time_t now = std::time(nullptr);
    // Covers 63 seconds, from two before now to sixty after, so whichever second Open stamps is
    // already in use.
    for (std::time_t t = now - 2; t <= now + 60; ++t) {
        std::tm tm{};
        gmtime_r(&t, &tm);
        // A stamp such as 20240305T070809Z takes 16 characters and a NUL, well within 32.
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
        taken.push_back(dir / (std::string("octaroll.db.corrupt-") + stamp));
        // Each file holds its own path, so an overwritten or swapped file shows up in the
        // comparison below.
        WriteBytes(taken.back(), "earlier " + taken.back().string());
    }
    WriteBytes(file, RandomBytes(3000));

    auto s = SettingsStore::Open(dir);
    ExpectFreshStore(*s);
    for (const fs::path& path : taken)
        EXPECT_EQ(ReadBytes(path), "earlier " + path.string());
    const std::vector<std::string> warnings = Said(Level::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // Counting starts at 2. The group captures the path from the warning itself, since a search of
    // the folder would also find the 63 occupied names; the pattern therefore depends on the words
    // "moved it to".
    const std::regex counted(R"(.*moved it to (.*corrupt-\d{8}T\d{6}Z-2) .*)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(warnings[0], m, counted)) << warnings[0];
    EXPECT_TRUE(ReadBytes(m[1].str()) == RandomBytes(3000));
}

TEST_F(SettingsStoreTest, AFolderThatCannotBeMadeFallsBackToMemory) {
    // A regular file where a folder is needed blocks creation even for root, which permission bits
    // would not. The paths try the file itself, one level below it and two.
    WriteBytes(dir / "plain", "a regular file");
    const fs::path folders[] = {dir / "plain", dir / "plain" / "data", dir / "plain" / "a" / "b"};
    for (const fs::path& folder : folders) {
        SCOPED_TRACE(folder.string());
        lines.clear();
        auto s = SettingsStore::Open(folder);
        EXPECT_TRUE(s->inMemory());
        EXPECT_NE(s->database(), nullptr);
        s->SetInt("Level", 9);
        EXPECT_EQ(s->GetInt("Level"), 9);

        const std::vector<std::string> warnings = Said(Level::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_THAT(warnings[0], HasSubstr(folder.string()));
        EXPECT_EQ(lines.size(), 1u);
    }
    EXPECT_EQ(ReadBytes(dir / "plain"), "a regular file");
}

TEST_F(SettingsStoreTest, AMissingFolderIsCreated) {
    const fs::path nested = dir / "a" / "b" / "octaroll";
    // The temporary store closes at the end of this statement, so the next Open reads what it left
    // in three newly made folder levels.
    SettingsStore::Open(nested)->SetInt("Level", 2);
    EXPECT_TRUE(fs::is_regular_file(nested / "octaroll.db"));
    auto s = SettingsStore::Open(nested);
    EXPECT_FALSE(s->inMemory());
    EXPECT_EQ(s->GetInt("Level"), 2);
    EXPECT_TRUE(lines.empty());
}

TEST_F(SettingsStoreTest, AFailedWriteIsKeptInMemoryReportedOnceAndSavedLater) {
    auto s = SettingsStore::Open(dir);
    s->SetInt("Saved", 1);
    // Cap the file at its current size: the next pages it needs are refused as by a full disk.
    ASSERT_EQ(sqlite3_exec(s->database(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Twenty keys of over 600 bytes need more than 12000 bytes, too much for the room left in the
    // capped file.
    const std::string padding(600, 'x');
    for (int i = 0; i < 20; ++i)
        s->SetInt("Unsaved-" + std::to_string(i) + padding, i);
    // This key already has a row holding 1, so the 2 read below must be the newest value whether
    // or not the file could take it.
    s->SetInt("Saved", 2);

    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(s->GetInt("Unsaved-" + std::to_string(i) + padding), i);
    EXPECT_EQ(s->GetInt("Saved"), 2);
    const std::vector<std::string> errors = Said(Level::Error);
    // Many writes may fail in one run of trouble, but only the first is reported.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr(file.string()));

    // Room again: the next write saves everything that was held back.
    ASSERT_EQ(
        sqlite3_exec(s->database(), "PRAGMA max_page_count = 100000", nullptr, nullptr, nullptr),
        SQLITE_OK);
    // A write to an unrelated key is enough to trigger the retry. The recovery adds one Info line
    // and no further Error.
    s->SetInt("Later", 3);
    EXPECT_EQ(Said(Level::Error).size(), 1u);
    EXPECT_EQ(Said(Level::Info).size(), 1u);
    s.reset();

    s = SettingsStore::Open(dir);
    // The default -1 lies outside 0 to 19, so a row that never reached the file cannot pass for a
    // saved one.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(s->GetInt("Unsaved-" + std::to_string(i) + padding, -1), i);
    EXPECT_EQ(s->GetInt("Saved"), 2);
    EXPECT_EQ(s->GetInt("Later"), 3);
}

// What the hook would copy away (the browser's storage) is what a second connection reads then.
TEST_F(SettingsStoreTest, AfterSaveComesOncePerCommittedWriteAndNeverForAFailedOne) {
    auto s = SettingsStore::Open(dir);
    std::vector<int64_t> seen;  // the file's Level, each time the hook runs
    s->afterSave = [&] {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        const int64_t level = CountRows(other, "SELECT value FROM settings WHERE key = 'Level'");
        const int64_t rows = CountRows(other, "SELECT count(*) FROM settings");
        sqlite3_close(other);
        // An empty table is recorded as -100, to keep an erase apart from the -1 that CountRows
        // gives when only the Level row is missing.
        seen.push_back(rows == 0 ? -100 : level);
    };
    s->SetInt("Level", 4);
    s->SetInt("Level", 5);
    s->EraseAll();
    EXPECT_EQ(seen, (std::vector<int64_t>{4, 5, -100}));

    // A write that fails is not saved, so there is nothing to copy; the retry that saves it is.
    ASSERT_EQ(sqlite3_busy_timeout(s->database(), 0), SQLITE_OK);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, and SQLite allows one writer at a time. With
    // the store's timeout at 0, its next write fails straight away instead of waiting.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    s->SetInt("Level", 6);
    EXPECT_EQ(seen.size(), 3u);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Saving Other also saves the Level held back above. Both land before the hook runs, so it
    // runs once and reads 6.
    s->SetInt("Other", 1);
    EXPECT_EQ(seen, (std::vector<int64_t>{4, 5, -100, 6}));

    // An in-memory store has no file to copy.
    SettingsStore memory;
    bool called = false;
    memory.afterSave = [&] { called = true; };
    memory.SetInt("Level", 1);
    EXPECT_FALSE(called);
}

TEST_F(SettingsStoreTest, AnEraseThatFailsStillHidesTheOldValues) {
    auto s = SettingsStore::Open(dir);
    s->SetInt("Level", 7);
    // Another connection holds the write lock; the store is told not to wait for it.
    ASSERT_EQ(sqlite3_busy_timeout(s->database(), 0), SQLITE_OK);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // The delete cannot reach the file while the lock is held, so the store has to answer from its
    // own state and not from the old row.
    s->EraseAll();
    EXPECT_FALSE(s->HasKey("Level"));
    EXPECT_EQ(Said(Level::Error).size(), 1u);

    // The lock has to be released before the reset, because the save made on closing needs it.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    s.reset();  // closing saves what was held back
    EXPECT_FALSE(SettingsStore::Open(dir)->HasKey("Level"));
}

TEST_F(SettingsStoreTest, ANonIntegerRowIsIgnoredWithAWarningAndLeftOnDisk) {
    SettingsStore::Open(dir)->SetInt("Level", 4);
    // SQLite keeps 'Ada' as text even in an integer column, as it cannot be converted, so the row
    // gets in without an error.
    RunSql(file, "INSERT INTO settings VALUES('Name', 'Ada')");

    auto s = SettingsStore::Open(dir);
    EXPECT_EQ(s->GetInt("Level"), 4);
    EXPECT_FALSE(s->HasKey("Name"));
    const std::vector<std::string> warnings = Said(Level::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("\"Name\""));
    // Asked of the file's table and not through HasKey, which hides the row: ignoring a value must
    // not delete it.
    EXPECT_EQ(CountRows(s->database(), "SELECT count(*) FROM settings WHERE key = 'Name'"), 1);
}

}  // namespace
