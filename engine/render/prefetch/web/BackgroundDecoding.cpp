#include "engine/render/BackgroundDecoding.h"

namespace eng {

// The page's wasm is built without threads: a worker could not be started.
bool backgroundDecodingAvailable() { return false; }

}  // namespace eng
