#include "engine/render/ImageCodec.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "engine/render/RenderBackends.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace eng {

namespace {
// Written by the GL renderer on the main thread, read by the decoding worker.
std::atomic<int> sideLimit{kDefaultImageSideLimit};

// stb_image keeps its last failure (per thread) and leaves it unset, or empty, on some failures: it
// is cleared before each call so a reason is never one left over from another file.
void clearFailure() { stbi__g_failure_reason = nullptr; }
std::string failure() {
    const char* why = stbi_failure_reason();
    return why != nullptr && *why != '\0' ? why : "corrupt image data";
}
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Two things stb_image does with the chunk list before it checks it against the file: it makes
// room for an image-data chunk as long as the chunk says (a few bytes can claim a gigabyte), and it
// copies an empty one met before any other from a buffer it has not made yet (undefined behaviour).
// So the chunks up to IEND are walked first: one running past the end of the file is refused (stb
// would refuse that file later anyway), and empty image-data chunks, which hold nothing, are left
// out of a copy that is decoded instead (only files that have one are copied).
bool checkChunks(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& copy, std::string& reason) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return true;  // stb says why
    bool dropped = false;
    size_t keptUpTo = 0;  // bytes before this are in `copy` once something is dropped
    for (size_t at = 8; at < bytes.size();) {
        if (bytes.size() - at < 12 || bigEndian32(&bytes[at]) > bytes.size() - at - 12) {
            reason = "a chunk runs past the end of the file at byte " + std::to_string(at);
            return false;
        }
        const uint32_t length = bigEndian32(&bytes[at]);
        const size_t next = at + 12 + length;
        if (length == 0 && std::memcmp(&bytes[at + 4], "IDAT", 4) == 0) {
            copy.insert(copy.end(), bytes.begin() + static_cast<std::ptrdiff_t>(keptUpTo),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at));
            keptUpTo = next;
            dropped = true;
        }
        if (std::memcmp(&bytes[at + 4], "IEND", 4) == 0) break;
        at = next;
    }
    if (dropped) copy.insert(copy.end(), bytes.begin() + static_cast<std::ptrdiff_t>(keptUpTo), bytes.end());
    return true;
}
}  // namespace

void setImageSideLimit(int pixels) { sideLimit.store(pixels > 0 ? pixels : kDefaultImageSideLimit); }
int imageSideLimit() { return sideLimit.load(); }

void premultiply(uint8_t* rgba, size_t size) {
    for (size_t i = 0; i + 3 < size; i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255) continue;
        for (size_t c = 0; c < 3; ++c) rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * a + 127) / 255);
    }
}

void premultiply(std::vector<uint8_t>& rgba) { premultiply(rgba.data(), rgba.size()); }

bool decodePng(const std::vector<unsigned char>& bytes, DecodedImage& out, std::string& reason) {
    if (bytes.empty()) {
        reason = "empty file";
        return false;
    }
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        reason = "file too large";
        return false;
    }
    std::vector<unsigned char> withoutEmpty;
    if (!checkChunks(bytes, withoutEmpty, reason)) return false;
    const std::vector<unsigned char>& png = withoutEmpty.empty() ? bytes : withoutEmpty;
    const int size = static_cast<int>(png.size());
    // The header says how much memory the picture will take; a few bytes can declare gigabytes.
    int w = 0, h = 0, channels = 0;
    clearFailure();
    if (!stbi_info_from_memory(png.data(), size, &w, &h, &channels)) {
        reason = failure();
        return false;
    }
    const int side = imageSideLimit();
    if (w > side || h > side) {
        reason = "declared size " + std::to_string(w) + " x " + std::to_string(h) + " is beyond the texture limit of " +
                 std::to_string(side) + " pixels a side";
        return false;
    }
    if (static_cast<int64_t>(w) * h > kImagePixelBudget) {
        reason = "declared size " + std::to_string(w) + " x " + std::to_string(h) + " is beyond the budget of " +
                 std::to_string(kImagePixelBudget) + " pixels";
        return false;
    }
    clearFailure();
    unsigned char* data = stbi_load_from_memory(png.data(), size, &w, &h, &channels, 4);
    if (data == nullptr) {
        reason = failure();
        return false;
    }
    // stb_image allocates with malloc (its default), so its block becomes the image's own.
    out.width = w;
    out.height = h;
    out.rgba = PixelBuffer::adopt(data, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    premultiply(out.rgba.data(), out.rgba.size());
    return true;
}

namespace {
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    auto* p = static_cast<unsigned char*>(data);
    out->insert(out->end(), p, p + size);
}
}  // namespace

std::vector<unsigned char> encodePng(int width, int height, const unsigned char* rgba) {
    std::vector<unsigned char> out;
    if (width <= 0 || height <= 0 || rgba == nullptr) return out;
    // Screenshots and recordings are written many times a second: light compression keeps that
    // quick at the cost of somewhat larger files.
    stbi_write_png_compression_level = 2;
    if (stbi_write_png_to_func(appendBytes, &out, width, height, 4, rgba, width * 4) == 0) out.clear();
    return out;
}

bool writePng(const std::string& path, int width, int height, const unsigned char* rgba) {
    const std::vector<unsigned char> bytes = encodePng(width, height, rgba);
    if (bytes.empty()) return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace eng
