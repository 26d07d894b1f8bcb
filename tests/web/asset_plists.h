// The game's plist files (path, bytes), for the XML reader tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Walks the assets folder and its subfolders and returns each .plist with its bytes unchanged, in
// whatever order the file system lists them; a missing folder throws instead of giving an empty
// list.
inline std::vector<std::pair<std::string, std::string>> assetPlists() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PP_SOURCE_DIR "/assets")) {
        if (entry.path().extension() != ".plist") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        out.emplace_back(entry.path().string(), bytes.str());
    }
    return out;
}
