// Loaded with LD_PRELOAD into the program under test, this makes one folder behave as a full disk, as
// an unprivileged test cannot otherwise: the files opened in SINKHOLE_FULL_FOLDER take
// SINKHOLE_FULL_FOLDER_ROOM bytes between them (none when unset), then a write fails with ENOSPC after
// writing what fits, as the kernel does. Everything else goes to the C library untouched.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum { kMostFiles = 4096 };
static char inFolder[kMostFiles];
static long long used;

static int IsInFullFolder(int dirfd, const char* path) {
    const char* folder = getenv("SINKHOLE_FULL_FOLDER");
    if (!folder || !*folder || !path) return 0;
    char full[PATH_MAX];
    if (path[0] == '/' || dirfd != AT_FDCWD) {
        if (path[0] != '/') return 0; // relative to another folder: not one the tests give
        strncpy(full, path, sizeof full - 1);
        full[sizeof full - 1] = 0;
    } else {
        if (!getcwd(full, sizeof full)) return 0;
        strncat(full, "/", sizeof full - strlen(full) - 1);
        strncat(full, path, sizeof full - strlen(full) - 1);
    }
    const size_t n = strlen(folder);
    return strncmp(full, folder, n) == 0 && full[n] == '/';
}

static int Track(int fd, int dirfd, const char* path) {
    if (fd >= 0 && fd < kMostFiles) inFolder[fd] = (char)IsInFullFolder(dirfd, path);
    return fd;
}

// The mode argument is there only when the file may be created.
static mode_t ModeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
}

static int OpenIn(const char* name, int dirfd, const char* path, int flags, mode_t mode) {
    typedef int (*OpenAt)(int, const char*, int, ...);
    typedef int (*Open)(const char*, int, ...);
    void* real = dlsym(RTLD_NEXT, name);
    const int fd = strncmp(name, "openat", 6) == 0 ? ((OpenAt)real)(dirfd, path, flags, mode)
                                                   : ((Open)real)(path, flags, mode);
    return Track(fd, dirfd, path);
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenIn("open", AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenIn("open64", AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenIn("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenIn("openat64", dirfd, path, flags, mode);
}

int close(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "close");
    if (fd >= 0 && fd < kMostFiles) inFolder[fd] = 0;
    return real(fd);
}

ssize_t write(int fd, const void* bytes, size_t count) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (fd < 0 || fd >= kMostFiles || !inFolder[fd]) return real(fd, bytes, count);
    const char* room = getenv("SINKHOLE_FULL_FOLDER_ROOM");
    const long long left = (room ? atoll(room) : 0) - used;
    if (left <= 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t written = real(fd, bytes, count < (size_t)left ? count : (size_t)left);
    if (written > 0) used += written;
    return written;
}
