/*
 * Builds textures from pixels, as checkers or with no pixels at all, and keeps their memory down
 * once a renderer has them. Each constructor adds its object to one shared set, which the byte
 * totals and the clearing of handles walk. To upload, a renderer calls pixelsForUpload(), stores
 * its handle, then calls uploaded(), which frees any copy that can be made again. Whatever reads
 * pixels, such as setMesh(), must therefore run before that.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <unordered_set>

#include "engine/render/Renderer.h"

namespace eng {

namespace {
// Every live texture, so a renderer that goes away can clear the handles it made.
std::unordered_set<Texture*>& liveTextures() {
    static std::unordered_set<Texture*> set;
    return set;
}
Texture::UploadHook& uploadHook() {
    static Texture::UploadHook fn = nullptr;
    return fn;
}

Texture::Decoder& decoder() {
    static Texture::Decoder fn = nullptr;
    return fn;
}

constexpr int kCheckerCell = 8;

// The magenta and white checker of a placeholder.
PixelBuffer checkerPixels(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // At y = 0, x = 7 gives 0 (magenta), x = 8 gives 1 (white); at x = 8, y = 8 the sum is
            // 2, magenta again.
            const bool magenta = ((x / kCheckerCell) + (y / kCheckerCell)) % 2 == 0;
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = 255;
            p[1] = magenta ? 0 : 255;
            p[2] = 255;
            p[3] = 255;
        }
    }
    return PixelBuffer(px);
}
}  // namespace

void Texture::setDecoder(Decoder fn) { decoder() = fn; }

void Texture::setUploadHook(UploadHook hook) { uploadHook() = hook; }

Texture::Bytes Texture::bytesInUse() {
    Bytes b;
    for (const Texture* t : liveTextures()) {
        b.held += t->pixels_.size();
        // Taken from the size, since pixels_ is usually empty after upload: 64 x 64 counts 16384
        // bytes.
        if (t->handle_ != 0) b.gpu += static_cast<size_t>(t->width_) * static_cast<size_t>(t->height_) * 4;
    }
    return b;
}

const PixelBuffer& Texture::pixelsForUpload() {
    if (!pixels_.empty()) return pixels_;
    const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
    if (placeholder_) {
        pixels_ = checkerPixels(width_, height_);
    } else if (fromFile_ && decoder()) {
        PixelBuffer again = decoder()(sourceFile_.empty() ? fileName_ : sourceFile_);
        // A file changed since under the same name is not taken: the size and mesh are the first one's.
        if (again.size() == size) pixels_ = std::move(again);
    }
    // Still empty for a canvas's target or a failed decode; GLRenderer then draws with its white
    // texture.
    return pixels_;
}

void Texture::uploaded() {
    if (!(placeholder_ || fromFile_) || pixels_.empty()) return;
    // Emptied before the hook runs, because the hook adds up the pixels textures still hold.
    pixels_ = PixelBuffer();
    if (fromFile_ && uploadHook()) uploadHook()();
}

Texture::Texture() { liveTextures().insert(this); }

Texture::~Texture() {
    liveTextures().erase(this);
    Renderer* r = currentRenderer();
    // A handle means something only to the renderer that made it, so another one must not delete
    // it.
    if (handle_ != 0 && r != nullptr && r->id() == owner_) r->releaseTexture(*this);
}

void Texture::forgetBackendHandles(unsigned rendererId) {
    for (Texture* t : liveTextures()) {
        if (t->owner_ == rendererId) t->setBackendHandle(0, 0);
    }
}

Texture* Texture::createFromPixels(int w, int h, PixelBuffer rgbaPremultiplied, std::string fileName) {
    // The signs are tested first: a negative side cast to size_t would wrap to a huge number.
    if (w <= 0 || h <= 0 || rgbaPremultiplied.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        Texture* t = createPlaceholder(fileName);
        return t;
    }
    auto* t = new Texture();
    t->width_ = w;
    t->height_ = h;
    t->pixels_ = std::move(rgbaPremultiplied);
    // Both facts are worked out now, as the pixels may be gone after upload.
    t->plainWhite_ = std::all_of(t->pixels_.begin(), t->pixels_.end(), [](uint8_t b) { return b == 255; });
    t->opaque_ = true;
    for (size_t i = 3; i < t->pixels_.size() && t->opaque_; i += 4) t->opaque_ = t->pixels_[i] == 255;
    t->fileName_ = std::move(fileName);
    t->autorelease();
    return t;
}

bool Texture::setMesh(ImageMesh mesh) {
    // Dropped first, so a refused mesh leaves none behind.
    mesh_.reset();
    if (placeholder_ || pixels_.empty() || mesh.width != width_ || mesh.height != height_ ||
        mesh.alphaHash != imageAlphaHash(width_, height_, pixels_.data())) {
        return false;
    }
    mesh_ = std::make_shared<const ImageMesh>(std::move(mesh));
    return true;
}

Texture* Texture::createForTarget(int w, int h) {
    auto* t = new Texture();
    t->width_ = w;
    t->height_ = h;
    t->autorelease();
    return t;
}

Texture* Texture::createPlaceholder(const std::string& fileName, int width, int height) {
    // One bad side resets both: 5000 x 100 becomes 64 x 64.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) width = height = kPlaceholderSize;
    auto* t = new Texture();
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = checkerPixels(width, height);
    t->fileName_ = fileName;
    t->placeholder_ = true;
    t->autorelease();
    return t;
}

}  // namespace eng
