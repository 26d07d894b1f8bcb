/*
 * Checks the syntax of the whole text first, then the range, and writes the result last. Integers
 * are accumulated digit by digit in readDigits; reals must pass isDecimal before strtod converts
 * them. The int and float overloads delegate to the wider ones and narrow the result.
 */
#include "engine/base/Numbers.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace eng {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits only, accumulated without overflow; false past `limit`.
bool readDigits(std::string_view digits, uint64_t limit, uint64_t& out) {
    if (digits.empty()) return false;
    uint64_t v = 0;
    for (char c : digits) {
        if (!isDigit(c)) return false;
        const uint64_t d = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so v never wraps. With a limit of 127 and v = 12, digit 7
        // passes (120 / 10 = 12) but 8 fails (119 / 10 = 11). The limit must be at least 9, or
        // limit - d would wrap.
        if (v > (limit - d) / 10) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

// -?(digits)?(.digits)?([eE][-+]?digits)? with at least one digit before the exponent.
bool isDecimal(std::string_view t) {
    size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    size_t mantissa = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++mantissa;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) ++i, ++mantissa;
    }
    // Digits on either side of the point count together, so "5." and ".5" pass while "-" and "."
    // do not.
    if (mantissa == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        size_t exponent = 0;
        while (i < t.size() && isDigit(t[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == t.size();
}

}  // namespace

bool parseUnsigned(std::string_view text, uint64_t low, uint64_t high, uint64_t& out) {
    uint64_t v = 0;
    if (!readDigits(text, UINT64_MAX, v) || v < low || v > high) return false;
    out = v;
    return true;
}

bool parseInteger(std::string_view text, int64_t low, int64_t high, int64_t& out) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    uint64_t magnitude = 0;
    // The negative range reaches one further: INT64_MIN has magnitude INT64_MAX + 1.
    if (!readDigits(text, negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX), magnitude)) return false;
    // That one magnitude has no positive int64_t to negate, so it is mapped directly.
    const int64_t v = negative ? (magnitude == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude))
                               : static_cast<int64_t>(magnitude);
    if (v < low || v > high) return false;
    out = v;
    return true;
}

bool parseInteger(std::string_view text, int low, int high, int& out) {
    int64_t v = 0;
    if (!parseInteger(text, int64_t{low}, int64_t{high}, v)) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseReal(std::string_view text, double low, double high, double& out) {
    // strtod alone would also take leading spaces, hexadecimal, "inf" and a numeric prefix of a
    // longer text.
    if (!isDecimal(text)) return false;
    // A string_view need not end in a null character, which strtod requires.
    const std::string s(text);
    const double v = std::strtod(s.c_str(), nullptr);
    // "1e999" is well formed but converts to infinity, refused whatever the bounds.
    if (!std::isfinite(v) || !(v >= low && v <= high)) return false;
    out = v;
    return true;
}

bool parseReal(std::string_view text, float low, float high, float& out) {
    double v = 0;
    if (!parseReal(text, double{low}, double{high}, v)) return false;
    // Rounding to float cannot leave the range, because both bounds are floats themselves.
    out = static_cast<float>(v);
    return true;
}

}  // namespace eng
