#include "engine/platform/Memory.h"

#include <cstdlib>  // any C library header defines __GLIBC__ where the C library is glibc's

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace eng {

void returnPictureMemoryToTheSystem() {
#ifdef __GLIBC__
    // A 768 x 1280 background is 3.75 MiB; the smallest pictures worth their own mapping are a
    // quarter of a mebibyte.
    constexpr int kOwnMappingBytes = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
#endif
}

void returnFreedMemoryToTheSystem() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace eng
