// FaultVfs: a shim over the default VFS that forwards every call and counts reads, writes, syncs.
#include "platform/store/FaultVfs.h"

#include <sqlite3.h>

#include <csignal>
#include <cstdlib>

namespace storetest {

namespace {

// FaultVfs has no members of its own. The C callbacks and the class meet in this one static block,
// so a second live FaultVfs would reset the first one's counts and fault. SQLite keeps the pointer
// given at registration, and `vfs` stays at a fixed address here.
struct State {
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs = {};
    int64_t counts[3] = {};
    bool armed = false;
    FileOp op = FileOp::Read;
    int64_t at = 0;  // the count of `op` that meets the fault
    Fault fault = Fault::FailOnce;
    int64_t failed = 0;
};

State state;

// SQLite passes back only a sqlite3_file*, which Real() casts to File*, so `base` must stay the
// first member.
struct File {
    sqlite3_file base;
    sqlite3_file* real;  // the real layer's file, in the bytes that follow
};

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

// True when this call must fail; kills the process when that is the fault.
bool Hit(FileOp op) {
    // Counted before the armed test, so Count() also works unarmed and includes calls that are
    // then failed.
    const int64_t n = ++state.counts[static_cast<int>(op)];
    if (!state.armed || op != state.op) return false;
    // With `at` 8, FailFromOn hits calls 8, 9, 10 and so on; the other faults hit call 8 alone.
    const bool hit = state.fault == Fault::FailFromOn ? n >= state.at : n == state.at;
    if (!hit) return false;
    // SIGKILL cannot be caught, so no destructor or exit handler runs and the real layer never
    // gets this call.
    if (state.fault == Fault::Kill) raise(SIGKILL);
    ++state.failed;
    return true;
}

int Close(sqlite3_file* f) {
    const int rc = Real(f)->pMethods->xClose(Real(f));
    f->pMethods = nullptr;
    return rc;
}
int Read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    if (Hit(FileOp::Read)) return SQLITE_IOERR_READ;
    return Real(f)->pMethods->xRead(Real(f), buf, amount, offset);
}
int Write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    // The real layer is not called, so a failed write leaves no partial bytes in the file.
    if (Hit(FileOp::Write)) return SQLITE_IOERR_WRITE;
    return Real(f)->pMethods->xWrite(Real(f), buf, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    if (Hit(FileOp::Sync)) return SQLITE_IOERR_FSYNC;
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    // Memory-mapped reads would bypass the counted xRead: refuse them, SQLite then reads.
    (void)f;
    (void)offset;
    (void)amount;
    *out = nullptr;
    return SQLITE_OK;
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    if (!p) return SQLITE_OK;
    return Real(f)->pMethods->xUnfetch(Real(f), offset, p);
}

// Version 3 tells SQLite that the shared-memory methods, which WAL uses, and the Fetch pair are
// present. The entries are positional.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    // The real file starts right after File, in the extra room that szOsFile asks for.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = state.real->xOpen(state.real, name, file->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so this follows what
    // the real layer left.
    file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
    return rc;
}

}  // namespace

FaultVfs::FaultVfs() {
    state = State{};
    state.real = sqlite3_vfs_find(nullptr);
    // Copying keeps the real layer's other methods, limits and pAppData; only the fields set below
    // differ.
    state.vfs = *state.real;
    state.vfs.zName = "octaroll-fault";
    // SQLite allocates this many bytes per file; without the real layer's share its xOpen would
    // write past the end.
    state.vfs.szOsFile = static_cast<int>(sizeof(File)) + state.real->szOsFile;
    state.vfs.xOpen = Open;
    state.vfs.pNext = nullptr;
    sqlite3_vfs_register(&state.vfs, 1);
}

FaultVfs::~FaultVfs() {
    // The real layer becomes the default again first, so removing the shim does not leave SQLite
    // to pick one.
    sqlite3_vfs_register(state.real, 1);
    sqlite3_vfs_unregister(&state.vfs);
}

void FaultVfs::Arm(FileOp op, int64_t n, Fault fault) {
    state.armed = true;
    state.op = op;
    // Counts run from construction, so `n` is made absolute: after 7 writes, n = 1 gives 8, the
    // next write.
    state.at = state.counts[static_cast<int>(op)] + n;
    state.fault = fault;
    state.failed = 0;
}

// Counts and the failed total stay readable afterwards.
void FaultVfs::Disarm() {
    state.armed = false;
}

int64_t FaultVfs::Count(FileOp op) const {
    return state.counts[static_cast<int>(op)];
}

int64_t FaultVfs::Failed() const {
    return state.failed;
}

}  // namespace storetest
