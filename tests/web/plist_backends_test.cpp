// The engine's two XML backends (pugixml on the desktop, the own reader in the browser) build the
// same XmlNode tree for what the game reads: its particle files and store files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asset_plists.h"
#include "engine/plist/PropertyList.h"

namespace {

// Each document is parsed by both backends and the trees are flattened to text, so a disagreement
// shows as a readable string difference. The helpers pick the backend, make that text and compare
// it, with the success flag, under two sets of options. The nesting test works differently: it
// holds each backend to fixed results.
void dump(const std::vector<eng::XmlNode>& nodes, int depth, std::string& out) {
    for (const eng::XmlNode& n : nodes) {
        out += std::to_string(depth) + " " + std::to_string(static_cast<int>(n.kind)) + " <" + n.name + "> [" + n.text +
               "] inner=[" + n.innerText() + "]\n";
        dump(n.children, depth + 1, out);
    }
}

// Dumps whatever nodes are there even when the parse fails, so expectSame also demands that both
// backends leave the same nodes behind after a failure.
std::string read(bool pugixml, const std::string& xml, const eng::XmlReadOptions& options, bool& ok) {
    std::vector<eng::XmlNode> nodes;
    eng::XmlError error;
    ok = pugixml ? eng::readXmlWithPugixml(xml, options, nodes, error)
                 : eng::readXmlWithOwnReader(xml, options, nodes, error);
    std::string out;
    dump(nodes, 0, out);
    return out;
}

void expectSame(const std::string& xml) {
    for (const eng::XmlReadOptions options : {eng::XmlReadOptions{}, eng::XmlReadOptions{true, true}}) {
        SCOPED_TRACE(options.keepLoneSpaceText ? "as the store reads" : "as particles are read");
        bool desktopOk = false, webOk = false;
        const std::string desktop = read(true, xml, options, desktopOk);
        EXPECT_EQ(read(false, xml, options, webOk), desktop);
        EXPECT_EQ(webOk, desktopOk);
    }
}

}  // namespace

TEST(PlistBackends, AgreeOnTheGamesParticleFiles) {
    const auto files = assetPlists();
    for (const auto& [path, bytes] : files) {
        SCOPED_TRACE(path);
        expectSame(bytes);
    }
    // With no files the loop above compares nothing, so an empty list has to fail by itself.
    EXPECT_FALSE(files.empty()) << "no particle files found under assets/";
}

TEST(PlistBackends, AgreeOnStoreFiles) {
    // Beside an ordinary store file: a key made only of spaces, an escaped ampersand, a CDATA key
    // and a file cut off inside a tag. The test asks only for agreement, not for success.
    const char* const files[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n    <key>FirstLaunch</key>\n"
        "    <true/>\n    <key>AdScaleRatio</key>\n    <real>1</real>\n</dict>\n</plist>\n",
        "<plist><dict><key>   </key><false/><key>a&amp;b</key><real>0.25</real></dict></plist>",
        "<plist><dict><key><![CDATA[x]]></key><true/></dict></plist>",
        "<plist><dict><key>cut</key><tr",
    };
    for (const char* xml : files) {
        SCOPED_TRACE(xml);
        expectSame(xml);
    }
}

// A document nested deeper than any plist is refused by both backends alike, before its tree (which
// is copied and destroyed one call deeper per level) can overflow the stack.
TEST(PlistBackends, RefuseDocumentsNestedTooDeep) {
    auto nested = [](int depth) {
        std::string xml;
        for (int i = 0; i < depth; ++i) xml += "<a>";
        for (int i = 0; i < depth; ++i) xml += "</a>";
        return xml;
    };
    for (bool pugixml : {true, false}) {
        SCOPED_TRACE(pugixml ? "pugixml" : "own reader");
        // 257 is the first depth past the limit of 256 and 100000 is far beyond it; the 256 below
        // must still parse, which pins the limit from both sides.
        for (const int depth : {100000, 257}) {
            std::vector<eng::XmlNode> nodes;
            eng::XmlError error;
            EXPECT_FALSE(pugixml ? eng::readXmlWithPugixml(nested(depth), {}, nodes, error)
                                 : eng::readXmlWithOwnReader(nested(depth), {}, nodes, error));
            EXPECT_EQ(error.description, "elements nested more than 256 deep");
            EXPECT_TRUE(nodes.empty());
        }
        std::vector<eng::XmlNode> nodes;
        eng::XmlError error;
        EXPECT_TRUE(pugixml ? eng::readXmlWithPugixml(nested(256), {}, nodes, error)
                            : eng::readXmlWithOwnReader(nested(256), {}, nodes, error));
    }
}
