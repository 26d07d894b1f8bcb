// The property-list dictionary reader the store and the particle files share: the entries in file
// order, and the two forms' different strictness about what may stand around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/plist/PlistDict.h"

namespace eng {
namespace {

using Kind = PlistError::Kind;

// "key=element" for each entry, or the error's kind and detail.
std::string read(const std::string& text, PlistForm form) {
    std::vector<PlistEntry> entries;
    PlistError error;
    if (!readPlistDict(text, form, {.keepLoneSpaceText = true, .utf8 = true}, entries, error)) {
        // Indexed by the enum's numeric value, so these texts must stay in the order in which
        // PlistError::Kind declares its values.
        const char* kinds[] = {"xml", "no plist", "not one dict", "no dict", "not a key", "no value"};
        // The detail is left out for XML errors, so the table does not depend on the parser's
        // wording. Otherwise it follows the kind: "not a key" with detail "true" reads "error: not
        // a key true".
        return std::string("error: ") + kinds[static_cast<int>(error.kind)] +
               (error.kind == Kind::Xml || error.detail.empty() ? "" : " " + error.detail);
    }
    std::string out;
    // Shows the value's element name, not its content: a key a with <real>1</real> becomes
    // "a=real". A dictionary without entries gives an empty string, which therefore means success.
    for (const PlistEntry& e : entries) out += (out.empty() ? "" : " ") + e.key + "=" + e.value.name;
    return out;
}

TEST(PlistDict, BothFormsOnTheFilesEachReads) {
    // Strict insists on a plist holding exactly one dict with no stray text between entries;
    // lenient also accepts a bare dict and skips such text. Neither relaxes the pairing of keys
    // and values. When two keys follow each other, the error names the first, k, as the one
    // lacking a value.
    const struct {
        const char* name;
        std::string text;
        std::string strict, lenient;
    } cases[] = {
        {"entries in order", "<plist><dict><key>b</key><true/><key>a</key><real>1</real></dict></plist>",
         "b=true a=real", "b=true a=real"},
        {"layout around", "<?xml version=\"1.0\"?>\n<plist>\n <dict>\n  <key>k</key>\n  <false/>\n </dict>\n</plist>\n",
         "k=false", "k=false"},
        {"a key split by a comment reads whole", "<plist><dict><key>is<!-- -->Open</key><true/></dict></plist>",
         "isOpen=true", "isOpen=true"},
        {"a lone dict", "<dict><key>k</key><true/></dict>", "error: no plist", "k=true"},
        {"no dict", "<plist><array/></plist>", "error: not one dict", "error: no dict"},
        {"two dicts", "<plist><dict/><dict/></plist>", "error: not one dict", ""},
        {"text between entries", "<plist><dict>x<key>k</key><true/></dict></plist>", "error: not a key", "k=true"},
        {"a value without a key", "<plist><dict><true/></dict></plist>", "error: not a key true",
         "error: not a key true"},
        {"a key without a value", "<plist><dict><key>k</key></dict></plist>", "error: no value k", "error: no value k"},
        {"a key after a key", "<plist><dict><key>k</key><key>v</key><true/></dict></plist>", "error: no value k",
         "error: no value k"},
        {"not XML", "<plist><dict>", "error: xml", "error: xml"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to any failure below, as both checks share their lines across the
        // table.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.text, PlistForm::Strict), c.strict);
        EXPECT_EQ(read(c.text, PlistForm::Lenient), c.lenient);
    }
}

TEST(PlistDict, TheValueComesWholeWithItsChildren) {
    std::vector<PlistEntry> entries;
    PlistError error;
    // Fatal, like the size checks below, because the later lines index into what was read.
    ASSERT_TRUE(
        readPlistDict("<plist><dict><key>list</key><array><integer>1</integer><string>x</string></array>"
                      "</dict></plist>",
                      PlistForm::Strict, {}, entries, error));
    ASSERT_EQ(entries.size(), 1u);
    // Refers into the entries vector, which must not change while this is in use.
    const XmlNode& list = entries[0].value;
    ASSERT_EQ(list.children.size(), 2u);
    // Children keep their file order, and an integer element still yields its text, "1", rather
    // than a number.
    EXPECT_EQ(plistText(list.children[1]), "x");
    EXPECT_EQ(plistText(list.children[0]), "1");
}

}  // namespace
}  // namespace eng
