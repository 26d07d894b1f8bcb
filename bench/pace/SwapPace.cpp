// A preload library for bench_pacing: it stands in for a display's refresh. Loaded into the game
// (LD_PRELOAD), it wraps SDL_GL_SwapWindow so that a swap returns at the next tick of a screen
// refreshing PP_SWAP_HZ times a second, as vsync does (0 or unset: at once, a swap that never blocks),
// and counts the swaps in the 8-byte file PP_SWAP_COUNTER, which the benchmark reads while the game
// runs. Under Xvfb the real swap does not block, so the pace is this library's alone.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>

struct SDL_Window;

namespace {

using SwapFn = void (*)(SDL_Window*);

struct Pace {
    SwapFn real = nullptr;
    double period = 0;  // seconds between refreshes; 0: no vsync
    std::atomic<uint64_t>* counter = nullptr;

    Pace() {
        real = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
        if (const char* hz = std::getenv("PP_SWAP_HZ")) {
            const double rate = std::atof(hz);
            if (rate > 0) period = 1.0 / rate;
        }
        const char* path = std::getenv("PP_SWAP_COUNTER");
        if (!path) return;
        const int fd = open(path, O_RDWR | O_CREAT, 0644);
        if (fd < 0) return;
        if (ftruncate(fd, sizeof(uint64_t)) == 0) {
            void* p = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED) counter = static_cast<std::atomic<uint64_t>*>(p);
        }
        close(fd);
    }
};

Pace& pace() {
    static Pace p;
    return p;
}

double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
    Pace& p = pace();
    if (p.real) p.real(window);
    if (p.counter) p.counter->fetch_add(1, std::memory_order_relaxed);
    if (p.period <= 0) return;
    // The refresh ticks fall on whole multiples of the period, as a display's do, whenever the
    // swap came.
    const double t = now();
    const double next = (std::floor(t / p.period) + 1) * p.period;
    const double wait = next - t;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(wait);
    ts.tv_nsec = static_cast<long>((wait - static_cast<double>(ts.tv_sec)) * 1e9);
    while (nanosleep(&ts, &ts) != 0) {
    }
}
