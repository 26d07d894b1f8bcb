// The MP3 and WAV length reader (the silent audio backend's clock for effects): any bytes give a
// finite, non-negative length or none.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/SoundLength.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    const auto seconds = eng::soundLengthSeconds(bytes);
    if (seconds && (!std::isfinite(*seconds) || *seconds < 0)) __builtin_trap();
    return 0;
}
