#include "engine/render/ImageCodec.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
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

// The predictor nearest to left + above - corner, ties going to left, then above.
inline uint8_t paeth(int a, int b, int c) {
    const int da = std::abs(b - c), db = std::abs(a - c), dc = std::abs(a + b - 2 * c);
    const int bc = db <= dc ? b : c;
    return static_cast<uint8_t>(da <= db && da <= dc ? a : bc);
}

// Undoes the row filters of 8-bit rows of `bpp` bytes a pixel inside the inflated buffer itself:
// row y starts at y * (stride + 1) with its filter byte and ends up at y * stride. Each byte is
// written before where it was read from, and only over bytes already read, so nothing is lost.
// False on a filter type PNG does not define.
bool unfilterInPlace(uint8_t* raw, int width, int height, size_t bpp) {
    const size_t stride = static_cast<size_t>(width) * bpp;
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* in = raw + y * (stride + 1) + 1;
        uint8_t* row = raw + y * stride;
        const uint8_t* up = y > 0 ? row - stride : nullptr;  // the row above, already unfiltered
        // The first pixel has no left neighbour and the first row nothing above: their predictors
        // see zeros, which folds Up into None, Paeth into Up on the first pixel and into Sub on the
        // first row.
        const int kind = up != nullptr ? filter : filter == 2 ? 0 : filter == 4 ? 1 : filter;
        switch (kind) {
            case 0: std::memmove(row, in, stride); break;
            case 1:
                for (size_t x = 0; x < bpp; ++x) row[x] = in[x];
                for (size_t x = bpp; x < stride; ++x) row[x] = static_cast<uint8_t>(in[x] + row[x - bpp]);
                break;
            case 2:
                for (size_t x = 0; x < stride; ++x) row[x] = static_cast<uint8_t>(in[x] + up[x]);
                break;
            case 3:
                if (up == nullptr) {
                    for (size_t x = 0; x < bpp; ++x) row[x] = in[x];
                    for (size_t x = bpp; x < stride; ++x) row[x] = static_cast<uint8_t>(in[x] + (row[x - bpp] >> 1));
                } else {
                    for (size_t x = 0; x < bpp; ++x) row[x] = static_cast<uint8_t>(in[x] + (up[x] >> 1));
                    for (size_t x = bpp; x < stride; ++x)
                        row[x] = static_cast<uint8_t>(in[x] + ((row[x - bpp] + up[x]) >> 1));
                }
                break;
            case 4:
                for (size_t x = 0; x < bpp; ++x) row[x] = static_cast<uint8_t>(in[x] + up[x]);
                for (size_t x = bpp; x < stride; ++x)
                    row[x] = static_cast<uint8_t>(in[x] + paeth(row[x - bpp], up[x], up[x - bpp]));
                break;
            default: return false;
        }
    }
    return true;
}

// The game's own pictures (8-bit RGBA or, opaque ones, RGB; not interlaced) are decoded here.
// stb_image inflates a file into one buffer and unfilters it into a second: at its peak a picture
// takes nearly twice its bytes (a 1536 x 2560 background 27 MiB). Here the rows are unfiltered
// where they were inflated, and RGB spread to RGBA from the last pixel back, so the picture takes
// its own bytes and one a row. False, having decoded nothing, for any other kind of file and for
// a damaged one: stb_image decodes those, and says what is wrong.
bool decodeRgbaRowsInPlace(const std::vector<unsigned char>& png, int width, int height, DecodedImage& out) {
    // IHDR comes first: bit depth, colour type, compression, filter method, interlace.
    if (png.size() < 33 || std::memcmp(&png[12], "IHDR", 4) != 0 || bigEndian32(&png[8]) != 13) return false;
    if (png[24] != 8 || (png[25] != 6 && png[25] != 2) || png[26] != 0 || png[27] != 0 || png[28] != 0) return false;
    const size_t bpp = png[25] == 6 ? 4 : 3;
    std::vector<char> compressed;
    for (size_t at = 8; at + 12 <= png.size();) {  // checkChunks saw every length fit
        const uint32_t length = bigEndian32(&png[at]);
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
            compressed.insert(compressed.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                              png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        if (std::memcmp(&png[at + 4], "IEND", 4) == 0) break;
        at += 12 + size_t{length};
    }
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t inflated = static_cast<size_t>(height) * (static_cast<size_t>(width) * bpp + 1);
    const size_t bytes = pixels * 4;
    if (compressed.empty() || compressed.size() > INT_MAX || std::max(inflated, bytes) > INT_MAX) return false;
    int length = 0;
    clearFailure();
    // Room for the whole RGBA picture from the start, so that spreading RGB needs no second block.
    auto* raw = reinterpret_cast<uint8_t*>(
        stbi_zlib_decode_malloc_guesssize_headerflag(compressed.data(), static_cast<int>(compressed.size()),
                                                     static_cast<int>(std::max(inflated, bytes)), &length, 1));
    compressed = {};
    if (raw == nullptr || static_cast<size_t>(length) < inflated || !unfilterInPlace(raw, width, height, bpp)) {
        std::free(raw);
        return false;
    }
    auto* sized = static_cast<uint8_t*>(std::realloc(raw, bytes));
    if (sized == nullptr) {
        std::free(raw);
        return false;
    }
    raw = sized;
    if (bpp == 3)
        for (size_t i = pixels; i-- > 0;) {  // each pixel moves later, over bytes already moved
            raw[i * 4 + 3] = 255;
            raw[i * 4 + 2] = raw[i * 3 + 2];
            raw[i * 4 + 1] = raw[i * 3 + 1];
            raw[i * 4] = raw[i * 3];
        }
    out.width = width;
    out.height = height;
    out.rgba = PixelBuffer::adopt(raw, bytes);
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
    if (decodeRgbaRowsInPlace(png, w, h, out)) {
        premultiply(out.rgba.data(), out.rgba.size());
        return true;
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
