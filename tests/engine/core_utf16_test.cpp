// UTF-8 to UTF-16: well-formed text kept, every ill-formed sequence one U+FFFD.
#include <gtest/gtest.h>

#include "engine/base/Utf16.h"

namespace {

// The number of U+FFFD depends on where a sequence breaks. E2 82 is a valid start cut short and
// gives one, but E0 80 AF gives three because 80 may not follow E0.
TEST(Utf16FromUtf8, WellFormedAndIllFormedInput) {
    struct Case {
        const char* name;
        // A std::string carries its length, which the row with a NUL inside needs.
        std::string in;
        std::u16string out;
    };
    // Some literals are split because a hex escape swallows every hex digit after it: "\x80"
    // directly followed by b would read as one escape.
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii", "https://example.org/egg?x=1", u"https://example.org/egg?x=1"},
        {"two bytes", "caf\xc3\xa9", u"caf\u00e9"},
        {"three bytes", "\xe2\x82\xac", u"\u20ac"},
        {"four bytes: a pair of surrogates",
         "/\xf0\x9f\x8d\xb3"
         "egg",
         u"/\U0001F373egg"},
        {"highest code point", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
        {"stray continuation byte",
         "a\x80"
         "b",
         u"a\ufffdb"},
        {"lead byte never used", "\xff\xfe", u"\ufffd\ufffd"},
        {"overlong slash", "\xc0\xaf", u"\ufffd\ufffd"},
        {"overlong three bytes", "\xe0\x80\xaf", u"\ufffd\ufffd\ufffd"},
        {"encoded surrogate", "\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
        {"truncated at the end", "egg\xf0\x9f\x8d", u"egg\ufffd"},
        {"truncated before ascii", "\xe2\x82x", u"\ufffdx"},
        {"nul kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::utf16FromUtf8(c.in), c.out) << c.name;
}

}  // namespace
