// The store's files in its folder: reading the settings file safely, replacing a file atomically,
// the folder's lock, and the files named after the process that wrote them (temporary files,
// journals). Every system call that can fail goes through StoreFiles, the tests' seam.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace eng {

enum class StoreRead { Ok, Absent, Failed };

// The whole file. Only a regular file of at most kMaxStoreFileBytes is read, and it is opened
// without blocking, so a FIFO, a device or a huge file in its place never stalls or floods the game.
StoreRead readStoreFile(const std::string& path, std::string& out, std::string& reason);

// A file made new for writing. A name already taken (a file left by an earlier process of the same
// id, or a link planted there) is removed first, never opened: O_EXCL and O_NOFOLLOW keep the
// write from landing anywhere but in a fresh file of this folder.
int createNewFile(const std::string& path);

// Replaces `path` whole: `temp` made new, written, synced, renamed over it, and the folder (open as
// `folderFd`) synced so that the rename lasts too. False with what failed in `error`.
bool replaceFile(const std::string& path, const std::string& temp, const std::string& bytes, int folderFd,
                 std::string& error);

bool pathExists(const std::string& path);

// The files of `folder` named `prefix` and a process id, with the id.
std::vector<std::pair<std::string, long>> pidNamedFiles(const std::string& folder, const std::string& prefix);
// Whether the process is still there, this one included (its files are its own to finish).
bool processRunning(long pid);

// An exclusive advisory lock on the folder for as long as it lives, taken only if it is free at
// once. The kernel drops it with the process, so a copy killed while writing never leaves it held.
// Without a folder, or on a file system without locks, there is none and the store goes ahead as it
// would on a system without them; busy() tells that another process holds it.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    int fd() const { return fd_; }
    bool busy() const { return busy_; }

private:
    int fd_;
    bool busy_ = false;
};

}  // namespace eng
