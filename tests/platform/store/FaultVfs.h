// FaultVfs: SQLite's own file layer with a fault at the N-th read, write or sync, for tests.
//
// While a FaultVfs lives it is SQLite's default file layer, so every connection opened in the
// process goes through it; it counts reads, writes and syncs of every file and, once armed, fails
// the N-th one from then on (SQLITE_IOERR_READ/WRITE/FSYNC, once or from then on) or kills the
// process with SIGKILL just before it, as a crash would. Deterministic and in-process: the same
// calls meet the same fault. One at a time; the previous default comes back when it is destroyed.
#pragma once

#include <cstdint>

struct sqlite3_vfs;

namespace storetest {

enum class FileOp { Read, Write, Sync };

enum class Fault {
    FailOnce,    // the N-th call fails; later ones go through
    FailFromOn,  // the N-th call and every one after it fail (a disk that filled up)
    Kill,        // the process is killed with SIGKILL instead of making the N-th call
};

class FaultVfs {
  public:
    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // The n-th call of `op` from now on (1 is the next one) meets `fault`.
    void Arm(FileOp op, int64_t n, Fault fault);
    void Disarm();
    // Calls of `op` since construction.
    int64_t Count(FileOp op) const;
    // How many calls were failed since the last Arm.
    int64_t Failed() const;
};

}  // namespace storetest
