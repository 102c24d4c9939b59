// SettingsStoreFaultsTest: the store under damage and faults. Damaged files of every kind start,
// keep what can be read and set aside nothing good; I/O errors are not damage; a process killed
// at any write or sync loses nothing it committed; a second copy of the game is refused.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/store/FaultVfs.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/StoreFiles.h"

namespace {

namespace fs = std::filesystem;
using logging::Level;
using store::SettingsStore;
using storetest::Fault;
using storetest::FaultVfs;
using storetest::FileOp;
using testing::HasSubstr;

using storetest::ReadBytes;
using storetest::WriteBytes;

// Overwrites `bytes.size()` bytes of `file` at `at`.
void Poke(const fs::path& file, size_t at, const std::string& bytes) {
    std::string all = ReadBytes(file);
    ASSERT_LE(at + bytes.size(), all.size());
    all.replace(at, bytes.size(), bytes);
    WriteBytes(file, all);
}

std::string RandomBytes(size_t n, unsigned seed = 7) {
    std::mt19937 gen(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(gen());
    return bytes;
}

int Exec(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// The pages of one b-tree of `file` (its table or index name), in file order.
std::vector<int> PagesOf(const fs::path& file, const std::string& name, const char* type) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = ?2 ORDER BY 1",
                       -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, type, -1, SQLITE_STATIC);
    std::vector<int> pages;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        pages.push_back(sqlite3_column_int(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return pages;
}

constexpr size_t kPage = 4096;

void ZeroPage(const fs::path& file, int page) {
    Poke(file, (static_cast<size_t>(page) - 1) * kPage, std::string(kPage, '\0'));
}

// A temporary folder of its own, removed with everything in it. In memory where the system has a
// tmpfs for it: these tests sync thousands of times, and a process that is killed leaves its
// writes in the system's cache either way.
struct TempDir {
    fs::path path;
    TempDir() {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                                  ? fs::path("/dev/shm")
                                  : fs::temp_directory_path();
        std::string pattern = (base / "octaroll-faults-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

// What a player has after a while: progress, a few riders, many preferences (long keys, so the
// settings take several pages), an analytics log of thousands of rows and a free list.
std::map<std::string, int64_t> PlayedValues() {
    std::map<std::string, int64_t> values = {
        {"Level", 12},
        {"BestScore", 3456},
        {"PlayCount", 41},
        {"CrazyMode", 0},
        {"HasCharacter-2", 1},
        {"HasCharacter-3", 1},
        {"SelectedCharacterId", 3},
        {"NotScheduled", 1},
        {"ReviewRequested", 1},
    };
    for (int i = 0; i < 60; ++i)
        values["Pref.option-" + std::to_string(i) + "-" + std::string(90, 'p')] = i * 7;
    return values;
}

void MakePlayedStore(const fs::path& dir) {
    {
        auto s = SettingsStore::Open(dir);
        for (const auto& [key, value] : PlayedValues())
            s->SetInt(key, value);
        sqlite3* db = s->database();
        // The scratch rows go before the log, so their free pages lie between its pages.
        Exec(db,
             "CREATE TABLE analytics_events(seq INTEGER PRIMARY KEY, at TEXT, name TEXT NOT NULL, "
             "param TEXT, value TEXT);"
             "CREATE TABLE scratch(x);"
             "INSERT INTO scratch SELECT randomblob(3000) FROM (SELECT 1 UNION SELECT 2 UNION "
             "SELECT 3 UNION SELECT 4 UNION SELECT 5 UNION SELECT 6 UNION SELECT 7 UNION SELECT 8);"
             "BEGIN;");
        for (int i = 0; i < 3000; ++i)
            Exec(db,
                 "INSERT INTO analytics_events(at, name, param, value) VALUES('2026-12-24', "
                 "'play_level_normal', 'level', '" +
                     std::to_string(i) + "')");
        Exec(db, "COMMIT; DROP TABLE scratch;");
    }
    ASSERT_FALSE(fs::exists(dir / "octaroll.db-wal")) << "the store closes with its WAL folded in";
}

// What a launch found: the store it got, what it read and said, and what became of the file.
struct Seen {
    bool opened = false;
    bool inMemory = false;
    int kept = 0;   // settings of PlayedValues() read back with their value
    int wrong = 0;  // settings read back with another value
    int asideFiles = 0;
    bool fileUnchanged = false;
    int warnings = 0;
    int errors = 0;
    bool writes = false;  // a value set now is read back by the next launch
    std::string said;     // every line
};

int AsideCount(const fs::path& dir) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("octaroll.db.corrupt-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm") && !name.ends_with("-journal"))
            ++n;
    }
    return n;
}

std::string Snapshot(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec) ? ReadBytes(file) : std::string("(not a file)");
}

Seen Launch(const fs::path& dir) {
    Seen seen;
    const fs::path file = dir / "octaroll.db";
    const std::string before = Snapshot(file);
    logging::SetCapture([&seen](Level level, std::string_view message) {
        seen.warnings += level == Level::Warning;
        seen.errors += level == Level::Error;
        seen.said.append(message).append("\n");
    });
    {
        auto s = SettingsStore::Open(dir);
        seen.opened = s != nullptr;
        if (s) {
            seen.inMemory = s->inMemory();
            for (const auto& [key, value] : PlayedValues()) {
                if (!s->HasKey(key)) continue;
                if (s->GetInt(key) == value)
                    ++seen.kept;
                else
                    ++seen.wrong;
            }
        }
        seen.asideFiles = AsideCount(dir);
        seen.fileUnchanged = Snapshot(file) == before;
        if (s) s->SetInt("Written.now", 1);
    }
    logging::SetCapture(nullptr);
    if (!seen.inMemory) {
        auto again = SettingsStore::Open(dir);
        seen.writes = again && again->GetInt("Written.now") == 1;
    }
    return seen;
}

// Runs `launch` in a child process as the user "nobody", for the cases about permissions (the
// tests run as root in CI, and root may read and write anything). The folder is handed to that
// user first; `arrange` then sets the modes it is about.
Seen LaunchAsNobody(const fs::path& dir, const std::function<void()>& arrange) {
    const uid_t nobody = 65534;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        EXPECT_EQ(chown(entry.path().c_str(), nobody, nobody), 0);
    EXPECT_EQ(chown(dir.c_str(), nobody, nobody), 0);
    arrange();
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        if (getuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(3);
        const Seen s = Launch(dir);
        std::ostringstream out;
        out << s.opened << ' ' << s.inMemory << ' ' << s.kept << ' ' << s.wrong << ' '
            << s.asideFiles << ' ' << s.fileUnchanged << ' ' << s.warnings << ' ' << s.errors << ' '
            << s.writes << '\n'
            << s.said;
        const std::string text = out.str();
        if (write(pipeFds[1], text.data(), text.size()) < 0) _exit(4);
        _exit(0);
    }
    close(pipeFds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    Seen s;
    std::istringstream in(text);
    in >> s.opened >> s.inMemory >> s.kept >> s.wrong >> s.asideFiles >> s.fileUnchanged >>
        s.warnings >> s.errors >> s.writes;
    std::getline(in, s.said);
    s.said = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Back to root's hands, so the folder can be removed.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    return s;
}

// A child process that holds the file with SQLite's exclusive lock until it is killed.
pid_t HoldExclusiveLock(const fs::path& file) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        Exec(db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;");
        if (write(ready[1], "x", 1) < 0) _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char c;
    if (read(ready[0], &c, 1) != 1) return -1;
    close(ready[0]);
    return child;
}

enum class Outcome {
    InPlace,  // the file is used where it is
    Aside,    // the damaged file is renamed aside and a new store holds what could be read
    Memory,   // the file is left exactly as it is and this launch runs from memory
};

struct DamageCase {
    const char* name;
    std::function<void(const fs::path& dir, const fs::path& file)> damage;
    Outcome outcome;
    int keptAtLeast;  // of PlayedValues()'s settings
    bool asNobody = false;
};

TEST(DamagedStoreTable, EveryKindStartsKeepsWhatCanBeReadAndSetsNothingGoodAside) {
    const int all = static_cast<int>(PlayedValues().size());
    const auto cut = [](size_t keep) {
        return [keep](const fs::path&, const fs::path& f) {
            WriteBytes(f, ReadBytes(f).substr(0, keep));
        };
    };
    const auto zeroFirst = [](const char* btree, const char* type) {
        return [btree, type](const fs::path&, const fs::path& f) {
            const std::vector<int> pages = PagesOf(f, btree, type);
            ASSERT_FALSE(pages.empty()) << btree;
            ZeroPage(f, pages.front());
        };
    };
    const auto header = [](size_t at, std::string bytes) {
        return [at, bytes](const fs::path&, const fs::path& f) { Poke(f, at, bytes); };
    };
    const DamageCase cases[] = {
        {"untouched", [](const fs::path&, const fs::path&) {}, Outcome::InPlace, all},
        {"an empty file", cut(0), Outcome::InPlace, 0},
        {"cut inside the header", cut(60), Outcome::Aside, 0},
        {"cut inside the first page", cut(3000), Outcome::Aside, 0},
        {"cut in the analytics pages",
         [](const fs::path&, const fs::path& f) {
             const std::vector<int> pages = PagesOf(f, "analytics_events", "leaf");
             WriteBytes(f, ReadBytes(f).substr(0, pages[pages.size() / 2] * kPage));
         },
         Outcome::Aside, all},
        {"the last page cut short",
         [](const fs::path&, const fs::path& f) {
             const std::string bytes = ReadBytes(f);
             WriteBytes(f, bytes.substr(0, bytes.size() - kPage / 2));
         },
         Outcome::Aside, all},
        {"page 1 zeroed", [](const fs::path&, const fs::path& f) { ZeroPage(f, 1); },
         Outcome::Aside, 0},
        {"an analytics page zeroed", zeroFirst("analytics_events", "leaf"), Outcome::Aside, all},
        {"the settings index zeroed", zeroFirst("sqlite_autoindex_settings_1", "leaf"),
         Outcome::Aside, all},
        {"one settings page zeroed", zeroFirst("settings", "leaf"), Outcome::Aside, all / 3},
        {"the free list pointing at a settings page",
         [](const fs::path&, const fs::path& f) {
             const int page = PagesOf(f, "settings", "leaf").back();
             Poke(f, 32, {0, 0, static_cast<char>(page >> 8), static_cast<char>(page & 0xff)});
         },
         Outcome::Aside, all},
        {"a free-list count too large", header(36, {0, 0, 0x10, 0}), Outcome::Aside, all},
        {"the magic string changed", header(0, "SQLite format 2"), Outcome::Aside, 0},
        {"a schema format newer than SQLite reads", header(44, {0, 0, 0, 9}), Outcome::Aside, 0},
        {"an impossible page size", header(16, {0, 3}), Outcome::Aside, 0},
        {"garbage in the WAL",
         [](const fs::path& d, const fs::path&) {
             WriteBytes(d / "octaroll.db-wal", RandomBytes(20000));
         },
         Outcome::InPlace, all},
        {"a folder in its place",
         [](const fs::path&, const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
         },
         Outcome::Aside, 0},
        {"a pipe in its place",
         [](const fs::path&, const fs::path& f) {
             fs::remove(f);
             ASSERT_EQ(mkfifo(f.c_str(), 0644), 0);
         },
         Outcome::Aside, 0},
        {"a read-only file", [](const fs::path&, const fs::path& f) { chmod(f.c_str(), 0444); },
         Outcome::Memory, all, true},
        {"a read-only folder", [](const fs::path& d, const fs::path&) { chmod(d.c_str(), 0555); },
         Outcome::Memory, all, true},
        {"a file nobody may read", [](const fs::path&, const fs::path& f) { chmod(f.c_str(), 0); },
         Outcome::Memory, 0, true},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path / "octaroll.db";
        MakePlayedStore(dir.path);
        std::function<void()> arrange = [&] { c.damage(dir.path, file); };
        Seen seen;
        if (c.asNobody) {
            seen = LaunchAsNobody(dir.path, arrange);
        } else {
            arrange();
            seen = Launch(dir.path);
        }
        EXPECT_TRUE(seen.opened);
        EXPECT_EQ(seen.wrong, 0) << "a value came back changed";
        EXPECT_GE(seen.kept, c.keptAtLeast) << seen.said;
        switch (c.outcome) {
            case Outcome::InPlace:
                EXPECT_FALSE(seen.inMemory) << seen.said;
                EXPECT_EQ(seen.asideFiles, 0);
                EXPECT_EQ(seen.warnings + seen.errors, 0) << seen.said;
                EXPECT_TRUE(seen.writes);
                break;
            case Outcome::Aside:
                EXPECT_FALSE(seen.inMemory) << seen.said;
                EXPECT_EQ(seen.asideFiles, 1);
                EXPECT_EQ(seen.warnings, 1) << seen.said;
                // The warning counts what it kept.
                EXPECT_THAT(
                    seen.said,
                    HasSubstr(seen.kept == 0 ? std::string("no setting")
                                             : "the " + std::to_string(seen.kept) + " setting"));
                EXPECT_TRUE(seen.writes);
                break;
            case Outcome::Memory:
                EXPECT_TRUE(seen.inMemory) << seen.said;
                EXPECT_EQ(seen.asideFiles, 0);
                EXPECT_TRUE(seen.fileUnchanged);
                EXPECT_EQ(seen.warnings, 1) << seen.said;
                EXPECT_THAT(seen.said, HasSubstr("next launch tries again"));
                break;
        }
    }
}

TEST(DamagedStoreTable, AnExclusiveLockOfAnotherProgramIsWaitedOutNotTakenForDamage) {
    TempDir dir;
    const fs::path file = dir.path / "octaroll.db";
    MakePlayedStore(dir.path);
    const pid_t holder = HoldExclusiveLock(file);
    ASSERT_GT(holder, 0);
    const Seen seen = Launch(dir.path);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);

    EXPECT_TRUE(seen.inMemory);
    EXPECT_EQ(seen.asideFiles, 0);
    EXPECT_TRUE(seen.fileUnchanged);
    EXPECT_EQ(seen.warnings, 1) << seen.said;
    EXPECT_THAT(seen.said, HasSubstr("locked"));
    // Once the other program is gone, everything is there again.
    const Seen later = Launch(dir.path);
    EXPECT_FALSE(later.inMemory);
    EXPECT_EQ(later.kept, static_cast<int>(PlayedValues().size()));
}

// I/O faults at open, in-process: a read that fails is not damage.
TEST(StoreFaults, AReadErrorAtOpenKeepsTheFileAndTheNextLaunchHasEverything) {
    TempDir dir;
    MakePlayedStore(dir.path);
    const int all = static_cast<int>(PlayedValues().size());
    int memoryLaunches = 0;
    for (const Fault fault : {Fault::FailOnce, Fault::FailFromOn}) {
        for (int n = 1; n <= 12; ++n) {
            SCOPED_TRACE("read " + std::to_string(n));
            Seen seen;
            {
                FaultVfs vfs;
                vfs.Arm(FileOp::Read, n, fault);
                seen = Launch(dir.path);
            }
            EXPECT_TRUE(seen.opened);
            EXPECT_EQ(seen.wrong, 0);
            EXPECT_EQ(seen.asideFiles, 0) << seen.said;
            EXPECT_EQ(seen.warnings + seen.errors, seen.inMemory ? 1 : 0) << seen.said;
            memoryLaunches += seen.inMemory;
            if (seen.inMemory) {
                EXPECT_TRUE(seen.fileUnchanged);
                EXPECT_THAT(seen.said, HasSubstr("next launch tries again"));
            }
            const Seen next = Launch(dir.path);
            EXPECT_FALSE(next.inMemory) << next.said;
            EXPECT_EQ(next.kept, all);
        }
    }
    EXPECT_GT(memoryLaunches, 0) << "no read at open met its fault";
}

// The errors said from now until the capture is taken off.
struct ErrorLines : std::vector<std::string> {
    ErrorLines() {
        logging::SetCapture([this](Level level, std::string_view message) {
            if (level == Level::Error) emplace_back(message);
        });
    }
    ~ErrorLines() { logging::SetCapture(nullptr); }
    ErrorLines(const ErrorLines&) = delete;
    ErrorLines& operator=(const ErrorLines&) = delete;
};

// Writes that fail during a run are kept, said once, and saved when the disk lets them.
TEST(StoreFaults, AFailedWriteOrSyncIsSaidOnceAndSavedAtTheNextChange) {
    for (const FileOp op : {FileOp::Write, FileOp::Sync}) {
        SCOPED_TRACE(op == FileOp::Write ? "write" : "sync");
        TempDir dir;
        ErrorLines errors;
        {
            FaultVfs vfs;
            auto s = SettingsStore::Open(dir.path);
            s->SetInt("Level", 1);
            vfs.Arm(op, 1, Fault::FailFromOn);
            s->SetInt("Level", 2);
            s->SetInt("BestScore", 50);
            EXPECT_EQ(s->GetInt("Level"), 2);
            EXPECT_EQ(errors.size(), 1u);
            vfs.Disarm();
            s->SetInt("PlayCount", 3);
        }
        EXPECT_EQ(errors.size(), 1u);
        auto s = SettingsStore::Open(dir.path);
        EXPECT_EQ(s->GetInt("Level"), 2);
        EXPECT_EQ(s->GetInt("BestScore"), 50);
        EXPECT_EQ(s->GetInt("PlayCount"), 3);
    }
}

TEST(StoreFaults, ASaveThatStillFailsAtQuitIsSaidThen) {
    struct Case {
        std::vector<std::string> keys;
        const char* said;
    };
    for (const Case& c : {Case{{"BestScore", "Level"}, "2 changes made in this run are lost"},
                          Case{{"BestScore"}, "1 change made in this run is lost"}}) {
        TempDir dir;
        ErrorLines errors;
        {
            FaultVfs vfs;
            auto s = SettingsStore::Open(dir.path);
            vfs.Arm(FileOp::Write, 1, Fault::FailFromOn);
            for (const std::string& key : c.keys)
                s->SetInt(key, 900);
            ASSERT_EQ(errors.size(), 1u);
            s.reset();
        }
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_THAT(errors[1], HasSubstr("at quit"));
        EXPECT_THAT(errors[1], HasSubstr(c.said));
    }
}

// A child plays and saves; it dies by SIGKILL at its N-th write or sync. Every value it was told
// was saved must be there, in a file SQLite finds whole.
TEST(StoreCrash, KilledAtAnyWriteOrSyncLosesNothingCommitted) {
    for (const FileOp op : {FileOp::Write, FileOp::Sync}) {
        for (int n = 1; n <= 50; ++n) {
            SCOPED_TRACE((op == FileOp::Write ? "write " : "sync ") + std::to_string(n));
            TempDir dir;
            {
                auto s = SettingsStore::Open(dir.path);
                s->SetInt("Level", 5);
                s->SetInt("BestScore", 100);
            }
            int acks[2];
            ASSERT_EQ(pipe(acks), 0);
            const pid_t child = fork();
            if (child == 0) {
                close(acks[0]);
                logging::SetConsoleLevel(Level::Error);
                FaultVfs vfs;
                vfs.Arm(op, n, Fault::Kill);
                auto s = SettingsStore::Open(dir.path);
                for (int run = 1; run <= 40; ++run) {
                    s->SetInt("PlayCount", run);
                    s->SetInt("BestScore", 100 + run);
                    if (run % 5 == 0) s->SetInt("Level", 5 + run / 5);
                    const char ack = static_cast<char>(run);
                    if (write(acks[1], &ack, 1) != 1) _exit(2);
                }
                _exit(0);
            }
            close(acks[1]);
            int saved = 0;
            char ack;
            while (read(acks[0], &ack, 1) == 1)
                saved = ack;
            close(acks[0]);
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "the child was not killed: the table reaches past its writes";

            auto s = SettingsStore::Open(dir.path);
            ASSERT_FALSE(s->inMemory());
            sqlite3_stmt* check = nullptr;
            ASSERT_EQ(
                sqlite3_prepare_v2(s->database(), "PRAGMA integrity_check", -1, &check, nullptr),
                SQLITE_OK);
            ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
            EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
            sqlite3_finalize(check);
            EXPECT_EQ(AsideCount(dir.path), 0);
            // The run being saved when it died may or may not have made it; nothing earlier is
            // missing, and the best score and the level never went back.
            const int64_t plays = s->GetInt("PlayCount");
            EXPECT_GE(plays, saved);
            EXPECT_LE(plays, saved + 1);
            EXPECT_GE(s->GetInt("BestScore"), 100 + saved);
            EXPECT_GE(s->GetInt("Level"), 5 + saved / 5);
        }
    }
}

TEST(StoreLock, ASecondCopyIsRefusedUntilTheFirstIsGoneHoweverItEnds) {
    TempDir dir;
    // In this process: the second open of the folder is told who holds it.
    {
        auto first = SettingsStore::Open(dir.path);
        first->SetInt("BestScore", 70);
        std::string inUse;
        EXPECT_EQ(SettingsStore::Open(dir.path, &inUse), nullptr);
        EXPECT_THAT(inUse, HasSubstr(dir.path.string()));
        EXPECT_THAT(inUse, HasSubstr("process " + std::to_string(getpid())));
        // Without a way to refuse, the second gets memory and leaves the file to the first.
        auto second = SettingsStore::Open(dir.path);
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(second->inMemory());
        EXPECT_EQ(second->GetInt("BestScore"), 70);
        second->SetInt("BestScore", 10);
        first->SetInt("PlayCount", 2);
    }
    EXPECT_EQ(SettingsStore::Open(dir.path)->GetInt("BestScore"), 70);

    // Another process that dies by SIGKILL: the system drops its lock.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        auto s = SettingsStore::Open(dir.path);
        s->SetInt("BestScore", 80);
        if (write(ready[1], "x", 1) != 1) _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    std::string inUse;
    EXPECT_EQ(SettingsStore::Open(dir.path, &inUse), nullptr);
    EXPECT_THAT(inUse, HasSubstr("process " + std::to_string(child)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    auto s = SettingsStore::Open(dir.path, &inUse);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->inMemory());
    EXPECT_EQ(s->GetInt("BestScore"), 80);
    EXPECT_EQ(s->GetInt("PlayCount"), 2);
}

}  // namespace
