/*
 * Forwards the store's file calls to the system, through one replaceable object that storeFiles()
 * hands out.
 */
#include "engine/storage/StoreFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace eng {

int StoreFiles::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t StoreFiles::read(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t StoreFiles::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int StoreFiles::fsync(int fd) { return ::fsync(fd); }
int StoreFiles::rename(const char* from, const char* to) { return ::rename(from, to); }

void StoreFiles::pause(int ms) {
    // 1500 ms becomes 1 s and 500000000 ns, since tv_nsec must stay below one second.
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    // A signal ends nanosleep early with the rest left in t, so the loop sleeps only what remains.
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

namespace {
StoreFiles g_system;
StoreFiles* g_files = &g_system;
}  // namespace

StoreFiles& storeFiles() { return *g_files; }
void setStoreFiles(StoreFiles* files) { g_files = files ? files : &g_system; }

}  // namespace eng
