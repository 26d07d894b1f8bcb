#include "engine/storage/StoreFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace eng {

int StoreFiles::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t StoreFiles::read(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t StoreFiles::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int StoreFiles::fsync(int fd) { return ::fsync(fd); }
int StoreFiles::rename(const char* from, const char* to) { return ::rename(from, to); }

int StoreFiles::lock(int fd) {
#ifdef __EMSCRIPTEN__
    // The browser build has no other process on its folder; its tabs lock in the page.
    (void)fd;
    return 0;
#else
    // Another copy holds it for one write, a few milliseconds: ask again every millisecond.
    const timespec pause{0, 1000000};
    for (int waited = 0;; ++waited) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || waited >= kLockWaitMs) return -1;
        ::nanosleep(&pause, nullptr);
    }
#endif
}

namespace {
StoreFiles g_system;
StoreFiles* g_files = &g_system;
}  // namespace

StoreFiles& storeFiles() { return *g_files; }
void setStoreFiles(StoreFiles* files) { g_files = files ? files : &g_system; }

}  // namespace eng
