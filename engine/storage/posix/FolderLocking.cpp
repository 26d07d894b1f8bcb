/*
 * Tries for the folder's lock without blocking, repeating only when a signal interrupts.
 */
#include <sys/file.h>

#include <cerrno>

#include "engine/storage/StoreFiles.h"

namespace eng {

int StoreFiles::lock(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

}  // namespace eng
