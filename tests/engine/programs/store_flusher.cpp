// Helper for the store's process tests.
//
//   store_flusher FOLDER FD
//     Plays launches and unlocks on the store for ever, reporting each finished write with one
//     byte on FD. A launch opens the store afresh (reading the file) and writes the ratio as the
//     game's start-up does; an unlock flips "value" between 1 and 2 together with its marker "odd".
//     The kill test kills it with SIGKILL at random moments.
//
//   store_flusher --keys FOLDER PREFIX ROUNDS IN OUT
//     A copy of the game setting keys of its own: opens the store once, then ROUNDS times waits for
//     a byte on IN (when IN is not -1), sets "PREFIX_<round>" true, flushes and writes a byte on OUT.
//     A failed write goes on (the store retries it at the next one) and is told on stderr, as is the
//     first success after it; the exit tries once more. Status 0 when everything reached the disk in
//     the end. With IN a FIFO this is also a way to try the store by hand on a disk that fills up and
//     empties again.
//
//   store_flusher --unlocks FOLDER FD FIRST
//     A run unlocking for ever: sets "unlock_<n>" true from n = FIRST on, flushes, and reports each
//     with one byte on FD once the store has it on disk or in its journal (a held lock). Killed
//     with SIGKILL at random moments.
//
//   store_flusher --hold FOLDER SEED
//     Another program on the folder: takes its lock, keeps it a random while, lets it go, again and
//     again until it is killed.
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <unistd.h>

#include <random>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/storage/KeyValueStore.h"

namespace {

int killMe(const char* folder, int fd) {
    std::unique_ptr<eng::KeyValueStore> store;
    for (unsigned n = 0;; ++n) {
        if (n % 4 == 0) {
            store = std::make_unique<eng::KeyValueStore>(folder);
            store->setFloat("AdScaleRatio", 1.0f);
        } else {
            const bool odd = store->getFloat("value") == 1.0f;
            store->setFloat("value", odd ? 2.0f : 1.0f);
            store->setBool("odd", odd);
        }
        if (!store->flush()) return 1;
        if (::write(fd, "x", 1) != 1) return 1;
    }
}

int setKeys(const char* folder, const std::string& prefix, int rounds, int in, int out) {
    eng::KeyValueStore store(folder);
    bool owed = false;
    for (int i = 0; i < rounds; ++i) {
        char c;
        if (in >= 0 && ::read(in, &c, 1) != 1) return 1;
        store.setBool(prefix + "_" + std::to_string(i), true);
        const bool written = store.flush();
        if (!written || owed) std::fprintf(stderr, "%s_%d: %s\n", prefix.c_str(), i, written ? "written" : "pending");
        owed = !written;
        if (out >= 0 && ::write(out, "x", 1) != 1) return 1;
    }
    return store.finish() ? 0 : 1;
}

int unlock(const char* folder, int fd, long first) {
    eng::KeyValueStore store(folder);
    for (long n = first;; ++n) {
        store.setBool("unlock_" + std::to_string(n), true);
        // Either on disk or in this run's journal: a kill from here on loses nothing.
        if (!store.flush() && ::access(store.journalPath().c_str(), F_OK) != 0) return 1;
        if (::write(fd, "x", 1) != 1) return 1;
    }
}

int hold(const char* folder, unsigned seed) {
    std::mt19937 rng(seed);
    for (;;) {
        const int fd = ::open(folder, O_RDONLY | O_DIRECTORY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 1;
        for (unsigned i = rng() % 2000; i > 0; --i) sched_yield();
        ::close(fd);
        for (unsigned i = rng() % 2000; i > 0; --i) sched_yield();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) return killMe(argv[1], std::atoi(argv[2]));
    if (argc == 7 && std::strcmp(argv[1], "--keys") == 0)
        return setKeys(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    if (argc == 5 && std::strcmp(argv[1], "--unlocks") == 0)
        return unlock(argv[2], std::atoi(argv[3]), std::atol(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "--hold") == 0)
        return hold(argv[2], static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
    std::fprintf(stderr,
                 "usage: store_flusher FOLDER FD | store_flusher --keys FOLDER PREFIX ROUNDS IN OUT | store_flusher "
                 "--unlocks FOLDER FD FIRST | store_flusher --hold FOLDER SEED\n");
    return 2;
}
