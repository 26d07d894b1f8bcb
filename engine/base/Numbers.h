// Strict reading of the numbers people type: command-line values, input scripts, game options, the
// page address. The whole text is one decimal number: an optional '-', digits, for reals an optional
// fraction and exponent ("2", "-0.5", "1e3", ".5"); no spaces, no '+', no hexadecimal, no inf or nan.
// A number outside [low, high] is refused too. On refusal `out` is left as it was.
#pragma once

#include <cstdint>
#include <string_view>

namespace eng {

bool parseInteger(std::string_view text, int64_t low, int64_t high, int64_t& out);
bool parseInteger(std::string_view text, int low, int high, int& out);
// Without a sign.
bool parseUnsigned(std::string_view text, uint64_t low, uint64_t high, uint64_t& out);
bool parseReal(std::string_view text, double low, double high, double& out);
bool parseReal(std::string_view text, float low, float high, float& out);

}  // namespace eng
