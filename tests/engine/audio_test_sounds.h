// Small sound files made by the audio tests themselves, so they do not depend on the game's
// built assets.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace eng::testsounds {

// A mono 16-bit PCM WAV file of `samples` silent samples at `rate` Hz.
inline std::vector<unsigned char> wavBytes(uint32_t samples, uint32_t rate = 8000) {
    const uint32_t dataSize = samples * 2;
    std::vector<unsigned char> b;
    auto tag = [&](const char* s) { b.insert(b.end(), s, s + 4); };
    auto little = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto u32 = [&](uint32_t v) { little(v, 4); };
    auto u16 = [&](uint32_t v) { little(v, 2); };
    tag("RIFF");
    u32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);  // bytes per second
    u16(2);         // bytes per frame
    u16(16);        // bits per sample
    tag("data");
    u32(dataSize);
    b.resize(b.size() + dataSize, 0);
    return b;
}

inline void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool haveMp3Tools() { return std::system("command -v sox >/dev/null && command -v lame >/dev/null") == 0; }

// Encodes `seconds` of a 440 Hz tone to `mp3` with sox and lame; `lameOptions` picks the
// encoding (e.g. "-b 128", "-V 5", "-t" for no summary frame). False when a tool fails.
inline bool makeMp3(const std::string& mp3, double seconds, const std::string& lameOptions = "") {
    const std::string wav = mp3 + ".wav";
    const std::string cmd = "sox -n -r 44100 -c 1 '" + wav + "' synth " + std::to_string(seconds) +
                            " sine 440 vol 0.5 && lame --quiet " + lameOptions + " '" + wav + "' '" + mp3 +
                            "' && rm -f '" + wav + "'";
    return std::system(cmd.c_str()) == 0;
}

}  // namespace eng::testsounds
