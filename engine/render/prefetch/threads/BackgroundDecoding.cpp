/*
 * Reports, as a constant, that this build can decode in background.
 */
#include "engine/render/BackgroundDecoding.h"

namespace eng {

bool backgroundDecodingAvailable() { return true; }

}  // namespace eng
