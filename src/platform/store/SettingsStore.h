// SettingsStore: integers by case-sensitive key, kept between launches in SQLite.
//
// The host opens one store at start-up with Open(data folder) and hands it to the engine; the
// game's behaviours read and write it from the main thread whenever they like. Tests and the
// fallback use the in-memory store from the default constructor.
//
// File: <data folder>/octaroll.db, table settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL),
// WAL journal with synchronous FULL, so every SetInt/EraseAll is on disk when it returns. A store
// opened as Scratch (in a temporary data folder that goes when the program ends) skips those
// syncs: nothing in it outlives the run, and a first launch's twenty-odd writes would otherwise
// wait on the disk for most of the launch. Keys
// are compared byte for byte (case and embedded NULs count) and always reach SQLite as bound
// parameters, so any text is a valid key.
//
// One process at a time: while a store is open it holds an exclusive lock (flock) on
// <data folder>/octaroll.lock, which the system drops when the process ends, however it ends. A
// second Open of the same folder, from another process or this one, finds the lock taken and is
// refused with a message naming the holder; values are read once at open and written back from
// that copy, so two writers would undo each other's progress.
//
// Open() never throws, and only a store someone else holds is refused:
// - a file that SQLite reports as malformed (or not a database, or of a schema format it cannot
//   read), a settings table of another shape, or something that is not a regular file in its
//   place (a folder, a pipe) is damaged. Every row that can still be read is copied into a new
//   store first; then the damaged file is renamed aside to octaroll.db.corrupt-<UTC timestamp,
//   e.g. 20261223T061500Z> (with its -wal/-shm/-journal under the same new name; "-2", "-3"...
//   is appended if that name is taken), and one warning names both files and says how many
//   settings were kept;
// - a file that cannot be read or written right now (an I/O error, no permission, a read-only
//   file or folder, a lock held by another program) is not damage: it is left exactly as it is,
//   this launch runs from memory with every value that could be read from it, one warning says
//   so, and the next launch tries again;
// - a data folder that cannot be created or written gives an in-memory store (values last until
//   the program ends) and one warning naming the folder; the folder and any file in it are left
//   as they were.
// Reads are served from a copy of the table loaded at open, so they never touch the disk. If a
// write later fails (disk full, I/O error), one error is logged, the value stays in memory so
// reads in this run still see it, and every later SetInt/EraseAll retries the unsaved changes;
// when a retry succeeds they are all on disk and one info line says so. Changes still unsaved
// when the store closes are named in one last error.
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

    enum class Durability { Full, Scratch };
    // Opens or creates <dataFolder>/octaroll.db (creating the folder), as described above. When
    // another store holds the folder: null, with `inUse` saying who; without `inUse`, a store in
    // memory and one warning instead.
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& dataFolder,
                                               std::string* inUse = nullptr,
                                               Durability durability = Durability::Full);

    int64_t GetInt(std::string_view key, int64_t defaultValue = 0) const;
    void SetInt(std::string_view key, int64_t value);
    bool HasKey(std::string_view key) const;
    // Every key and its value, in key order (a replay keeps what its run began with).
    const std::map<std::string, int64_t, std::less<>>& values() const { return values_; }
    // Removes every key. Only the settings table is emptied; other tables in the file stay.
    void EraseAll();

    // Called after every write that reached the file (the changes are committed by then): the
    // browser build copies the file to the page's lasting storage from here.
    std::function<void()> afterSave;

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
    int Connect(const std::string& filename, std::string& reason,
                Durability durability = Durability::Full);
    // Reads the settings table into values_; SQLITE_OK or the code of what failed.
    int LoadValues(const std::string& filename, std::string& reason);
    void Disconnect();
    // Writes the unsaved changes in one transaction; false if it cannot, with one error the
    // first time (every time when `closing`).
    bool Flush(bool closing = false);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
    std::filesystem::path path_;
    std::map<std::string, int64_t, std::less<>> values_;
    // Changes not yet on disk: nonempty only while writes are failing.
    std::set<std::string, std::less<>> unsavedKeys_;
    bool unsavedErase_ = false;
    bool writeFailing_ = false;
    // The folder's lock (see above), or -1.
    int lockFd_ = -1;
};

}  // namespace store
