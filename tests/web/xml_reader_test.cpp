// The browser build reads plists with the engine's own small reader (engine/plist/own) instead of the desktop's XML
// library. Both read the same inputs here, and must agree on success and on the tree they build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "asset_plists.h"
#include "engine/plist/own/XmlReader.h"

namespace {

// One line per node: depth, type, name, value and text(), in document order.
template <class Node>
void dump(const Node& n, int depth, std::string& out) {
    for (auto c = n.first_child(); c; c = c.next_sibling()) {
        out += std::to_string(depth) + " " + std::to_string(static_cast<int>(c.type())) + " <" + c.name() + "> [" +
               c.value() + "] text=[" + c.text().get() + "]\n";
        dump(c, depth + 1, out);
    }
}

template <class Doc>
std::string read(Doc& doc, const std::string& xml, unsigned options, bool& ok) {
    const auto r = doc.load_buffer(xml.data(), xml.size(), options);
    ok = static_cast<bool>(r);
    std::string out;
    if (ok) {
        dump(doc, 0, out);
        out += std::string("root <") + doc.document_element().name() + ">\n";
    }
    return out;
}

struct Case {
    const char* what;
    const char* xml;
};

const Case kCases[] = {
    {"a store file",
     "<plist version=\"1.0\"><dict><key>FirstLaunch</key><true/><key>AdScaleRatio</key>"
     "<real>1</real></dict></plist>"},
    {"declaration, doctype and layout",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
     "\"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
     "<plist version=\"1.0\">\n  <dict>\n    <key>a</key>\n    <real>0.5</real>\n  </dict>\n</plist>\n"},
    {"comments between keys", "<plist><dict><!-- the angle --><key>angle</key><!--x--><real>90</real></dict></plist>"},
    {"entities and character references", "<a><k>&lt;&gt;&amp;&quot;&apos;</k><k>&#65;&#x42;&#xe9;&#x1F600;</k></a>"},
    {"a key of spaces", "<plist><dict><key>   </key><true/></dict></plist>"},
    {"whitespace inside a value", "<plist><dict><key>x</key><real> 2 </real></dict></plist>"},
    {"CDATA", "<a><b><![CDATA[1 < 2 & more]]></b></a>"},
    {"carriage returns", "<a>\r\n<b>one\r\ntwo\rthree</b>\r\n</a>"},
    {"byte order mark", "\xEF\xBB\xBF<a><b>x</b></a>"},
    {"single-quoted attributes", "<a x='1' y=\"2\"><b/></a>"},
    {"nested dicts", "<plist><dict><key>k</key><dict><key>i</key><integer>3</integer></dict></dict></plist>"},
    {"unclosed element", "<plist><dict><key>a</key><true/></dict>"},
    {"mismatched end tag", "<plist><dict></plist></dict>"},
    {"truncated file", "<plist><dict><key>Fir"},
    {"stray end tag", "</plist>"},
    {"no element at all", "just some words"},
    {"empty", ""},
    {"broken attribute", "<a x=1></a>"},
    {"unknown entity", "<a>&nbsp;</a>"},
    {"unterminated comment", "<a><!-- no end</a>"},
    {"text after the root", "<a/>tail"},
    {"text before the root", "head<a>x</a>"},
    {"bad character reference", "<a>&#xZZ;</a>"},
    {"an ampersand on its own", "<a>fish & chips</a>"},
    {"whitespace after the root", "<a/>\n\n"},
    {"binary junk", "\x01\x02\x03<<<>>>"},
};

// Both readers on the same bytes, with and without single whitespace kept.
void expectAgreement(const std::string& xml) {
    const unsigned optionSets[][2] = {
        {pugi::parse_default, webxml::parse_default},
        {pugi::parse_default | pugi::parse_ws_pcdata_single, webxml::parse_default | webxml::parse_ws_pcdata_single}};
    for (const auto& opts : optionSets) {
        SCOPED_TRACE(opts[0] & pugi::parse_ws_pcdata_single ? "single spaces kept" : "default options");
        pugi::xml_document desktop;
        webxml::xml_document web;
        bool desktopOk = false, webOk = false;
        const std::string expected = read(desktop, xml, opts[0], desktopOk);
        const std::string actual = read(web, xml, opts[1], webOk);
        EXPECT_EQ(webOk, desktopOk);
        EXPECT_EQ(actual, expected);
    }
}

TEST(WebXmlReader, AgreesWithTheDesktopReader) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        expectAgreement(c.xml);
    }
}

// Documents on which the fuzzer (fuzz/fuzz_web_xml) found the two readers apart: a NUL byte, text
// split by a comment or processing instruction, instructions and doctypes the library refuses, line
// ends inside CDATA, bare ampersands.
TEST(WebXmlReader, AgreesWithTheDesktopReaderOnTheFuzzersFindings) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PP_SOURCE_DIR "/tests/web/fixtures")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        expectAgreement(bytes.str());
        ++files;
    }
    EXPECT_GE(files, 10);
}

TEST(WebXmlReader, KeepsTwoHundredThousandBareAmpersandsAsWritten) {
    // 200,000 "&" without ";" once made the reader look for a ";" to the end of the text from each
    // (bench_web_xml compares the time with as many "&amp;").
    const std::string body(200000, '&');
    const std::string xml = "<a>" + body + "</a>";
    webxml::xml_document web;
    ASSERT_TRUE(web.load_buffer(xml.data(), xml.size()));
    EXPECT_EQ(web.document_element().text().get(), body);
}

TEST(WebXmlReader, ReadsTheGamesParticleFilesAsTheDesktopDoes) {
    const auto files = assetPlists();
    for (const auto& [path, bytes] : files) {
        SCOPED_TRACE(path);
        pugi::xml_document desktop;
        webxml::xml_document web;
        bool desktopOk = false, webOk = false;
        const std::string expected = read(desktop, bytes, pugi::parse_default, desktopOk);
        EXPECT_TRUE(desktopOk);
        EXPECT_EQ(read(web, bytes, webxml::parse_default, webOk), expected);
        EXPECT_TRUE(webOk);
    }
    EXPECT_FALSE(files.empty()) << "no particle files found under assets/";
}

TEST(WebXmlReader, FailedLoadLeavesAnEmptyDocumentAndNamesTheByte) {
    webxml::xml_document doc;
    ASSERT_TRUE(doc.load_buffer("<a><b/></a>", 11));
    const std::string broken = "<a><b></a>";
    const webxml::xml_parse_result r = doc.load_buffer(broken.data(), broken.size());
    EXPECT_FALSE(r);
    // At the end tag that does not match.
    EXPECT_GE(r.offset, 6);
    EXPECT_LE(r.offset, 10);
    EXPECT_STRNE(r.description(), "");
    EXPECT_FALSE(doc.first_child());
    EXPECT_FALSE(doc.document_element());
}

TEST(WebXmlReader, NullHandlesAnswerEmpty) {
    const webxml::xml_node none;
    EXPECT_EQ(none.type(), webxml::node_null);
    EXPECT_STREQ(none.name(), "");
    EXPECT_STREQ(none.value(), "");
    EXPECT_STREQ(none.text().get(), "");
    EXPECT_FALSE(none.child("x"));
    EXPECT_FALSE(none.first_child().next_sibling());
}

}  // namespace
