#include "engine/render/TextureCache.h"

#include <fstream>
#include <iterator>

#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/ImagePrefetcher.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {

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
    std::ifstream f(findAsset(meshNameOf(file)), std::ios::binary);
    std::string magic;
    int version = 0;
    if (!f || !(f >> magic >> version >> width >> height) || magic != "image-mesh" || version != 1) return false;
    return width > 0 && height > 0;
}

void loadMesh(Texture& texture, const std::string& file) {
    const std::string image = findAsset(file);
    if (image.empty()) return;
    const size_t dot = image.rfind('.');
    const size_t slash = image.rfind('/');
    const std::string meshPath =
        (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? image.substr(0, dot) : image) +
        ".mesh";
    std::ifstream f(meshPath, std::ios::binary);
    if (!f) return;
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ImageMesh mesh;
    std::string reason;
    if (!parseImageMesh(text, mesh, reason)) {
        logOnce(("mesh:" + file).c_str(), "Mesh \"%s\" cannot be read (%s): drawing the whole image", meshPath.c_str(),
                reason.c_str());
        return;
    }
    if (!texture.setMesh(std::move(mesh))) {
        logOnce(("mesh:" + file).c_str(), "Mesh \"%s\" was made for another picture: drawing the whole image",
                meshPath.c_str());
    }
}

}  // namespace

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() : prefetcher_(std::make_unique<ImagePrefetcher>()) {}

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
    if (!readAsset(listFile, bytes)) return false;
    const std::string text(bytes.begin(), bytes.end());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string file = text.substr(start, end - start);
        start = end + 1;
        while (!file.empty() && (file.back() == '\r' || file.back() == ' ')) file.pop_back();
        if (file.empty() || file.front() == '#' || textures_.count(file) > 0) continue;
        // Paths are resolved here, so the worker never reads the search path.
        int density = 1;
        const std::string source = sourceOf(file, density);
        const std::string path = findAsset(source);
        if (!path.empty()) prefetcher_->add(source, path);
    }
    return true;
}

Texture* TextureCache::get(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end()) return it->second.get();

    Texture* texture = nullptr;
    std::vector<unsigned char> bytes;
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
    } else if (!readAsset(source, bytes)) {
        logOnce(("image:" + file).c_str(), "Image \"%s\" not found in the asset folders: using a placeholder",
                file.c_str());
    } else {
        DecodedImage img;
        std::string reason;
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
        loadMesh(*texture, source);
        texture->density_ = density;
    }
    textures_[file] = texture;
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

void TextureCache::clear() {
    prefetcher_->stop();
    textures_.clear();
}

}  // namespace eng
