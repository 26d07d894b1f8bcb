#include "engine/storage/FloatText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace eng {

// The browser build's C++ library has no floating-point to_chars or from_chars: the shortest "%g"
// text that reads back as the same float, and strtof without the forms from_chars refuses.
std::string formatStoreFloat(float v) {
    char buf[64];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

bool parseStoreFloat(std::string_view text, float& out) {
    text = trimStoreText(text);
    if (text.empty()) return false;
    const std::string s(text);
    if (s[0] == '+' || s.find_first_of("xX") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (errno == ERANGE || end != s.c_str() + s.size()) return false;
    out = v;
    return true;
}

}  // namespace eng
