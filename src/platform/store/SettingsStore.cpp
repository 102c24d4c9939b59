// SettingsStore: integers by case-sensitive key, kept between launches in SQLite.
#include "platform/store/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/log/Log.h"

namespace store {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "octaroll.db";
// Files SQLite keeps beside the database; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

constexpr const char* kLockName = "octaroll.lock";

// Codes that say the bytes on disk are not a usable database, as opposed to "cannot get at the
// disk right now" (an I/O error, permissions, a full disk, another process holding the lock):
// only SQLite's own verdict counts, and a schema format newer than this SQLite can read.
bool IsDamage(int rc, sqlite3* db) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return true;
        case SQLITE_ERROR:
            return db && std::strcmp(sqlite3_errmsg(db), "unsupported file format") == 0;
        default:
            return false;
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

// Runs a statement to completion; its first text column of the first row goes to `firstRow`.
int Run(sqlite3* db, const std::string& sql, std::string* firstRow = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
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

bool Prepares(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK;
}

// Finalizes its statement whatever way the scope is left.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt); }
    bool Prepare(sqlite3* db, const std::string& sql) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
        return sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK;
    }
};

// Closes its connection whatever way the scope is left.
struct Connection {
    sqlite3* db = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { sqlite3_close_v2(db); }
    int Open(const std::string& filename, int flags) {
        const int rc = sqlite3_open_v2(filename.c_str(), &db, flags, nullptr);
        if (db) sqlite3_extended_result_codes(db, 1);
        return rc;
    }
};

constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
constexpr const char* kUpsertSql =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kLoadSql = "SELECT key, value FROM settings";

