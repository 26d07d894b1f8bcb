// PNG decoding of 8-bit RGBA and RGB rows where they were inflated: every row filter, image data
// split over chunks, the files it leaves to stb_image (other colour types, damaged rows), and the
// game's own pictures decoded exactly as stb_image decodes them.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Assets.h"
#include "engine/render/ImageCodec.h"

using namespace eng;

namespace {

// Builds small PNG files in memory from known pixels and checks that decodePng returns those
// pixels in premultiplied RGBA. Generated pixels go through filterRows, then makePng, which wraps
// the rows with zlibStored and cuts them into chunks; decoded() runs the result through the
// decoder. Expected values come from the same source pixels, so they never pass through the
// encoding helpers. The last test starts from picture files instead and takes its expected values
// from stb_image. The helpers share no state, and the random-looking pixels are the same on every
// run.
void put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// A chunk with a zero check sum: neither decoder reads it.
void chunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data) {
    // The length counts the data alone, without the four type bytes or the check sum.
    put32(png, static_cast<uint32_t>(data.size()));
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, 0);
}

// A zlib stream of stored (uncompressed) blocks, so the test writes every inflated byte itself.
std::vector<unsigned char> zlibStored(const std::vector<unsigned char>& data) {
    std::vector<unsigned char> z = {0x78, 0x01};
    size_t at = 0;
    // The body runs at least once, so empty data still gets a final block of length 0.
    do {
        // A stored block keeps its length in 16 bits, hence 65535 at most: 70000 bytes become
        // blocks of 65535 and 4465.
        const size_t n = std::min<size_t>(data.size() - at, 65535);
        // Bit 0 marks the last block, and the zero bits above it mean "stored".
        z.push_back(at + n == data.size() ? 1 : 0);
        z.push_back(static_cast<unsigned char>(n));
        z.push_back(static_cast<unsigned char>(n >> 8));
        // The length is followed by its complement, both low byte first: n = 5 gives 05 00 FA FF.
        z.push_back(static_cast<unsigned char>(~n));
        z.push_back(static_cast<unsigned char>(~n >> 8));
        z.insert(z.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < data.size());
    // Adler-32 of the uncompressed bytes, written high byte first, unlike the block lengths. A
    // single byte 1 gives a = 2, b = 2, so 0x00020002.
    uint32_t a = 1, b = 0;
    for (unsigned char c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    return z;
}

int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    // The order of the comparisons settles ties: left first, then up, then corner. For a = 100, b
    // = 109, c = 103, p is 106 and the distances are 6, 3, 3, so b wins over c. A decoder that
    // breaks ties differently rebuilds other bytes.
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// Rows of `channels` bytes a pixel, each filtered with filters[y % size] (the encoder's side of it).
std::vector<unsigned char> filterRows(const std::vector<unsigned char>& pixels, int width, int height, int channels,
                                      const std::vector<int>& filters) {
    const size_t stride = static_cast<size_t>(width * channels);
    std::vector<unsigned char> out;
    for (int y = 0; y < height; ++y) {
        // The list must not be empty, as its size is the divisor.
        const int f = filters[static_cast<size_t>(y) % filters.size()];
        out.push_back(static_cast<unsigned char>(f));
        for (size_t x = 0; x < stride; ++x) {
            // The row above the first one reads as zeros.
            const auto at = [&](int row, size_t col) -> int {
                return row < 0 ? 0 : pixels[static_cast<size_t>(row) * stride + col];
            };
            // Neighbours come from the unfiltered pixels, which are what a decoder has already
            // rebuilt when it reaches this byte.
            const int cur = at(y, x);
            // The same channel of the previous pixel. The test must come before the subtraction,
            // because x is unsigned and would wrap in the first pixel.
            const int left = x >= static_cast<size_t>(channels) ? at(y, x - channels) : 0;
            const int up = at(y - 1, x);
            const int corner = x >= static_cast<size_t>(channels) ? at(y - 1, x - channels) : 0;
            // The average is taken in int, so the sum keeps its ninth bit: 200 and 100 give 150.
            const int predicted = f == 1   ? left
                                  : f == 2 ? up
                                  : f == 3 ? (left + up) / 2
                                  : f == 4 ? paeth(left, up, corner)
                                           : 0;
            // The difference wraps modulo 256: 5 predicted as 10 is stored as 251, and 251 + 10
            // wraps back to 5.
            out.push_back(static_cast<unsigned char>(cur - predicted));
        }
    }
    return out;
}

// A PNG of the given rows, its image data cut into chunks of `split` bytes (0: one chunk).
std::vector<unsigned char> makePng(int width, int height, int colourType, const std::vector<unsigned char>& rows,
                                   size_t split = 0) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    // Bit depth 8, the colour type, then zeros for compression, filter method and no interlacing.
    header.insert(header.end(), {8, static_cast<unsigned char>(colourType), 0, 0, 0});
    chunk(png, "IHDR", header);
    const std::vector<unsigned char> z = zlibStored(rows);
    // A step of 0 would never advance the loop below.
    const size_t step = split == 0 ? z.size() : split;
    for (size_t at = 0; at < z.size(); at += step)
        chunk(png, "IDAT",
              std::vector<unsigned char>(z.begin() + static_cast<std::ptrdiff_t>(at),
                                         z.begin() + static_cast<std::ptrdiff_t>(std::min(z.size(), at + step))));
    chunk(png, "IEND", {});
    return png;
}

// Pixels with every byte different from its neighbours, and alpha from clear to opaque.
std::vector<unsigned char> pattern(int width, int height) {
    // Alpha runs from 0 in the first corner to 255 in the opposite one; for 16 x 12 the divisor is
    // 26. Width and height must add up to more than 2.
    std::vector<unsigned char> px;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px.insert(px.end(),
                      {static_cast<unsigned char>(37 * x + 11 * y), static_cast<unsigned char>(200 - 17 * y + 3 * x),
                       static_cast<unsigned char>(x * y * 29),
                       static_cast<unsigned char>((x + y) * 255 / (width + height - 2))});
    return px;
}

// Bytes of a few close values, where the Paeth predictor's three distances often tie.
std::vector<unsigned char> fewValues(int width, int height) {
    std::vector<unsigned char> px;
    uint32_t state = 12345;
    for (int i = 0; i < width * height * 4; ++i) {
        state = state * 1103515245u + 12345u;
        // Gives 100, 103, 106, 109 or 112, taken from the upper bits of the state.
        px.push_back(static_cast<unsigned char>(100 + ((state >> 16) % 5) * 3));
    }
    return px;
}

// The colour of RGBA pixels without their alpha.
std::vector<unsigned char> withoutAlpha(const std::vector<unsigned char>& rgba) {
    std::vector<unsigned char> rgb;
    for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return rgb;
}

std::vector<unsigned char> opaque(std::vector<unsigned char> rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

// Works on its own copy, so callers can reuse their pixels.
std::vector<unsigned char> premultiplied(std::vector<unsigned char> rgba) {
    premultiply(rgba.data(), rgba.size());
    return rgba;
}

// A failed decode gives an empty vector, with the explanation left in `reason`.
std::vector<unsigned char> decoded(const std::vector<unsigned char>& png, std::string& reason) {
    DecodedImage image;
    if (!decodePng(png, image, reason)) return {};
    return std::vector<unsigned char>(image.rgba.data(), image.rgba.data() + image.rgba.size());
}

}  // namespace

TEST(PngRows, EveryRowFilterAndChunkSplitDecodesToThePixelsEncoded) {
    constexpr int kW = 16, kH = 12;
    struct Case {
        const char* name;
        std::vector<int> filters;  // by row, repeated
        size_t split;
    };
    const Case cases[] = {
        {"none", {0}, 0},
        {"sub", {1}, 0},
        {"up", {2}, 0},
        {"average", {3}, 0},
        {"paeth", {4}, 0},
        {"each in turn", {0, 1, 2, 3, 4}, 0},
        {"paeth under sub", {1, 4}, 0},
        {"chunks of 5 bytes", {4, 3, 2}, 5},
        {"a chunk a byte", {3, 1}, 1},
    };
    for (const std::vector<unsigned char>& pixels : {pattern(kW, kH), fewValues(kW, kH)})
        for (const Case& c : cases) {
            std::string reason;
            EXPECT_EQ(decoded(makePng(kW, kH, 6, filterRows(pixels, kW, kH, 4, c.filters), c.split), reason),
                      premultiplied(pixels))
                << "RGBA, " << c.name << ": " << reason;
            // RGB carries no alpha, so 255 is expected throughout, and multiplying by full alpha
            // would change nothing.
            EXPECT_EQ(
                decoded(makePng(kW, kH, 2, filterRows(withoutAlpha(pixels), kW, kH, 3, c.filters), c.split), reason),
                opaque(pixels))
                << "RGB, " << c.name << ": " << reason;
        }
}

TEST(PngRows, FilesOfOtherKindsOrWithDamagedRowsAreLeftToStbImage) {
    constexpr int kW = 5, kH = 4;
    const std::vector<unsigned char> pixels = pattern(kW, kH);
    std::string reason;

    // Grey with alpha: grey pixels, premultiplied.
    std::vector<unsigned char> greyAlpha, expected;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        greyAlpha.insert(greyAlpha.end(), {pixels[i], pixels[i + 3]});
        expected.insert(expected.end(), {pixels[i], pixels[i], pixels[i], pixels[i + 3]});
    }
    EXPECT_EQ(decoded(makePng(kW, kH, 4, filterRows(greyAlpha, kW, kH, 2, {4, 1})), reason), premultiplied(expected))
        << reason;

    struct Broken {
        const char* name;
        std::vector<unsigned char> rows;
    };
    std::vector<unsigned char> badFilter = filterRows(pixels, kW, kH, 4, {2});
    // Each row takes 21 bytes with its filter byte, so the third starts at 42; defined filters end
    // at 4.
    badFilter[static_cast<size_t>(kW * 4 + 1) * 2] = 5;  // the third row's filter
    std::vector<unsigned char> short_ = filterRows(pixels, kW, kH, 4, {0});
    // Leaves 81 of the 84 bytes. The zlib stream is built afterwards and is itself well formed, so
    // only the amount of data is wrong.
    short_.resize(short_.size() - 3);
    const Broken broken[] = {{"a filter PNG does not define", badFilter}, {"rows missing their last bytes", short_}};
    for (const Broken& b : broken) {
        // Cleared so that a message from an earlier decode cannot satisfy the check below.
        reason.clear();
        EXPECT_TRUE(decoded(makePng(kW, kH, 6, b.rows), reason).empty()) << b.name;
        EXPECT_FALSE(reason.empty()) << b.name;
    }
}

TEST(PngRows, TheGamesPicturesDecodeAsStbImageDecodesThem) {
    // A background of each density, and pictures with clear edges.
    for (const char* file : {"CommonBG.png", "2x/CommonBG.png", "MS_Title.png", "2x/Tap_1.png", "btnVideos.png"}) {
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(readAsset(file, bytes)) << file;
        int w = 0, h = 0, n = 0;
        // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel
        // count.
        unsigned char* reference = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
        ASSERT_NE(reference, nullptr) << file;
        // Copied into a vector before stb_image's buffer is freed.
        const std::vector<unsigned char> expected =
            premultiplied({reference, reference + static_cast<size_t>(w) * h * 4});
        stbi_image_free(reference);
        std::string reason;
        // Compared as a bool, so a mismatch does not print the pictures' bytes.
        EXPECT_TRUE(decoded(bytes, reason) == expected) << file << ": " << reason;
    }
}
