#include "engine/render/ImageCodec.h"

#include <climits>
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

void premultiply(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255) continue;
        for (size_t c = 0; c < 3; ++c) rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * a + 127) / 255);
    }
}

bool decodePng(const std::vector<unsigned char>& bytes, DecodedImage& out, std::string& reason) {
    if (bytes.empty()) {
        reason = "empty file";
        return false;
    }
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        reason = "file too large";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* data =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (data == nullptr) {
        const char* why = stbi_failure_reason();
        reason = why != nullptr ? why : "unknown decoder error";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    premultiply(out.rgba);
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
