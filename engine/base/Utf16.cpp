/*
 * Decodes UTF-8 in one forward pass and appends UTF-16 units, putting U+FFFD where the input is
 * ill-formed instead of failing. Every turn of the loop consumes at least one byte, so it ends on
 * any input.
 */
#include "engine/base/Utf16.h"

#include <cstdint>

namespace eng {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::u16string utf16FromUtf8(std::string_view text) {
    std::u16string out;
    // Enough for the whole result: no sequence yields more units than it has bytes, and four bytes
    // give only two.
    out.reserve(text.size());
    // Unsigned bytes keep the range tests below right where plain char is signed.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (which rules out overlong forms,
        // surrogates and values above U+10FFFF).
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        uint32_t code = 0;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // A stray continuation byte or a value that cannot start a sequence is replaced on its
            // own.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t taken = 1;
        bool ok = true;
        for (; taken < length; ++taken) {
            // The text ends inside a sequence; the bytes present become one replacement.
            if (i + taken >= n) {
                ok = false;
                break;
            }
            const unsigned char c = s[i + taken];
            const bool inRange = taken == 1 ? (c >= low && c <= high) : isContinuation(c);
            if (!inRange) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            code = (code << 6) | (c & 0x3F);
        }
        i += taken;  // the ill-formed prefix is replaced as one; the byte that broke it is read again
        if (!ok) {
            out.push_back(kReplacement);
            continue;
        }
        if (code >= 0x10000) {
            // Splits the 20 bits left into a surrogate pair: U+1F600 becomes 0xF600, giving 0xD83D
            // and 0xDE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

}  // namespace eng
