// Playing time of a sound file read from its headers, without decoding: MP3 (MPEG audio layer
// III, constant or variable bit rate) and WAV (PCM). The silent backend uses it so that effects
// end when they would have ended aloud.
#pragma once

#include <optional>
#include <vector>

namespace eng {

// Seconds of audio in the file's bytes, or nothing when the format is not recognised.
std::optional<double> soundLengthSeconds(const std::vector<unsigned char>& bytes);

}  // namespace eng
