// Reproducers the fuzz targets (fuzz/) found, kept as files under tests/engine/fixtures/fuzz/.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fuzzfix {

inline std::string path(const std::string& name) { return PP_SOURCE_DIR "/tests/engine/fixtures/fuzz/" + name; }

inline std::string text(const std::string& name) {
    std::ifstream f(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::vector<unsigned char> bytes(const std::string& name) {
    const std::string t = text(name);
    return {t.begin(), t.end()};
}

}  // namespace fuzzfix
