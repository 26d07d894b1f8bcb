// Image files as the game decodes them: the texture cache's decoder (declared size checked against
// the texture limit and the pixel budget first) and the texture made from its pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    eng::DecodedImage image;
    std::string reason;
    if (!eng::decodePng(bytes, image, reason)) {
        if (reason.empty()) __builtin_trap();
        return 0;
    }
    if (image.width < 1 || image.height < 1 || image.width > eng::imageSideLimit() ||
        image.height > eng::imageSideLimit() || int64_t{image.width} * image.height > eng::kImagePixelBudget ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        __builtin_trap();
    // Premultiplied: no colour above its alpha.
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        if (image.rgba[i] > image.rgba[i + 3] || image.rgba[i + 1] > image.rgba[i + 3] ||
            image.rgba[i + 2] > image.rgba[i + 3])
            __builtin_trap();
    const int w = image.width, h = image.height;
    eng::RefPtr<eng::Texture> texture(eng::Texture::createFromPixels(w, h, std::move(image.rgba), "fuzz.png"));
    eng::drainAutoreleasePool();
    if (texture->isPlaceholder() || texture->width() != w || texture->height() != h) __builtin_trap();
    return 0;
}
