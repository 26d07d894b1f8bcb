// The store's floats as text: the shortest text that reads back as the same float, and the reading
// of it (surrounding whitespace allowed, nothing else). The C++ libraries differ: each platform's
// backend folder has its own (posix/, web/).
#pragma once

#include <string>
#include <string_view>

namespace eng {

std::string formatStoreFloat(float v);
bool parseStoreFloat(std::string_view text, float& out);

// The text without the whitespace around it (both backends trim the same way).
std::string_view trimStoreText(std::string_view text);

}  // namespace eng
