#include "engine/base/Assets.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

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


}  // namespace eng
