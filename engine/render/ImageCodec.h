// PNG in and out. Decoded images are premultiplied RGBA, top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/PixelBuffer.h"

namespace eng {

struct DecodedImage {
    int width = 0;
    int height = 0;
    PixelBuffer rgba;  // premultiplied
};

// Limits on an image's declared size, checked before anything is decoded: a side the GL renderer
// can hold as a texture (it sets its own limit when it starts; until then the default), and a
// pixel budget far above any picture of the game (4096 x 4096, 64 MB decoded).
constexpr int kDefaultImageSideLimit = 8192;
constexpr int64_t kImagePixelBudget = int64_t{4096} * 4096;
void setImageSideLimit(int pixels);  // 0 or less: back to the default
int imageSideLimit();

// Decodes PNG bytes. On failure (the declared size beyond the limits above included) returns false
// with `reason` set.
bool decodePng(const std::vector<unsigned char>& bytes, DecodedImage& out, std::string& reason);
// Multiplies colour by alpha in place (rounded).
void premultiply(uint8_t* rgba, size_t size);
void premultiply(std::vector<uint8_t>& rgba);

// Encodes RGBA rows (top row first) as PNG bytes; empty on failure.
std::vector<unsigned char> encodePng(int width, int height, const unsigned char* rgba);

}  // namespace eng
