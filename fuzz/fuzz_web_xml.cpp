// The browser build's XML reader (engine/plist/), read side by side with the desktop's library on the same
// bytes and options. The small reader may refuse what the library accepts (it reads less), but a
// document it accepts must give the library's tree: the same nodes, names, values and text, so the
// engine's plist readers see the same thing in both builds. The first byte picks the options.
#include <cstdint>
#include <cstdio>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/plist/XmlReader.h"

namespace {

// One line per node in document order (depth, type, name, value, text), walked without recursion
// since a document may nest deeply.
template <class Node>
std::string dump(const Node& root) {
    std::string out;
    std::vector<std::pair<Node, int>> pending;  // the next sibling to visit at each open depth
    if (root.first_child()) pending.emplace_back(root.first_child(), 0);
    while (!pending.empty()) {
        auto [n, depth] = pending.back();
        pending.pop_back();
        out += std::to_string(depth) + " " + std::to_string(static_cast<int>(n.type())) + " <" + n.name() + "> [" +
               n.value() + "] text=[" + n.text().get() + "]\n";
        if (n.next_sibling()) pending.emplace_back(n.next_sibling(), depth);
        if (n.first_child()) pending.emplace_back(n.first_child(), depth + 1);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool wsSingle = data[0] & 1;
    const char* xml = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    webxml::xml_document small;
    const auto smallResult =
        small.load_buffer(xml, length, wsSingle ? webxml::parse_ws_pcdata_single : webxml::parse_default);
    if (!smallResult) {
        if (smallResult.offset < 0 || static_cast<size_t>(smallResult.offset) > length) __builtin_trap();
        return 0;
    }
    pugi::xml_document library;
    const auto libraryResult = library.load_buffer(
        xml, length, pugi::parse_default | (wsSingle ? pugi::parse_ws_pcdata_single : 0u), pugi::encoding_utf8);
    if (!libraryResult) {
        std::fprintf(stderr, "the web reader accepts what the library refuses (%s at %td)\n",
                     libraryResult.description(), libraryResult.offset);
        __builtin_trap();
    }
    const std::string a = dump<webxml::xml_node>(small);
    const std::string b = dump<pugi::xml_node>(library);
    // A numeric reference to what XML allows as no character (NUL, a surrogate, past U+10FFFF) is
    // kept as written by the small reader, where the library writes bytes out of it that are no
    // character at all (a NUL ends the text there): such documents are not compared.
    if (a.find("&#") != std::string::npos) return 0;
    if (a != b || std::string(small.document_element().name()) != library.document_element().name()) {
        std::fprintf(stderr, "trees differ\n--- web reader\n%s--- library\n%s", a.c_str(), b.c_str());
        __builtin_trap();
    }
    return 0;
}
