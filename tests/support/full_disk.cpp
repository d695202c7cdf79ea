/*
 * Wraps SQLite's default file system in one that can run out of room. Open places a small File in
 * front of the real file, and the method table forwards each call to that real file; only Write
 * and ShmMap may refuse first, by looking at the room left. That state is one global shared by all
 * open files, so connections must be opened after the FullDisk is built and closed before it goes.
 */
#include "support/full_disk.h"

#include <sqlite3.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace sinkhole::test {
namespace {

struct DiskState {
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
    // INT_MAX means no limit and is not counted down.
    int roomLeft = INT_MAX; // writes that may still land; 0 = full
    int landed = 0;
} disk;

// Our file: the default file system's file lives right after it, in the memory SQLite gives for both.
struct File {
    // Must stay first: SQLite passes a sqlite3_file*, which is cast back to File*.
    sqlite3_file base;
    const char* name;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

int Close(sqlite3_file* f) {
    return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), buf, n, offset);
}
// Only growth is refused on a full disk. With a 4096-byte file, 4096 bytes at offset 4096 would
// end at 8192 and give SQLITE_FULL, while the same bytes at offset 0 still land. An overwrite that
// lands uses up room like any other write, until the count rests at 0.
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 offset) {
    sqlite3_int64 size = 0;
    if (Real(f)->pMethods->xFileSize(Real(f), &size) != SQLITE_OK) return SQLITE_IOERR_FSTAT;
    const bool grows = offset + n > size;
    if (grows && disk.roomLeft == 0) return SQLITE_FULL;
    const int rc = Real(f)->pMethods->xWrite(Real(f), buf, n, offset);
    if (rc == SQLITE_OK) {
        ++disk.landed;
        if (disk.roomLeft != INT_MAX && disk.roomLeft > 0) --disk.roomLeft;
    }
    return rc;
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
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
int ShmMap(sqlite3_file* f, int region, int regionSize, int extend, void volatile** out) {
    // Regions count from 0, so region 1 of 32768 bytes needs a 65536-byte index; a shorter or
    // absent "-shm" file fails here, while regions already within it still map.
    if (extend && disk.roomLeft == 0) {
        const std::string shm = std::string(reinterpret_cast<File*>(f)->name) + "-shm";
        struct stat st {};
        const sqlite3_int64 size = stat(shm.c_str(), &st) == 0 ? st.st_size : 0;
        if (static_cast<sqlite3_int64>(region + 1) * regionSize > size) return SQLITE_IOERR_SHMSIZE;
    }
    return Real(f)->pMethods->xShmMap(Real(f), region, regionSize, extend, out);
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
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int n, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), offset, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    return Real(f)->pMethods->xUnfetch(Real(f), offset, p);
}

// Version 3 tells SQLite that the shared-memory and fetch entries exist; the order must match the
// struct.
constexpr sqlite3_io_methods kMethods = {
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
    file->name = name ? name : "";
    // The first byte after our File; szOsFile, set in the constructor, reserves space for both.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->real->pMethods = nullptr;
    const int rc = disk.real->xOpen(disk.real, name, file->real, flags, outFlags);
    // SQLite closes a file whose methods are set, even after a failed open.
    file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
    return rc;
}

} // namespace

FullDisk::FullDisk() {
    if (disk.real) throw std::logic_error("one FullDisk at a time");
    // Looked up before ours is registered, or the default found would be our own. It also marks a
    // disk as installed.
    disk.real = sqlite3_vfs_find(nullptr);
    disk.vfs = *disk.real;
    disk.vfs.zName = "full-disk";
    disk.vfs.szOsFile = static_cast<int>(sizeof(File)) + disk.real->szOsFile;
    disk.vfs.xOpen = Open;
    disk.vfs.pNext = nullptr;
    // The state outlives each FullDisk, so the counts start afresh here.
    disk.roomLeft = INT_MAX;
    disk.landed = 0;
    sqlite3_vfs_register(&disk.vfs, /*makeDflt=*/1);
}

FullDisk::~FullDisk() {
    sqlite3_vfs_unregister(&disk.vfs);
    // Makes the earlier file system the default again; clearing `real` then lets another FullDisk
    // be built.
    sqlite3_vfs_register(disk.real, 1);
    disk.real = nullptr;
}

// Takes 0 or more, since "full" is tested as exactly 0.
void FullDisk::FillAfter(int writes) {
    disk.roomLeft = writes;
}

void FullDisk::Free() {
    disk.roomLeft = INT_MAX;
}

int FullDisk::landed() const {
    return disk.landed;
}

} // namespace sinkhole::test
