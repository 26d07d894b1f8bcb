// PNG in and out. Decoded images are premultiplied RGBA, top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // premultiplied
};

// Decodes PNG (or any format stb_image reads) bytes. On failure returns false with `reason` set.
bool decodePng(const std::vector<unsigned char>& bytes, DecodedImage& out, std::string& reason);
// Multiplies colour by alpha in place (rounded).
void premultiply(std::vector<uint8_t>& rgba);

// Encodes RGBA rows (top row first) as PNG bytes; empty on failure.
std::vector<unsigned char> encodePng(int width, int height, const unsigned char* rgba);

}  // namespace eng
