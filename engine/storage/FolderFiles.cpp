/*
 * Gives the store its file operations on top of POSIX calls: a size-limited read, a whole-file
 * replacement, the folder lock and the search for files named after a process id. A load reads
 * through readStoreFile. A save holds a FolderLock and passes its descriptor to replaceFile, which
 * builds the new file with createNewFile and writeAll before renaming it into place. Helpers
 * report failure through errno, so it is turned into text or saved before any clean-up call can
 * change it.
 */
#include "engine/storage/FolderFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/storage/StoreFiles.h"
#include "engine/storage/StoreFormat.h"

namespace eng {

namespace {

// A write may take only part of the data: if 4096 of 10000 bytes go out, the next call starts at
// byte 4096 with 5904 left. On false, errno holds the cause for replaceFile.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = storeFiles().write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno, so one is supplied; otherwise the message would show a
        // stale error.
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISSOCK(mode)) return "it is a socket";
    return "it is not a regular file";
}

// Whether a file of this kind and size is one the store reads; the reason when not.
bool readable(const struct stat& st, std::string& reason) {
    if (!S_ISREG(st.st_mode)) {
        reason = kindOf(st.st_mode);
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxStoreFileBytes) {
        reason = "it is " + std::to_string(static_cast<long long>(st.st_size)) + " bytes, more than the " +
                 std::to_string(kMaxStoreFileBytes) + " a settings file may have";
        return false;
    }
    return true;
}

}  // namespace

// Appends to `out` without clearing it, so both strings must come in empty. After Failed, `out`
// may hold part of the file; Absent leaves `reason` untouched.
StoreRead readStoreFile(const std::string& path, std::string& out, std::string& reason) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return StoreRead::Absent;
        reason = std::strerror(errno);
        return StoreRead::Failed;
    }
    // Checked before opening because opening a device can itself have effects.
    if (!readable(st, reason)) return StoreRead::Failed;
    const int fd = storeFiles().open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == ENOENT) return StoreRead::Absent;  // replaced between the two looks
        reason = std::strerror(errno);
        return StoreRead::Failed;
    }
    // What was opened may not be what was looked at.
    if (::fstat(fd, &st) != 0 || !readable(st, reason)) {
        // An empty reason means fstat itself failed, since readable() fills it whenever it
        // refuses.
        if (reason.empty()) reason = std::strerror(errno);
        ::close(fd);
        return StoreRead::Failed;
    }
    char buf[8192];
    for (;;) {
        const ssize_t n = storeFiles().read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = std::strerror(errno);
            ::close(fd);
            return StoreRead::Failed;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        // The size check above saw only one moment; testing after each chunk keeps a growing file
        // from passing the limit by more than one buffer.
        if (out.size() > kMaxStoreFileBytes) {
            reason = "it grew past " + std::to_string(kMaxStoreFileBytes) + " bytes while being read";
            ::close(fd);
            return StoreRead::Failed;
        }
    }
    ::close(fd);
    return StoreRead::Ok;
}

int createNewFile(const std::string& path) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = storeFiles().open(path.c_str(), flags, 0644);
    // Retries once only: if the name is taken again in between, the caller gets -1 and errno.
    if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0) fd = storeFiles().open(path.c_str(), flags, 0644);
    return fd;
}

namespace {
// The process id a name of the folder ends in after `prefix`, or 0 when it is not such a name.
long pidAfter(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    char* rest = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &rest, 10);
    // With the prefix "settings.xml.tmp-", "settings.xml.tmp-412" gives 412, while
    // "settings.xml.tmp-412x" and the bare prefix give 0.
    return pid > 0 && *rest == '\0' ? pid : 0;
}

}  // namespace

// Signal 0 delivers nothing and only tests the id. EPERM means the process exists under another
// user, so only ESRCH counts as gone.
bool processRunning(long pid) { return pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

bool pathExists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling link still counts as a taken name.
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::pair<std::string, long>> pidNamedFiles(const std::string& folder, const std::string& prefix) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, long>> out;
    std::error_code ec;
    // The error_code overloads make a missing folder an empty list instead of an exception.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = pidAfter(it->path().filename().string(), prefix);
        if (pid != 0) out.emplace_back(it->path().string(), pid);
    }
    return out;
}

bool replaceFile(const std::string& path, const std::string& temp, const std::string& bytes, int folderFd,
                 std::string& error) {
    auto failed = [&](const std::string& what, int e) {
        error = what + " (" + std::strerror(e) + ")";
        return false;
    };
    const int fd = createNewFile(temp);
    if (fd < 0) return failed("cannot write " + temp, errno);
    // Synced before the rename, or a crash could leave the final name on incomplete data.
    if (!writeAll(fd, bytes) || storeFiles().fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return failed("cannot write " + temp, e);
    }
    // close can report a delayed write error, so the old file stays until it succeeds.
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return failed("cannot write " + temp, e);
    }
    if (storeFiles().rename(temp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return failed("cannot replace " + path, e);
    }
    // The rename is durable only once the folder's entry is on disk too.
    if (folderFd >= 0 && storeFiles().fsync(folderFd) != 0 && errno != EINVAL)
        return failed("cannot sync the folder " + std::filesystem::path(path).parent_path().string(), errno);
    // EINVAL from the folder's fsync means it cannot be synced there and counts as success; other
    // errors return false although the new file is already in place.
    return true;
}

FolderLock::FolderLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // Only EWOULDBLOCK means another holder; other lock errors leave busy_ false, so writing goes
    // ahead unlocked.
    if (fd_ >= 0 && storeFiles().lock(fd_) != 0) busy_ = errno == EWOULDBLOCK;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

}  // namespace eng
