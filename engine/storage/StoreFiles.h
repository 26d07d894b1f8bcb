// The system calls the key-value store makes on its files, behind one small interface so a test
// can make any of them fail with the error it chooses (a full disk, a read-only folder, an I/O
// error) without a real failing disk. The store uses the system's calls unless a test installs
// others; everything not listed here (stat, fstat, close, unlink) goes to the system.

#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace eng {

class StoreFiles {
public:
    virtual ~StoreFiles() = default;
    // Each behaves as the system call of the same name: -1 with errno set on failure.
    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t read(int fd, void* buffer, size_t size);
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int fsync(int fd);
    virtual int rename(const char* from, const char* to);
    // An exclusive flock on the open folder `fd`, taken only if it is free at once: a copy of the
    // game (or any program) that keeps it must never freeze this one's frame. -1 with EWOULDBLOCK
    // when it is held.
    virtual int lock(int fd);
    // Waits `ms` milliseconds: only the exit's last tries at a held lock wait at all.
    virtual void pause(int ms);
    // The browser's small storage that a write reaches at once (localStorage; the file's copy
    // reaches IndexedDB only later), under `name`: "" when there is none, and writing "" removes
    // it. Nothing on the desktop, whose file journals do that work.
    virtual std::string readQuickJournal(const std::string& name);
    virtual void writeQuickJournal(const std::string& name, const std::string& text);
};

// The calls the store makes now; setStoreFiles(nullptr) goes back to the system's. The object
// stays the caller's and must outlive its use.
StoreFiles& storeFiles();
void setStoreFiles(StoreFiles* files);

}  // namespace eng
