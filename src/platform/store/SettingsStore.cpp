// SettingsStore: integers by case-sensitive key, kept between launches in SQLite.
#include "platform/store/SettingsStore.h"

#include <sqlite3.h>

#include <ctime>
#include <exception>
#include <system_error>
#include <utility>

#include "platform/log/Log.h"

namespace store {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "octaroll.db";
// Files SQLite keeps beside the database; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Codes that say the bytes on disk are not a usable database, as opposed to "cannot get at the
// disk right now" (permissions, a full disk, another process holding the lock).
bool IsDamage(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return true;
        default:
            return rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ;
    }
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool Taken(const fs::path& path) {
    std::error_code ec;
    // symlink_status: a dangling link is still a name that rename would replace.
    return fs::exists(fs::symlink_status(path, ec)) ||
           (ec && ec != std::errc::no_such_file_or_directory);
}

fs::path WithSuffix(const fs::path& path, const char* suffix) {
    fs::path out = path;
    out += suffix;
    return out;
}

// Moves `file` and its companions to octaroll.db.corrupt-<stamp>[-n]. Either the database is
// out of the way afterwards (true, `aside` set) or it is back where it was (false, `reason`).
bool SetAside(const fs::path& file, fs::path& aside, std::string& reason) {
    const std::string base = file.string() + ".corrupt-" + UtcStamp();
    for (int n = 1;; ++n) {
        if (n > 1000) {
            reason = "no free name like " + base;
            return false;
        }
        aside = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        bool free = !Taken(aside);
        for (const char* suffix : kCompanions)
            free = free && !Taken(WithSuffix(aside, suffix));
        if (free) break;
    }
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        reason = "cannot rename it to " + aside.string() + ": " + ec.message();
        return false;
    }
    for (const char* suffix : kCompanions) {
        const fs::path from = WithSuffix(file, suffix);
        if (!Taken(from)) continue;
        fs::rename(from, WithSuffix(aside, suffix), ec);
        if (ec) {
            // A fresh database beside the old one's WAL would replay it: put everything back.
            reason = "cannot rename " + from.string() + ": " + ec.message();
            std::error_code ignored;
            for (const char* moved : kCompanions) {
                if (moved == suffix) break;
                fs::rename(WithSuffix(aside, moved), WithSuffix(file, moved), ignored);
            }
            fs::rename(aside, file, ignored);
            return false;
        }
    }
    return true;
}

// Sets a damaged file aside and says so. On false, `reason` tells why the store cannot go on.
bool MoveAside(const fs::path& file, std::string& reason) {
    fs::path aside;
    std::string why;
    if (!SetAside(file, aside, why)) {
        reason = file.string() + " is unusable (" + reason + ") and " + why;
        return false;
    }
    logging::Warning("settings file " + file.string() + " is unusable (" + reason +
                     "); moved it to " + aside.string() + " and started a new one");
    return true;
}

std::unique_ptr<SettingsStore> InMemoryFallback(const fs::path& folder, const std::string& reason) {
    logging::Warning("cannot keep settings in " + folder.string() + " (" + reason +
                     "); they are kept in memory until the game quits");
    return std::make_unique<SettingsStore>();
}

// Runs a statement to completion; its first text column of the first row goes to `firstRow`.
int Run(sqlite3* db, const char* sql, std::string* firstRow = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    bool first = true;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW && first && firstRow) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            *firstRow = text ? reinterpret_cast<const char*>(text) : "";
        }
        if (rc == SQLITE_ROW) first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool Prepares(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK;
}

constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
constexpr const char* kUpsertSql =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kLoadSql = "SELECT key, value FROM settings";

// Looks at an existing file through a read-only connection, which never checkpoints, deletes or
// rewrites anything, so a damaged file and its -wal go aside exactly as they were found. True
// (and `reason`) if the file is unusable. Trouble that is not about the bytes (locks, memory) is
// left for the read-write open to report.
bool IsDamaged(const fs::path& file, std::string& reason) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) return false;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool damaged = false;
    if (rc != SQLITE_OK) {
        // It is there but will not even open for reading (a folder in its place, no read
        // permission): unreadable, so it goes aside.
        reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        damaged = rc != SQLITE_NOMEM;
    } else {
        sqlite3_extended_result_codes(db, 1);
        std::string check;
        std::string type;
        if ((rc = Run(db, "PRAGMA quick_check", &check)) != SQLITE_OK) {
            reason = sqlite3_errmsg(db);
            damaged = IsDamage(rc);
        } else if (check != "ok") {
            reason = "integrity check: " + check;
            damaged = true;
        } else if ((rc = Run(db, "SELECT type FROM sqlite_schema WHERE name = 'settings'",
                             &type)) != SQLITE_OK) {
            reason = sqlite3_errmsg(db);
            damaged = IsDamage(rc);
        } else if (!type.empty() &&
                   (type != "table" || !Prepares(db, kLoadSql) || !Prepares(db, kUpsertSql))) {
            // A "settings" of another shape (no key column, no primary key, a view) is not a
            // store we can use; it is kept aside rather than altered.
            reason = type == "table"
                         ? std::string("settings table of another shape: ") + sqlite3_errmsg(db)
                         : "settings is a " + type + ", not a table";
            damaged = true;
        }
    }
    sqlite3_close_v2(db);
    return damaged;
}

}  // namespace

SettingsStore::SettingsStore() {
    std::string reason;
    if (Connect(":memory:", reason) != SQLITE_OK)
        logging::Error("cannot create an in-memory settings database (" + reason +
                       "); settings still last until the game quits");
}

