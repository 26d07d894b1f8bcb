#include "engine/render/TextureCache.h"

#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/ImagePrefetcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {

// The list names a few hundred files.
constexpr size_t kImageListByteLimit = size_t{1} << 20;

// The image's mesh file, from the folder the image itself came from (a picture overridden in another
// asset folder never takes the build's mesh). An image without one is drawn whole; a mesh that does
// not fit its picture is logged and left out.
// The mesh file's name beside an image's: "Egg_1.png" -> "Egg_1.mesh".
std::string meshNameOf(const std::string& file) {
    const size_t dot = file.rfind('.');
    const size_t slash = file.rfind('/');
    return (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? file.substr(0, dot) : file) +
           ".mesh";
}

// The picture's size as the build recorded it in the mesh beside it (its first line), for a
// placeholder of the right size when the picture itself is missing or damaged; false without one.
bool recordedSize(const std::string& file, int& width, int& height) {
    if (file.empty()) return false;
    std::vector<unsigned char> bytes;
    std::string why;
    if (readAsset(meshNameOf(file), bytes, why, kMeshByteLimit) != AssetRead::Read) return false;
    ImageMesh mesh;
    if (!parseImageMeshHeader(std::string(bytes.begin(), bytes.end()), mesh)) return false;
    width = mesh.width;
    height = mesh.height;
    return true;
}

void loadMesh(Texture& texture, const std::string& file) {
    const std::string image = findAsset(file);
    if (image.empty()) return;
    const std::string meshPath = meshNameOf(image);
    if (!assetPathExists(meshPath)) return;
    std::vector<unsigned char> bytes;
    std::string reason;
    ImageMesh mesh;
    if (!readAssetFile(meshPath, bytes, reason, kMeshByteLimit)) {
        logOnce(("mesh:" + file).c_str(), "Mesh %s: drawing the whole image", reason.c_str());
        return;
    }
    if (!parseImageMesh(std::string(bytes.begin(), bytes.end()), mesh, reason)) {
        logOnce(("mesh:" + file).c_str(), "Mesh \"%s\" cannot be read (%s): drawing the whole image", meshPath.c_str(),
                reason.c_str());
        return;
    }
    // A mesh with the picture's size and alpha that still leaves part of it out (a hand-made or damaged
    // file) would leave that part undrawn.
    const PixelBuffer& pixels = texture.pixels();
    if (!pixels.empty() && mesh.width == texture.width() && mesh.height == texture.height() &&
        mesh.alphaHash == imageAlphaHash(mesh.width, mesh.height, pixels.data()) &&
        !meshCoversPicture(mesh, pixels.data(), reason)) {
        logOnce(("mesh:" + file).c_str(), "Mesh \"%s\" does not cover its picture (%s): drawing the whole image",
                meshPath.c_str(), reason.c_str());
        return;
    }
    if (!texture.setMesh(std::move(mesh))) {
        logOnce(("mesh:" + file).c_str(), "Mesh \"%s\" was made for another picture: drawing the whole image",
                meshPath.c_str());
    }
}

// A picture the GPU let go of (its context was lost) is decoded again from its file.
PixelBuffer decodeAgain(const std::string& file) {
    std::vector<unsigned char> bytes;
    DecodedImage img;
    std::string reason;
    if (!readAsset(file, bytes) || !decodePng(bytes, img, reason)) {
        logOnce(("image-again:" + file).c_str(), "Image \"%s\" cannot be decoded again%s%s: drawn white", file.c_str(),
                reason.empty() ? "" : ": ", reason.c_str());
        return {};
    }
    return std::move(img.rgba);
}

}  // namespace

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() : prefetcher_(std::make_unique<ImagePrefetcher>()) {
    Texture::setDecoder(&decodeAgain);
    Texture::setUploadHook([] { instance().countPixelsAwaitingUpload(); });
}

void TextureCache::countPixelsAwaitingUpload() {
    if (!backgroundLoading_) return;
    size_t bytes = 0;
    for (const auto& [file, texture] : textures_) bytes += texture->pixels().size();
    prefetcher_->setHeldElsewhere(bytes);
}

TextureCache::~TextureCache() = default;

void TextureCache::waitForBackgroundLoading() { prefetcher_->waitIdle(); }

std::string TextureCache::sourceOf(const std::string& file, int& density) const {
    density = 1;
    if (drawnScale_ <= kDoubleSetAbove || file.empty() || file.front() == '/') return file;
    std::string doubled = "2x/" + file;
    if (findAsset(doubled).empty()) return file;
    density = 2;
    return doubled;
}

