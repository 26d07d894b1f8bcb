// The one strict number reader of typed input (command line, scripts, game options, page address).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/base/Numbers.h"

using namespace eng;

namespace {

// In a refused row value is filler: the loop compares it only when ok is true.
struct RealCase {
    const char* text;
    bool ok;
    double value;
};

}  // namespace

// Text must match as a whole, so a leading blank, a trailing blank or a plus sign is refused,
// while ".5", "5." and an exponent are fine. Both limits belong to the range: "100" passes and
// "100.5" does not.
TEST(Numbers, RealsAreWholeDecimalNumbersWithinRange) {
    const RealCase cases[] = {
        {"2", true, 2},         {"-0.5", true, -0.5}, {".5", true, 0.5},   {"5.", true, 5},      {"1e1", true, 10},
        {"2.5E-1", true, 0.25}, {"", false, 0},       {"-", false, 0},     {".", false, 0},      {"+1", false, 0},
        {" 1", false, 0},       {"1 ", false, 0},     {"0x10", false, 0},  {"inf", false, 0},    {"nan", false, 0},
        {"1e", false, 0},       {"1e+", false, 0},    {"1.2.3", false, 0}, {"1,5", false, 0},    {"1e400", false, 0},
        {"100.5", false, 0},    {"-100.5", false, 0}, {"100", true, 100},  {"-100", true, -100},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // 42 lies inside the range but is no row's value, so a refused parse that still wrote to
        // out would show.
        double out = 42;
        EXPECT_EQ(parseReal(c.text, -100.0, 100.0, out), c.ok);
        EXPECT_DOUBLE_EQ(out, c.ok ? c.value : 42);
    }
}

// The rows just past each limit catch overflow: 9223372036854775808 is INT64_MAX + 1 and must
// fail, yet the same digits after a minus sign are INT64_MIN and must pass.
TEST(Numbers, IntegersRefuseFractionsSignsAndOverflow) {
    const struct {
        const char* text;
        bool ok;
        int64_t value;
    } cases[] = {
        {"0", true, 0},
        {"-7", true, -7},
        {"9223372036854775807", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {"99999999999999999999999", false, 0},
        {"1.0", false, 0},
        {"1e2", false, 0},
        {"+3", false, 0},
        {" 3", false, 0},
        {"3 ", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"0x1f", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        int64_t out = 42;
        // The bounds are those of the type itself, so a refusal here comes from the text or from
        // overflow, not from a narrower range.
        EXPECT_EQ(parseInteger(c.text, INT64_MIN, INT64_MAX, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : 42);
    }
}

TEST(Numbers, RangesAndNarrowTypes) {
    int i = 9;
    EXPECT_TRUE(parseInteger("4", 1, 4, i));
    EXPECT_EQ(i, 4);
    EXPECT_FALSE(parseInteger("5", 1, 4, i));
    EXPECT_FALSE(parseInteger("0", 1, 4, i));
    EXPECT_FALSE(parseInteger("4294967297", 1, 4, i));  // would wrap to 1 in 32 bits
    // Three refusals later i still holds the 4 of the one success.
    EXPECT_EQ(i, 4);

    uint64_t u = 0;
    EXPECT_TRUE(parseUnsigned("18446744073709551615", 0, UINT64_MAX, u));
    EXPECT_EQ(u, UINT64_MAX);
    EXPECT_FALSE(parseUnsigned("18446744073709551616", 0, UINT64_MAX, u));
    // A reader that wrapped -1 would give UINT64_MAX, which this range would accept, so the sign
    // itself has to be refused.
    EXPECT_FALSE(parseUnsigned("-1", 0, UINT64_MAX, u));
    EXPECT_FALSE(parseUnsigned("0", 1, 10, u));

    float f = 0;
    EXPECT_TRUE(parseReal("60", 0.0f, 100.0f, f));
    EXPECT_FLOAT_EQ(f, 60.0f);
    EXPECT_FALSE(parseReal("100.01", 0.0f, 100.0f, f));
    EXPECT_FLOAT_EQ(f, 60.0f);
}