std::string QuoteName(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// What could still be read out of a file that is damaged or cannot be written.
struct Copied {
    int64_t settings = 0;  // rows of the settings table
    int64_t other = 0;     // rows of every other table (analytics, reminders)
    bool complete = true;  // nothing was unreadable
};

// Copies the rows of `table` (only `columns` of them, where `filter` holds) from `from` into the
// table of the same name in `to`. Rows are read in rowid order; past a row that cannot be read
// the reader seeks ahead, twice as far each time, to the next one that can, so damage in one
// page costs only the rows on it.
void CopyRows(sqlite3* from, sqlite3* to, const std::string& table, const std::string& columns,
              const std::string& filter, int64_t& copied, bool& complete) {
    const std::string name = QuoteName(table);
    const bool rowids = Prepares(from, "SELECT rowid FROM " + name);  // not WITHOUT ROWID
    Statement read;
    if (!read.Prepare(from, "SELECT " + std::string(rowids ? "rowid" : "NULL") + ", " + columns +
                                " FROM " + name + (rowids ? " NOT INDEXED WHERE rowid >= ?1" : "") +
                                (filter.empty() ? "" : (rowids ? " AND " : " WHERE ") + filter) +
                                (rowids ? " ORDER BY rowid" : ""))) {
        complete = false;
        return;
    }
    const int count = sqlite3_column_count(read.stmt);
    std::string names = rowids ? "rowid" : "";
    std::string values;
    for (int i = rowids ? 0 : 1, parameter = 1; i < count; ++i, ++parameter) {
        if (parameter > 1) {
            values.append(", ");
            if (i > 0 && !names.empty()) names.append(", ");
        }
        if (i > 0) names.append(QuoteName(sqlite3_column_name(read.stmt, i)));
        // Appended, not "?" + ...: gcc 12 warns falsely (-Wrestrict) on that when inlined.
        values.append(1, '?').append(std::to_string(parameter));
    }
    Statement write;
    if (!write.Prepare(
            to, "INSERT OR IGNORE INTO " + name + "(" + names + ") VALUES(" + values + ")")) {
        complete = false;
        return;
    }
    // Positions the reader at the first row from rowid `from` on; SQLITE_ROW, SQLITE_DONE, or
    // the error that met it on the way.
    const auto seek = [&](int64_t from) {
        sqlite3_reset(read.stmt);
        if (rowids) sqlite3_bind_int64(read.stmt, 1, from);
        return sqlite3_step(read.stmt);
    };
    const auto reads = [](int rc) { return rc == SQLITE_ROW || rc == SQLITE_DONE; };
    constexpr int64_t kLast = std::numeric_limits<int64_t>::max();
    int64_t next = std::numeric_limits<int64_t>::min();
    for (int rc = seek(next);;) {
        for (; rc == SQLITE_ROW; rc = sqlite3_step(read.stmt)) {
            for (int i = rowids ? 0 : 1, p = 1; i < count; ++i, ++p)
                sqlite3_bind_value(write.stmt, p, sqlite3_column_value(read.stmt, i));
            if (sqlite3_step(write.stmt) == SQLITE_DONE && sqlite3_changes(to) > 0) ++copied;
            sqlite3_reset(write.stmt);
            if (!rowids) continue;
            const int64_t id = sqlite3_column_int64(read.stmt, 0);
            if (id == kLast) return;
            next = id + 1;
        }
        if (rc == SQLITE_DONE) return;
        complete = false;
        if (!rowids) return;
        // Unreadable from `next` on: look ahead, twice as far each time, for a place that reads
        // (rowids below 0 are only ever made by hand, so the search starts at 0 at the latest),
        // then narrow the gap down to the first rowid that reads.
        int64_t unreadable = std::max<int64_t>(next, -1);
        int64_t readable = unreadable;
        for (int64_t step = 1;; step *= 2) {
            if (unreadable > kLast - step) return;
            readable = unreadable + step;
            if (reads(seek(readable))) break;
            unreadable = readable;
            if (step > kLast / 2) return;
        }
        int64_t lo = unreadable + 1;
        while (lo < readable) {
            const int64_t mid = lo + (readable - lo) / 2;
            if (reads(seek(mid)))
                readable = mid;
            else
                lo = mid + 1;
        }
        next = readable;
        rc = seek(next);
    }
}

// Copies every row `from` can still give into `to`: the settings (integer values only; a table of
// another shape is not copied), then the other tables, then the indexes and triggers.
Copied CopyReadable(sqlite3* from, sqlite3* to) {
    Copied out;
    // Lets SQLite read a file cut short (fewer pages than its header says) instead of refusing it
    // whole; `from` is read-only, so nothing is written.
    Run(from, "PRAGMA writable_schema = ON");
    struct Entry {
        std::string type, name, sql;
    };
    std::vector<Entry> schema;
    {
        Statement list;
        int rc = list.Prepare(from, "SELECT type, name, sql FROM sqlite_schema WHERE sql NOT NULL")
                     ? SQLITE_ROW
                     : SQLITE_ERROR;
        while (rc == SQLITE_ROW && (rc = sqlite3_step(list.stmt)) == SQLITE_ROW) {
            Entry e;
            for (int i = 0; i < 3; ++i) {
                const unsigned char* text = sqlite3_column_text(list.stmt, i);
                (i == 0   ? e.type
                 : i == 1 ? e.name
                          : e.sql) = text ? reinterpret_cast<const char*>(text) : "";
            }
            schema.push_back(std::move(e));
        }
        if (rc != SQLITE_DONE) out.complete = false;
    }
    for (const Entry& e : schema) {
        if (e.type != "table" || e.name.starts_with("sqlite_")) continue;
        if (e.name == "settings") {
            if (!Prepares(from, kLoadSql) || Run(to, kCreateSql) != SQLITE_OK) continue;
            CopyRows(from, to, e.name, "key, value",
                     "typeof(key) = 'text' AND typeof(value) = 'integer'", out.settings,
                     out.complete);
        } else if (Run(to, e.sql) == SQLITE_OK) {
            CopyRows(from, to, e.name, "*", "", out.other, out.complete);
        } else {
            out.complete = false;
        }
    }
    for (const Entry& e : schema)
        if (e.type != "table") Run(to, e.sql);  // an index that no longer fits is simply left out
    return out;
}

std::string Plural(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "the 3 settings that could still be read", for the messages.
std::string Kept(const Copied& c) {
    std::string out = c.settings == 0 ? std::string("no setting")
                                      : "the " + Plural(c.settings, "setting", "settings");
    if (c.other > 0) out += " and " + Plural(c.other, "other row", "other rows");
    out += " that could still be read";
    if (!c.complete) out += " (some parts of it were unreadable)";
    return out;
}

// "file:<path>?immutable=1", with the characters a URI gives a meaning escaped.
std::string ImmutableUri(const fs::path& file) {
    std::string uri = "file:";
    for (const char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// Something that is not a regular file: no database, and nothing to open (a pipe would hang).
bool NotAFile(const fs::path& file, std::string& reason) {
    struct stat info = {};
    if (stat(file.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return false;
    reason = S_ISDIR(info.st_mode)    ? "it is a folder, not a file"
             : S_ISFIFO(info.st_mode) ? "it is a pipe, not a file"
                                      : "it is not a regular file";
    return true;
}

// The integrity check's first finding, and how many more there are: a damaged page can bring
// hundreds of lines.
std::string FirstFinding(const std::string& check) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < check.size()) {
        size_t end = check.find('\n', start);
        if (end == std::string::npos) end = check.size();
        const std::string line = check.substr(start, end - start);
        if (!line.empty() && !line.starts_with("*** in database")) lines.push_back(line);
        start = end + 1;
    }
    if (lines.empty()) return check;
    return lines.size() == 1 ? lines[0]
                             : lines[0] + " (and " + std::to_string(lines.size() - 1) + " more)";
}

enum class Verdict {
    Usable,       // absent, or a database whose settings we can read
    Damaged,      // SQLite says the bytes are not a usable store: set aside
    Unreachable,  // cannot be read right now: left alone
};

// Looks at an existing file through a read-only connection, which never checkpoints, deletes or
// rewrites anything, so a damaged file and its -wal go aside exactly as they were found.
Verdict Examine(const fs::path& file, std::string& reason) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) return Verdict::Usable;
    if (NotAFile(file, reason)) return Verdict::Damaged;
    Connection c;
    int rc = c.Open(file.string(), SQLITE_OPEN_READONLY);
    std::string check;
    std::string type;
    if (rc != SQLITE_OK) {
        reason = c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc);
        return Verdict::Unreachable;
    }
    if ((rc = Run(c.db, "PRAGMA quick_check", &check)) != SQLITE_OK ||
        (rc = Run(c.db, "SELECT type FROM sqlite_schema WHERE name = 'settings'", &type)) !=
            SQLITE_OK) {
        reason = sqlite3_errmsg(c.db);
        return IsDamage(rc, c.db) ? Verdict::Damaged : Verdict::Unreachable;
    }
    if (check != "ok") {
        reason = "integrity check: " + FirstFinding(check);
        // The check reports pages it could not read among its findings, as text: a page that
        // would not come off the disk is an I/O error, not damage.
        const bool unread = check.find("unable to get the page") != std::string::npos ||
                            check.find("failed to get page") != std::string::npos;
        return unread ? Verdict::Unreachable : Verdict::Damaged;
    }
    if (!type.empty() &&
        (type != "table" || !Prepares(c.db, kLoadSql) || !Prepares(c.db, kUpsertSql))) {
        // A "settings" of another shape (no key column, no primary key, a view) is not a store
        // we can use; it is kept aside rather than altered.
        reason = type == "table"
                     ? std::string("settings table of another shape: ") + sqlite3_errmsg(c.db)
                     : "settings is a " + type + ", not a table";
        return Verdict::Damaged;
    }
    return Verdict::Usable;
}

// Copies what can be read of a damaged `file` into memory, sets the file aside, and writes the
// copy as the new store in its place. On false, `reason` says why there is no new store (the
// file is then back where it was, or aside with nothing in its place).
bool Replace(const fs::path& file, std::string& reason) {
    Connection copy;
    if (copy.Open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) {
        reason = file.string() + " is unusable (" + reason + ") and no memory is left to mend it";
        return false;
    }
    Copied copied;
    if (fs::is_regular_file(file)) {
        Connection old;
        if (old.Open(file.string(), SQLITE_OPEN_READONLY) == SQLITE_OK)
            copied = CopyReadable(old.db, copy.db);
    }
    fs::path aside;
    std::string why;
    if (!SetAside(file, aside, why)) {
        reason = file.string() + " is unusable (" + reason + ") and " + why;
        return false;
    }
    Connection fresh;
    int rc = fresh.Open(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(fresh.db, "main", copy.db, "main");
        rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(fresh.db);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        const int finished = sqlite3_backup_finish(backup);
        if (rc == SQLITE_OK) rc = finished;
    }
    if (rc != SQLITE_OK) {
        reason = file.string() + " is unusable (" + reason + "), moved to " + aside.string() +
                 ", and a new one cannot be written: " +
                 (fresh.db ? sqlite3_errmsg(fresh.db) : sqlite3_errstr(rc));
        return false;
    }
    logging::Warning("settings file " + file.string() + " is unusable (" + reason +
                     "); moved it to " + aside.string() + " and started a new one with " +
                     Kept(copied));
    return true;
}

// Takes the folder's lock. -1 when there is no lock to be had (a read-only folder, where the
// store writes nothing either) or when another process holds it: then `holder` names it.
int LockFolder(const fs::path& folder, std::string& holder) {
    const fs::path path = folder / kLockName;
    // O_NONBLOCK: a pipe in the lock's place must not hang the start.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            char pid[32] = {};
            const ssize_t n = pread(fd, pid, sizeof pid - 1, 0);
            std::string who = n > 0 ? std::string(pid, static_cast<size_t>(n)) : "";
            while (!who.empty() && (who.back() == '\n' || who.back() == ' '))
                who.pop_back();
            holder = "another running copy of the game" +
                     (!who.empty() && who.find_first_not_of("0123456789") == std::string::npos
                          ? " (process " + who + ")"
                          : std::string());
        }
        close(fd);
        return -1;
    }
    // Who holds it, for the message of the next one that tries.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // Only the message of a refused second copy is poorer for it.
    }
    return fd;
}

}  // namespace

