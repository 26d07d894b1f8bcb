#include "engine/platform/Memory.h"

namespace eng {

// The browser's heap is one growing buffer that is never given back: nothing to tune.
void returnPictureMemoryToTheSystem() {}
void returnFreedMemoryToTheSystem() {}

}  // namespace eng
