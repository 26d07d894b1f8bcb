// Helper for the store's kill test: writes and flushes two alternating versions of the store
// for ever, reporting each finished flush with one byte on the given file descriptor. The parent
// kills it with SIGKILL at random moments.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/storage/KeyValueStore.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: store_flusher FOLDER FD\n");
        return 2;
    }
    const int fd = std::atoi(argv[2]);
    eng::KeyValueStore store(argv[1]);
    for (int i = 0; i < 200; ++i) store.setFloat("padding_" + std::to_string(i), static_cast<float>(i));
    for (unsigned n = 0;; ++n) {
        const bool odd = n & 1;
        store.setFloat("value", odd ? 2.0f : 1.0f);
        store.setBool("odd", odd);
        if (!store.flush()) return 1;
        if (::write(fd, "x", 1) != 1) return 1;
    }
}
