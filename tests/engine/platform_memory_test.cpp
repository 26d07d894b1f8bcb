// The allocator's tuning for pictures (engine/platform/Memory.h): a picture's pixels, freed, go back
// to the system. glibc by default raises its mapping threshold to the size of the largest mapped
// block freed, so after one background is freed the next pictures below that size come from the heap,
// where freed blocks stay in the process; the tuning fixes the threshold instead.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/Memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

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
