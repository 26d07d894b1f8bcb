// An image in premultiplied RGBA. Its size is known to every renderer, the null one included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Texture : public Ref {
public:
    // Pixel size; one design unit per pixel.
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    const std::string& fileName() const { return fileName_; }
    bool isPlaceholder() const { return placeholder_; }

    // Premultiplied RGBA rows, top row first; may be empty for the null renderer after upload.
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    // Backend handle (a GL texture name), 0 when none.
    unsigned backendHandle() const { return handle_; }
    void setBackendHandle(unsigned h) { handle_ = h; }

    static Texture* createFromPixels(int w, int h, std::vector<uint8_t> rgbaPremultiplied,
                                     std::string fileName = {});

protected:
    Texture() = default;
    ~Texture() override;

    friend class TextureCache;
    int width_ = 0;
    int height_ = 0;
    std::string fileName_;
    bool placeholder_ = false;
    std::vector<uint8_t> pixels_;
    unsigned handle_ = 0;
};

}  // namespace eng
