// The store's file (settings.xml) as the game finds it at start-up. Whatever the bytes, opening must
// not crash, and what the store then writes must read back as exactly what it wrote: a second open
// of the written file keeps every value (nothing is moved aside, a further flush writes the same
// bytes).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "engine/storage/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process's own in memory, removed at exit.
struct Folder {
    std::string path;
    Folder() {
        const char* base = fs::is_directory("/dev/shm") ? "/dev/shm" : P_tmpdir;
        path = std::string(base) + "/fuzz_store." + std::to_string(::getpid());
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const std::string& folder() {
    static const Folder f;
    return f.path;
}

std::string readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

size_t movedAside(const std::string& dir) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = folder();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    {
        std::ofstream f(dir + "/settings.xml", std::ios::binary);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    eng::KeyValueStore first(dir);
    (void)first.getBool("FirstLaunch");
    (void)first.getFloat("AdScaleRatio");
    if (!first.flush()) std::abort();
    const std::string written = readAll(first.filePath());

    const size_t asideBefore = movedAside(dir);
    eng::KeyValueStore second(dir);
    if (movedAside(dir) != asideBefore) {
        std::fprintf(stderr, "the store moved its own file aside as damaged\n");
        std::abort();
    }
    if (!second.flush()) std::abort();
    if (readAll(second.filePath()) != written) {
        std::fprintf(stderr, "the store's own file did not read back as written\n");
        std::abort();
    }
    return 0;
}
