#include "engine/render/TextureCache.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/ImagePrefetcher.h"
#include "engine/render/Texture.h"

#ifndef PP_DEFAULT_ASSET_DIR
#define PP_DEFAULT_ASSET_DIR "assets"
#endif

namespace eng {

namespace {

std::string executableFolder() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::vector<std::string>& searchPath() {
    static std::vector<std::string> folders = defaultAssetSearchPath();
    return folders;
}

bool isFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return f.good();
}

}  // namespace

std::vector<std::string> defaultAssetSearchPath() {
    std::vector<std::string> folders;
    if (const char* env = std::getenv("PAN_AND_PLATE_ASSETS"); env != nullptr && *env != '\0') {
        folders.emplace_back(env);
    }
    const std::string exe = executableFolder();
    if (!exe.empty()) folders.push_back(exe + "/assets");
    folders.emplace_back(PP_DEFAULT_ASSET_DIR);
    return folders;
}

void setAssetSearchPath(std::vector<std::string> folders) { searchPath() = std::move(folders); }

void prependAssetFolder(const std::string& folder) {
    auto& folders = searchPath();
    folders.insert(folders.begin(), folder);
}

const std::vector<std::string>& assetSearchPath() { return searchPath(); }

std::string findAsset(const std::string& file) {
    if (file.empty()) return {};
    if (file.front() == '/') return isFile(file) ? file : std::string();
    for (const auto& folder : searchPath()) {
        std::string path = folder.empty() ? file : folder + "/" + file;
        if (isFile(path)) return path;
    }
    return {};
}

bool readAsset(const std::string& file, std::vector<unsigned char>& out) {
    const std::string path = findAsset(file);
    if (path.empty()) return false;
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() : prefetcher_(std::make_unique<ImagePrefetcher>()) {}

TextureCache::~TextureCache() = default;

void TextureCache::waitForBackgroundLoading() { prefetcher_->waitIdle(); }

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
        const std::string path = findAsset(file);
        if (!path.empty()) prefetcher_->add(file, path);
    }
    return true;
}

Texture* TextureCache::get(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end()) return it->second.get();

    Texture* texture = nullptr;
    std::vector<unsigned char> bytes;
    ImagePrefetcher::Result ready;
    if (prefetcher_->take(file, ready)) {
        if (ready.decoded) {
            texture = Texture::createFromPixels(ready.image.width, ready.image.height, std::move(ready.image.rgba), file);
        } else {
            logOnce(("image:" + file).c_str(), "Image \"%s\" cannot be decoded (%s): using a placeholder",
                    file.c_str(), ready.reason.c_str());
        }
    } else if (file.empty()) {
        logOnce("image:", "Image with an empty file name: using a placeholder");
    } else if (!readAsset(file, bytes)) {
        logOnce(("image:" + file).c_str(), "Image \"%s\" not found in the asset folders: using a placeholder",
                file.c_str());
    } else {
        DecodedImage img;
        std::string reason;
        if (decodePng(bytes, img, reason)) {
            texture = Texture::createFromPixels(img.width, img.height, std::move(img.rgba), file);
        } else {
            logOnce(("image:" + file).c_str(), "Image \"%s\" cannot be decoded (%s): using a placeholder",
                    file.c_str(), reason.c_str());
        }
    }
    if (texture == nullptr) texture = Texture::createPlaceholder(file);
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
