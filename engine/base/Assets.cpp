#include "engine/base/Assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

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

// Anything by that name: only stat, since opening a pipe to look would wait for its writer.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// The checks on a file's status (from stat before opening, and again from the open file, which may
// not be the one stat saw).
bool saneFile(const std::string& path, const struct stat& st, size_t maxBytes, std::string& why) {
    if (!S_ISREG(st.st_mode)) {
        why = "\"" + path + "\" is " + kindOf(st.st_mode) + ", not a file";
        return false;
    }
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
        why = "\"" + path + "\" holds " + std::to_string(static_cast<long long>(st.st_size)) +
              " bytes, more than the " + std::to_string(maxBytes) + " an asset may";
        return false;
    }
    return true;
}

std::string failed(const std::string& path, const char* what) {
    return "\"" + path + "\" cannot be " + what + " (" + std::strerror(errno) + ")";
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
    if (file.front() == '/') return exists(file) ? file : std::string();
    for (const auto& folder : searchPath()) {
        std::string path = folder.empty() ? file : folder + "/" + file;
        if (exists(path)) return path;
    }
    return {};
}

bool readAsset(const std::string& file, std::vector<unsigned char>& out) {
    std::string why;
    return readAsset(file, out, why) == AssetRead::Read;
}

AssetRead readAsset(const std::string& file, std::vector<unsigned char>& out, std::string& why, size_t maxBytes) {
    const std::string path = findAsset(file);
    if (path.empty()) {
        why = "file not found in the asset folders";
        return AssetRead::Missing;
    }
    return readAssetFile(path, out, why, maxBytes) ? AssetRead::Read : AssetRead::Refused;
}

bool assetPathExists(const std::string& path) { return exists(path); }

bool checkAssetFile(const std::string& path, std::string& why, size_t maxBytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = failed(path, "found");
        return false;
    }
    return saneFile(path, st, maxBytes, why);
}

bool readAssetFile(const std::string& path, std::vector<unsigned char>& out, std::string& why, size_t maxBytes) {
    if (!checkAssetFile(path, why, maxBytes)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = failed(path, "opened");
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) why = failed(path, "read");
    ok = ok && saneFile(path, st, maxBytes, why);
    std::vector<unsigned char> bytes;
    if (ok) {
        // The size stat gave, and one byte more to see a file that grew past the limit meanwhile.
        bytes.resize(static_cast<size_t>(st.st_size) + 1);
        size_t have = 0;
        for (;;) {
            if (have == bytes.size()) {
                if (bytes.size() > maxBytes) break;
                bytes.resize(std::min(maxBytes + 1, bytes.size() * 2));
            }
            const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = failed(path, "read");
                ok = false;
                break;
            }
            if (n == 0) break;
            have += static_cast<size_t>(n);
        }
        if (ok && have > maxBytes) {
            why = "\"" + path + "\" holds more than the " + std::to_string(maxBytes) + " bytes an asset may";
            ok = false;
        }
        bytes.resize(have);
    }
    ::close(fd);
    if (ok) out = std::move(bytes);
    return ok;
}

}  // namespace eng