SettingsStore::SettingsStore() {
    std::string reason;
    if (Connect(":memory:", reason) != SQLITE_OK)
        logging::Error("cannot create an in-memory settings database (" + reason +
                       "); settings still last until the game quits");
}

SettingsStore::~SettingsStore() {
    Flush(true);
    Disconnect();
    if (lockFd_ >= 0) close(lockFd_);
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const fs::path& dataFolder, std::string* inUse,
                                                   Durability durability) {
    int lock = -1;
    // A store in memory, with whatever can still be read from `file` (if any), the folder's lock
    // and one warning.
    const auto inMemory = [&lock](const fs::path& file, const std::string& warning) {
        auto s = std::make_unique<SettingsStore>();
        s->lockFd_ = lock;
        lock = -1;
        Copied copied;
        std::string why;
        if (!file.empty() && s->db_ && fs::is_regular_file(file)) {
            Connection old;
            if (old.Open(file.string(), SQLITE_OPEN_READONLY) == SQLITE_OK)
                copied = CopyReadable(old.db, s->db_);
            // In a folder it may not write in, SQLite cannot share a WAL file's index; as nobody
            // writes there either, the file can be read as one that does not change.
            if (copied.settings == 0 && !copied.complete) {
                Connection still;
                if (still.Open(ImmutableUri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI) ==
                    SQLITE_OK)
                    copied = CopyReadable(still.db, s->db_);
            }
            s->values_.clear();
            s->LoadValues(":memory:", why);
        }
        logging::Warning(warning +
                         (file.empty() ? "" : "; this launch starts with " + Kept(copied)));
        return s;
    };
    try {
        std::error_code ec;
        fs::create_directories(dataFolder, ec);
        const auto inMemoryFolder = [&](const std::string& reason) {
            return inMemory({}, "cannot keep settings in " + dataFolder.string() + " (" + reason +
                                    "); they are kept in memory until the game quits");
        };
        if (ec) return inMemoryFolder("cannot create it: " + ec.message());
        if (!fs::is_directory(dataFolder, ec)) return inMemoryFolder("it is not a folder");

        const fs::path file = dataFolder / kFileName;
        std::string holder;
        lock = LockFolder(dataFolder, holder);
        if (!holder.empty()) {
            const std::string busy =
                "the data folder " + dataFolder.string() + " is in use by " + holder;
            if (inUse) {
                *inUse = busy;
                return nullptr;
            }
            return inMemory(file, busy + "; settings are kept in memory until the game quits");
        }
        // Left alone, read into memory: the next launch tries again.
        const auto unreachable = [&](const std::string& reason) {
            return inMemory(file, "cannot use the settings file " + file.string() + " now (" +
                                      reason +
                                      "); it is left as it is, settings are kept in memory "
                                      "until the game quits, and the next launch tries again");
        };

        std::string reason;
        switch (Examine(file, reason)) {
            case Verdict::Unreachable:
                return unreachable(reason);
            case Verdict::Damaged:
                if (!Replace(file, reason)) return inMemoryFolder(reason);
                break;
            case Verdict::Usable:
                break;
        }
        std::unique_ptr<SettingsStore> s(new SettingsStore(NoConnection{}));
        int rc = s->Connect(file.string(), reason, durability);
        // Damage the read-only look could not see shows in the first writes.
        if (IsDamage(rc, nullptr)) {
            if (!Replace(file, reason)) return inMemoryFolder(reason);
            rc = s->Connect(file.string(), reason, durability);
        }
        if (rc != SQLITE_OK) return unreachable(reason);
        s->path_ = file;
        s->lockFd_ = lock;
        lock = -1;
        return s;
    } catch (const std::exception& e) {
        if (lock >= 0) close(lock);
        lock = -1;
        return inMemory({}, "cannot keep settings in " + dataFolder.string() + " (" + e.what() +
                                "); they are kept in memory until the game quits");
    }
}

