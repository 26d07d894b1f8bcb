// UTF-8 to UTF-16, for hosts whose strings are UTF-16 (Java's). Invalid input never stops the
// conversion: each maximal ill-formed sequence (a stray continuation byte, a truncated sequence, an
// overlong form, a surrogate, a value above U+10FFFF) becomes one U+FFFD, as browsers do.
#pragma once

#include <string>
#include <string_view>

namespace eng {

std::u16string utf16FromUtf8(std::string_view text);

}  // namespace eng