bool TextureCache::prefetchList(const std::string& listFile) {
    if (!backgroundLoading_) return true;
    std::vector<unsigned char> bytes;
    std::string why;
    if (const AssetRead read = readAsset(listFile, bytes, why, kImageListByteLimit); read != AssetRead::Read) {
        if (read == AssetRead::Refused) {
            logOnce(("list:" + listFile).c_str(), "Image list \"%s\" cannot be read (%s): images load when first shown",
                    listFile.c_str(), why.c_str());
        }
        return false;
    }
    const size_t budget = drawnScale_ > kDoubleSetAbove ? kPrefetchBudgetDoubleSet : kPrefetchBudget;
    prefetcher_->setBudget(budget_ != 0 ? budget_ : budget);
    const std::string text(bytes.begin(), bytes.end());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string file = text.substr(start, end - start);
        start = end + 1;
        while (!file.empty() && (file.back() == '\r' || file.back() == ' ')) file.pop_back();
        if (file.empty() || file.front() == '#') continue;
        listed_.insert(file);
        if (textures_.count(file) > 0) continue;
        // Paths are resolved here, so the worker never reads the search path.
        int density = 1;
        const std::string source = sourceOf(file, density);
        // A file that is not one (a folder, a pipe) is left to get(), which logs it by name.
        const std::string path = findAsset(source);
        std::string why;
        if (!path.empty() && checkAssetFile(path, why)) prefetcher_->add(source, path);
    }
    return true;
}

Texture* TextureCache::get(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end()) return it->second.get();
    // Asked for again by the screen after the one that let it go: a screen that comes back every
    // other screen (the loading screen between every two) would otherwise pay its pictures' upload
    // at every visit.
    if (auto released = releasedAt_.find(file); released != releasedAt_.end() && released->second == screenChanges_)
        returned_[file] = 0;
    if (loadObserver_) loadObserver_(file);

    Texture* texture = nullptr;
    std::vector<unsigned char> bytes;
    std::string reason;
    ImagePrefetcher::Result ready;
    int density = 1;
    const std::string source = sourceOf(file, density);
    if (prefetcher_->take(source, ready)) {
        if (ready.decoded) {
            texture =
                Texture::createFromPixels(ready.image.width, ready.image.height, std::move(ready.image.rgba), file);
        } else {
            logOnce(("image:" + file).c_str(), "Image \"%s\" cannot be decoded (%s): using a placeholder", file.c_str(),
                    ready.reason.c_str());
        }
    } else if (file.empty()) {
        logOnce("image:", "Image with an empty file name: using a placeholder");
    } else if (const AssetRead read = readAsset(source, bytes, reason); read == AssetRead::Missing) {
        logOnce(("image:" + file).c_str(), "Image \"%s\" not found in the asset folders: using a placeholder",
                file.c_str());
    } else if (read == AssetRead::Refused) {
        logOnce(("image:" + file).c_str(), "Image \"%s\" cannot be read (%s): using a placeholder", file.c_str(),
                reason.c_str());
    } else {
        DecodedImage img;
        if (decodePng(bytes, img, reason)) {
            texture = Texture::createFromPixels(img.width, img.height, std::move(img.rgba), file);
        } else {
            logOnce(("image:" + file).c_str(), "Image \"%s\" cannot be decoded (%s): using a placeholder", file.c_str(),
                    reason.c_str());
        }
    }
    if (texture == nullptr) {
        int w = 0, h = 0;
        texture = recordedSize(file, w, h) ? Texture::createPlaceholder(file, w, h) : Texture::createPlaceholder(file);
    }
    if (!texture->isPlaceholder()) {
        texture->fromFile_ = true;
        texture->sourceFile_ = source;
        loadMesh(*texture, source);
        texture->density_ = density;
    }
    // The null renderer draws from sizes and the facts kept of the pixels, never from the pixels.
    if (Renderer* r = currentRenderer(); r != nullptr && r->isNull()) texture->uploaded();
    textures_[file] = texture;
    countPixelsAwaitingUpload();
    return texture;
}

void TextureCache::purgeUnused() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1) {
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::screenReplaced() {
    ++screenChanges_;
    uploadAfterNextFrame_ = true;
    for (auto it = textures_.begin(); it != textures_.end();) {
        const auto returned = returned_.find(it->first);
        if (it->second->referenceCount() > 1) {
            if (returned != returned_.end()) returned->second = 0;
            ++it;
            continue;
        }
        if (returned != returned_.end() && ++returned->second <= kScreensAKeptPictureWaits) {
            ++it;
            continue;
        }
        const std::string file = it->first;
        it = textures_.erase(it);
        if (returned != returned_.end()) returned_.erase(returned);
        releasedAt_[file] = screenChanges_;
        if (backgroundLoading_ && listed_.count(file) > 0) {
            int density = 1;
            const std::string source = sourceOf(file, density);
            const std::string path = findAsset(source);
            std::string why;
            if (!path.empty() && checkAssetFile(path, why)) prefetcher_->add(source, path);
        }
    }
    countPixelsAwaitingUpload();
}

void TextureCache::frameDrawn() {
    if (!uploadAfterNextFrame_) return;
    uploadAfterNextFrame_ = false;
    Renderer* r = currentRenderer();
    if (!backgroundLoading_ || r == nullptr || r->isNull()) return;
    for (const auto& [file, texture] : textures_)
        if (!texture->pixels().empty()) r->prepareTexture(*texture);
}

size_t TextureCache::prefetchedBytes() const { return prefetcher_->bytesReady(); }

void TextureCache::clear() {
    prefetcher_->stop();
    textures_.clear();
    listed_.clear();
    releasedAt_.clear();
    returned_.clear();
    budget_ = 0;
}

}  // namespace eng