int SettingsStore::Connect(const std::string& filename, std::string& reason,
                           Durability durability) {
    int rc = sqlite3_open_v2(filename.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK) {
        reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        Disconnect();
        return rc;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another program may be mid-write: wait a little for it, but not so long that a frame
    // visibly stalls on every write while it holds the lock.
    sqlite3_busy_timeout(db_, 500);

    // The table and the statements come before WAL, so a file that fails here is left as it was.
    // How hard each write syncs is set first: it holds for creating the table too.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        rc = SQLITE_READONLY;
        reason = "the file is read-only";
    } else if ((rc = Run(db_, durability == Durability::Full ? "PRAGMA synchronous=FULL"
                                                             : "PRAGMA synchronous=OFF")) !=
                   SQLITE_OK ||
               (rc = Run(db_, kCreateSql)) != SQLITE_OK ||
               (rc = sqlite3_prepare_v2(db_, kUpsertSql, -1, &upsert_, nullptr)) != SQLITE_OK ||
               (rc = sqlite3_prepare_v2(db_, "DELETE FROM settings", -1, &eraseAll_, nullptr)) !=
                   SQLITE_OK ||
               (rc = Run(db_, "PRAGMA journal_mode=WAL")) != SQLITE_OK) {
        reason = sqlite3_errmsg(db_);
        // The damage verdict needs the message, which goes with the connection.
        if (IsDamage(rc, db_)) rc = SQLITE_CORRUPT;
    } else if ((rc = LoadValues(filename, reason)) == SQLITE_OK) {
        return SQLITE_OK;
    }
    Disconnect();
    return rc;
}

int SettingsStore::LoadValues(const std::string& filename, std::string& reason) {
    sqlite3_stmt* load = nullptr;
    int rc = sqlite3_prepare_v2(db_, kLoadSql, -1, &load, nullptr);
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
    if (IsDamage(rc, db_)) rc = SQLITE_CORRUPT;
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

bool SettingsStore::Flush(bool closing) {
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
        const std::string where = inMemory() ? std::string("memory") : path_.string();
        if (closing) {
            const size_t changes = unsavedKeys_.size() + (unsavedErase_ ? 1 : 0);
            logging::Error("cannot save settings to " + where + " at quit (" + message + "); " +
                           Plural(static_cast<int64_t>(changes), "change", "changes") +
                           " made in this run " + (changes == 1 ? "is" : "are") + " lost");
        } else if (!writeFailing_) {
            logging::Error("cannot save settings to " + where + " (" + message +
                           "); changes are kept for this run and saved again at the next change");
        }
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
