// SettingsStore: integers by case-sensitive key, kept between launches in SQLite.
//
// The host opens one store at start-up with Open(data folder) and hands it to the engine; the
// game's behaviours read and write it from the main thread whenever they like. Tests and the
// fallback use the in-memory store from the default constructor.
//
// File: <data folder>/octaroll.db, table settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL),
// WAL journal with synchronous FULL, so every SetInt/EraseAll is on disk when it returns. Keys
// are compared byte for byte (case and embedded NULs count) and always reach SQLite as bound
// parameters, so any text is a valid key.
// Open() never fails and never throws:
// - a file that is corrupt, not a database, unreadable, or whose settings table has another
//   shape (checked read-only first, so it is found exactly as it was) is renamed aside to
//   octaroll.db.corrupt-<UTC timestamp, e.g. 20261223T061500Z> (with its -wal/-shm/-journal
//   under the same new name; "-2", "-3"... is appended if that name is taken), a fresh store is
//   created in its place, and one warning names both files;
// - a data folder that cannot be created or written, or a database that cannot be created,
//   gives an in-memory store (values last until the program ends) and one warning naming the
//   folder; the folder and any file in it are left as they were.
// Reads are served from a copy of the table loaded at open, so they never touch the disk. If a
// write later fails (disk full, I/O error), one error is logged, the value stays in memory so
// reads in this run still see it, and every later SetInt/EraseAll retries the unsaved changes;
// when a retry succeeds they are all on disk and one info line says so.
// A readable value is never silently dropped. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

class SettingsStore {
  public:
    // An in-memory store (tests, and the fallback).
    SettingsStore();
    // Saves what an earlier failed write left unsaved, if it can, then closes the file.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens or creates <dataFolder>/octaroll.db (creating the folder), as described above.
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& dataFolder);

    int64_t GetInt(std::string_view key, int64_t defaultValue = 0) const;
    void SetInt(std::string_view key, int64_t value);
    bool HasKey(std::string_view key) const;
    // Every key and its value, in key order (a replay keeps what its run began with).
    const std::map<std::string, int64_t, std::less<>>& values() const { return values_; }
    // Removes every key. Only the settings table is emptied; other tables in the file stay.
    void EraseAll();

    bool inMemory() const { return path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    // The SQLite connection, for other tables kept in the same file (analytics, reminders); an
    // in-memory store has an in-memory database. Valid while the store lives; finalize your
    // statements before it is destroyed. Never touch the settings table through it.
    sqlite3* database() const { return db_; }

  private:
    struct NoConnection {};
    explicit SettingsStore(NoConnection) {}

    // Opens `filename` (or ":memory:") read-write, prepares the statements and loads the table.
    // Returns SQLITE_OK, or the code of what failed: the connection is closed again and `reason`
    // says why.
    int Connect(const std::string& filename, std::string& reason);
    void Disconnect();
    // Writes the unsaved changes in one transaction; false (and one error) if it cannot.
    bool Flush();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
    std::filesystem::path path_;
    std::map<std::string, int64_t, std::less<>> values_;
    // Changes not yet on disk: nonempty only while writes are failing.
    std::set<std::string, std::less<>> unsavedKeys_;
    bool unsavedErase_ = false;
    bool writeFailing_ = false;
};

}  // namespace store
