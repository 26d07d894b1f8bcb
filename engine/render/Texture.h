// An image in premultiplied RGBA. Its size is known to every renderer, the null one included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/ImageMesh.h"
#include "engine/render/PixelBuffer.h"

namespace eng {

class Texture : public Ref {
public:
    // Pixel size.
    int width() const { return width_; }
    int height() const { return height_; }
    // Pixels per design unit: 1, or 2 for a picture of the double set (drawn at half scale, so a
    // node's size stays the single picture's).
    int density() const { return density_; }
    // Size in design units: the pixel size over the density.
    Size size() const {
        return Size(static_cast<float>(width_) / static_cast<float>(density_),
                    static_cast<float>(height_) / static_cast<float>(density_));
    }
    const std::string& fileName() const { return fileName_; }
    bool isPlaceholder() const { return placeholder_; }
    // Every pixel opaque white: drawn, it gives its quad's colour, so a renderer may draw plain colour
    // without reading it (veils stretched from a small white picture).
    bool isPlainWhite() const { return plainWhite_; }
    // Not a pixel translucent or transparent: drawn over anything, it hides it.
    bool isOpaque() const { return opaque_; }

    // Premultiplied RGBA rows, top row first, until a renderer has them on its GPU (uploaded()):
    // then empty, as the picture is paid for once. Size, isOpaque() and isPlainWhite() stay.
    const PixelBuffer& pixels() const { return pixels_; }
    // The pixels to upload: those held, else the picture made again (decoded from its file, or the
    // placeholder's checker drawn again) for a renderer that has not got it, a new GL context after
    // the first was lost. Empty when there are none to be had (a canvas's target).
    const PixelBuffer& pixelsForUpload();
    // The renderer holds the pixels now: the texture lets go of its copy, unless it could not make
    // it again (pixels made in code, with no file behind them).
    void uploaded();

    // Bytes of pixels the live textures hold in memory, and those their GPU copies take (an
    // uploaded picture or a canvas's target, 4 bytes a pixel).
    struct Bytes {
        size_t held = 0;
        size_t gpu = 0;
    };
    static Bytes bytesInUse();
    // How a texture that came from a file is decoded again (the texture cache sets it): the file's
    // premultiplied pixels, empty when it cannot be read now.
    using Decoder = PixelBuffer (*)(const std::string& file);
    static void setDecoder(Decoder decoder);
    // Called after a texture from a file has let go of its pixels on upload (the texture cache
    // counts the pixels still waiting for the GPU).
    using UploadHook = void (*)();
    static void setUploadHook(UploadHook hook);

    // Where the image has pixels worth drawing (its opaque interior and translucent rim); null when
    // it has no mesh, and then the renderer draws the whole rectangle blended.
    const ImageMesh* mesh() const { return mesh_.get(); }
    // Takes a mesh made for this image (same size and alpha); false, keeping none, for any other.
    bool setMesh(ImageMesh mesh);

    // Backend handle (a GL texture name) and the id of the renderer that made it; 0 when none.
    unsigned backendHandle() const { return handle_; }
    unsigned backendOwner() const { return owner_; }
    void setBackendHandle(unsigned handle, unsigned rendererId) {
        handle_ = handle;
        owner_ = rendererId;
    }
    // Forgets the handles a renderer made (that renderer is going away with its context).
    static void forgetBackendHandles(unsigned rendererId);

    // Takes premultiplied RGBA rows, top row first (w * h * 4 bytes; anything else gives a
    // placeholder of that size).
    static Texture* createFromPixels(int w, int h, PixelBuffer rgbaPremultiplied, std::string fileName = {});
    // A texture without pixels whose backend handle is set by its owner (a canvas's target).
    static Texture* createForTarget(int w, int h);
    // The magenta and white checker that stands for a missing image.
    // A checkered stand-in, `width` x `height` (the picture's own size when the build recorded it, so
    // what is placed on it stays where it belongs), else kPlaceholderSize square.
    static Texture* createPlaceholder(const std::string& fileName, int width = kPlaceholderSize,
                                      int height = kPlaceholderSize);
    static constexpr int kPlaceholderSize = 64;

protected:
    Texture();
    ~Texture() override;

    friend class TextureCache;
    int width_ = 0;
    int height_ = 0;
    int density_ = 1;
    std::string fileName_;
    bool placeholder_ = false;
    bool plainWhite_ = false;
    bool opaque_ = false;
    bool fromFile_ = false;   // the pixels can be decoded again from sourceFile_
    std::string sourceFile_;  // the file decoded: fileName_, or the double set's picture of that name
    PixelBuffer pixels_;
    std::shared_ptr<const ImageMesh> mesh_;
    unsigned handle_ = 0;
    unsigned owner_ = 0;
};

}  // namespace eng
