// SettingsStore: integers by case-sensitive key, kept between launches in SQLite.
//
// File: <data folder>/octaroll.db, table settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL),
// WAL journal with synchronous FULL, so every Set/EraseAll is durable when it returns.
// Open() never fails and never throws:
// - a file that is corrupt, not a database, or unreadable is renamed aside to
//   octaroll.db.corrupt-<UTC timestamp> (with its -wal/-shm), a fresh store is created in its
//   place, and one warning is logged;
// - a data folder that cannot be created or written gives an in-memory store (values last until
//   the program ends) and one warning.
// A readable value is never silently dropped. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace store {

class SettingsStore {
  public:
    // An in-memory store (tests, and the fallback).
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens or creates <dataFolder>/octaroll.db, as described above.
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& dataFolder);

    int64_t GetInt(std::string_view key, int64_t defaultValue = 0) const;
    void SetInt(std::string_view key, int64_t value);
    bool HasKey(std::string_view key) const;
    void EraseAll();

    bool inMemory() const { return path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    // The SQLite connection, for other tables kept in the same file (analytics, reminders).
    sqlite3* database() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
};

}  // namespace store
