#include "engine/base/Assets.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/base/AppIdentity.h"

#ifndef PP_DEFAULT_ASSET_DIR
#define PP_DEFAULT_ASSET_DIR "assets"
#endif
// The installed asset folder relative to the installed program's folder (set by cmake/Install.cmake;
// without it, ../share/NAME with the program's name).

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

// True when folder is inside the build folder (or is it). Without a build folder compiled in (the
// browser build, whose assets sit in its own file system), the build's asset folder is always wanted.
bool insideBuildFolder(const std::string& folder) {
#ifdef PP_BUILD_DIR
    std::string build = PP_BUILD_DIR;
    // /proc/self/exe names the real path; the build folder may have been given through a link.
    if (char real[PATH_MAX]; realpath(build.c_str(), real) != nullptr) build = real;
    while (build.size() > 1 && build.back() == '/') build.pop_back();
    return folder == build || folder.compare(0, build.size() + 1, build + "/") == 0;
#else
    (void)folder;
    return true;
#endif
}

bool isFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return f.good();
}

}  // namespace

std::vector<std::string> assetSearchPathFor(const std::string& envFolder, const std::string& exeFolder) {
    std::vector<std::string> folders;
    if (!envFolder.empty()) folders.push_back(envFolder);
    if (!exeFolder.empty()) {
        folders.push_back(exeFolder + "/assets");
#ifdef PP_INSTALLED_ASSET_DIR
        folders.push_back(exeFolder + "/" PP_INSTALLED_ASSET_DIR);
#else
        folders.push_back(exeFolder + "/../share/" + appIdentity().name);
#endif
    }
    if (exeFolder.empty() || insideBuildFolder(exeFolder)) folders.emplace_back(PP_DEFAULT_ASSET_DIR);
    return folders;
}

std::vector<std::string> defaultAssetSearchPath() {
    const char* env = appEnv("ASSETS");
    return assetSearchPathFor(env != nullptr ? env : "", executableFolder());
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
