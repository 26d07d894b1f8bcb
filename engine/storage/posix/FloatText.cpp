/*
 * Turns floats into the shortest text that reads back exactly, and back again, whatever the
 * locale.
 */
#include "engine/storage/FloatText.h"

#include <charconv>

namespace eng {

std::string formatStoreFloat(float v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;  // cannot fail: the buffer holds any float
    return std::string(buf, end);
}

bool parseStoreFloat(std::string_view text, float& out) {
    text = trimStoreText(text);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Leftover text, as in "1.5x", is refused, though out already holds 1.5 by then.
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace eng
