#include "engine/audio/SoundLength.h"

#include <cstdint>
#include <cstring>

namespace eng {

namespace {

uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct FrameHeader {
    int sampleRate = 0;
    int samples = 0;    // per frame
    size_t length = 0;  // bytes, header included
    size_t sideInfo = 0;
};

// Decodes a layer III frame header; false for anything else (free format included).
bool readFrameHeader(const unsigned char* p, FrameHeader& out) {
    const uint32_t h = be32(p);
    if ((h >> 21) != 0x7FF) return false;
    const int version = (h >> 19) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = (h >> 17) & 3;    // 1: layer III
    const int bitrateIndex = (h >> 12) & 15;
    const int rateIndex = (h >> 10) & 3;
    const int padding = (h >> 9) & 1;
    const bool mono = ((h >> 6) & 3) == 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    static const int kBitrates1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kBitrates2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int kRates[] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int bitrate = (mpeg1 ? kBitrates1 : kBitrates2)[bitrateIndex] * 1000;
    out.sampleRate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    out.samples = mpeg1 ? 1152 : 576;
    out.length = static_cast<size_t>((mpeg1 ? 144 : 72) * bitrate / out.sampleRate + padding);
    out.sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return out.length > 4;
}

std::optional<double> mp3Length(const std::vector<unsigned char>& b) {
    size_t pos = 0;
    // A leading ID3v2 tag: 10 header bytes, a "synchsafe" size, and an optional 10-byte footer.
    if (b.size() >= 10 && std::memcmp(b.data(), "ID3", 3) == 0) {
        const size_t size = (size_t(b[6] & 0x7F) << 21) | (size_t(b[7] & 0x7F) << 14) | (size_t(b[8] & 0x7F) << 7) |
                            size_t(b[9] & 0x7F);
        pos = 10 + size + ((b[5] & 0x10) ? 10 : 0);
    }
    // Skip padding up to the first frame.
    while (pos + 4 <= b.size() && b[pos] != 0xFF) ++pos;

    FrameHeader f;
    if (pos + 4 > b.size() || !readFrameHeader(&b[pos], f)) return std::nullopt;
    // An encoder's summary frame ("Xing" or "Info") right after the side information: with its
    // frame count the length is known at once; either way the frame itself holds no audio.
    const size_t tag = pos + 4 + f.sideInfo;
    if (tag + 12 <= b.size() && pos + f.length <= b.size() &&
        (std::memcmp(&b[tag], "Xing", 4) == 0 || std::memcmp(&b[tag], "Info", 4) == 0)) {
        if (be32(&b[tag + 4]) & 1) return double(be32(&b[tag + 8])) * f.samples / f.sampleRate;
        pos += f.length;
    }
    double seconds = 0;
    int frames = 0;
    while (pos + 4 <= b.size() && readFrameHeader(&b[pos], f)) {
        seconds += double(f.samples) / f.sampleRate;
        pos += f.length;
        ++frames;
    }
    if (frames == 0) return std::nullopt;
    return seconds;
}

std::optional<double> wavLength(const std::vector<unsigned char>& b) {
    uint32_t byteRate = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint32_t size = le32(&b[pos + 4]);
        if (std::memcmp(&b[pos], "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= b.size()) {
            byteRate = le32(&b[pos + 8 + 8]);
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            if (byteRate == 0) return std::nullopt;
            // A writer that streamed the file may leave the size unset; count what is there.
            const size_t available = b.size() - (pos + 8);
            return double(size < available ? size : available) / byteRate;
        }
        if (size > b.size() - (pos + 8)) break;
        pos += 8 + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> soundLengthSeconds(const std::vector<unsigned char>& bytes) {
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "WAVE", 4) == 0) {
        return wavLength(bytes);
    }
    return mp3Length(bytes);
}

}  // namespace eng
