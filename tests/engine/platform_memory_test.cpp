// The allocator's tuning for pictures (engine/platform/Memory.h): a picture's pixels, freed, go back
// to the system. glibc by default raises its mapping threshold to the size of the largest mapped
// block freed, so after one background is freed the next pictures below that size come from the heap,
// where freed blocks stay in the process; the tuning fixes the threshold instead.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/platform/Memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Resident memory of this process in KiB.
[[maybe_unused]] long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

[[maybe_unused]] void* touched(size_t bytes) {
    auto* p = static_cast<volatile char*>(std::malloc(bytes));
    for (size_t i = 0; i < bytes; i += 4096) p[i] = 1;
    return const_cast<char*>(p);
}

}  // namespace

TEST(PlatformMemory, APictureAfterALargerOneFreedIsStillMappedOnItsOwn) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the tuning is glibc's";
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocator takes the place of glibc's";
#else
    eng::returnPictureMemoryToTheSystem();
    std::free(touched(size_t{8} << 20));  // a double-set background, freed
    const size_t before = mallinfo2().hblks;
    void* picture = touched(size_t{1} << 20);
    const size_t during = mallinfo2().hblks;
    std::free(picture);
    EXPECT_EQ(during, before + 1) << "a 1 MiB picture came from the heap, where its memory stays once freed";
    EXPECT_EQ(mallinfo2().hblks, before) << "freeing it gives its mapping back";
#endif
}

// Small blocks freed between live ones stay in the heap's middle, out of reach of the trimming of its
// top; returnFreedMemoryToTheSystem (called at every screen change) gives their pages back.
TEST(PlatformMemory, FreedHeapBlocksBetweenLiveOnesAreGivenBack) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the trimming is glibc's";
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocator takes the place of glibc's";
#else
    eng::returnPictureMemoryToTheSystem();
    constexpr size_t kBlock = 64 * 1024, kBlocks = 512;  // 32 MiB of heap blocks
    std::vector<void*> blocks;
    for (size_t i = 0; i < kBlocks; ++i) blocks.push_back(touched(kBlock));
    void* last = touched(kBlock);  // keeps the heap's top in use
    for (void* b : blocks) std::free(b);
    const long before = residentKiB();
    eng::returnFreedMemoryToTheSystem();
    const long after = residentKiB();
    std::free(last);
    EXPECT_GT(before - after, 24 * 1024) << "resident " << before << " KiB before, " << after << " KiB after";
#endif
}