SettingsStore::~SettingsStore() {
    Flush();
    Disconnect();
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const fs::path& dataFolder) {
    try {
        std::error_code ec;
        fs::create_directories(dataFolder, ec);
        if (ec) return InMemoryFallback(dataFolder, "cannot create it: " + ec.message());
        if (!fs::is_directory(dataFolder, ec))
            return InMemoryFallback(dataFolder, "it is not a folder");

        const fs::path file = dataFolder / kFileName;
        std::string reason;
        if (IsDamaged(file, reason) && !MoveAside(file, reason))
            return InMemoryFallback(dataFolder, reason);
        std::unique_ptr<SettingsStore> s(new SettingsStore(NoConnection{}));
        int rc = s->Connect(file.string(), reason);
        // Damage the read-only look could not see shows in the first writes.
        if (IsDamage(rc) && MoveAside(file, reason)) rc = s->Connect(file.string(), reason);
        if (rc != SQLITE_OK) return InMemoryFallback(dataFolder, reason);
        s->path_ = file;
        return s;
    } catch (const std::exception& e) {
        return InMemoryFallback(dataFolder, e.what());
    }
}

int SettingsStore::Connect(const std::string& filename, std::string& reason) {
    int rc = sqlite3_open_v2(filename.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK) {
        reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        Disconnect();
        return rc;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another copy of the game may be mid-write: wait a little for it, but not so long that a
    // frame visibly stalls on every write while it holds the lock.
    sqlite3_busy_timeout(db_, 500);

    // The table and the statements come before WAL, so a file that fails here is left as it was.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        rc = SQLITE_READONLY;
        reason = "the file is read-only";
    } else if ((rc = Run(db_, kCreateSql)) != SQLITE_OK ||
               (rc = sqlite3_prepare_v2(db_, kUpsertSql, -1, &upsert_, nullptr)) != SQLITE_OK ||
               (rc = sqlite3_prepare_v2(db_, "DELETE FROM settings", -1, &eraseAll_, nullptr)) !=
                   SQLITE_OK ||
               (rc = Run(db_, "PRAGMA journal_mode=WAL")) != SQLITE_OK ||
               (rc = Run(db_, "PRAGMA synchronous=FULL")) != SQLITE_OK) {
        reason = sqlite3_errmsg(db_);
    } else {
        sqlite3_stmt* load = nullptr;
        rc = sqlite3_prepare_v2(db_, kLoadSql, -1, &load, nullptr);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(load);
            if (rc != SQLITE_ROW) continue;
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(load, 0));
            std::string key(text ? text : "", text ? sqlite3_column_bytes(load, 0) : 0);
            if (text && sqlite3_column_type(load, 1) == SQLITE_INTEGER) {
                values_[std::move(key)] = sqlite3_column_int64(load, 1);
            } else {
                // Only a hand edit puts these here; the row stays on disk, untouched.
                logging::Warning("settings file " + filename + ": the row \"" + key +
                                 "\" has no key or no integer value; it is ignored");
            }
        }
        sqlite3_finalize(load);
        if (rc == SQLITE_DONE) return SQLITE_OK;
        reason = sqlite3_errmsg(db_);
    }
    Disconnect();
    return rc;
}

void SettingsStore::Disconnect() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(eraseAll_);
    upsert_ = nullptr;
    eraseAll_ = nullptr;
    // close_v2: should a caller of database() still hold a statement, the file is closed when
    // that statement is finalized instead of failing here.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    values_.clear();
}

int64_t SettingsStore::GetInt(std::string_view key, int64_t defaultValue) const {
    const auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool SettingsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SettingsStore::SetInt(std::string_view key, int64_t value) {
    const auto it = values_.find(key);
    if (it != values_.end())
        it->second = value;
    else
        values_.emplace(key, value);
    unsavedKeys_.emplace(key);
    Flush();
}

void SettingsStore::EraseAll() {
    values_.clear();
    unsavedKeys_.clear();
    unsavedErase_ = true;
    Flush();
}

bool SettingsStore::Flush() {
    if (!db_) {
        unsavedKeys_.clear();
        unsavedErase_ = false;
        return true;
    }
    if (unsavedKeys_.empty() && !unsavedErase_) return true;

    int rc = Run(db_, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK && unsavedErase_) {
        rc = sqlite3_step(eraseAll_);
        sqlite3_reset(eraseAll_);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    for (auto key = unsavedKeys_.begin(); rc == SQLITE_OK && key != unsavedKeys_.end(); ++key) {
        sqlite3_bind_text(upsert_, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
        sqlite3_bind_int64(upsert_, 2, values_.find(*key)->second);
        rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = Run(db_, "COMMIT");
    if (rc != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db_);
        // Some failures end the transaction by themselves; the others leave it open.
        if (!sqlite3_get_autocommit(db_)) Run(db_, "ROLLBACK");
        if (!writeFailing_)
            logging::Error("cannot save settings to " +
                           (inMemory() ? std::string("memory") : path_.string()) + " (" + message +
                           "); changes are kept for this run and saved again at the next change");
        writeFailing_ = true;
        return false;
    }
    unsavedKeys_.clear();
    unsavedErase_ = false;
    if (writeFailing_) logging::Info("settings are saved to " + path_.string() + " again");
    writeFailing_ = false;
    if (afterSave && !inMemory()) afterSave();
    return true;
}

}  // namespace store
