// The browser build's XML backend (the engine's own reader, engine/plist/own/), read side by side with
// the desktop's (pugixml) on the same bytes and options, as the plist readers call them. The own
// reader may refuse what the library accepts (it reads less), but a document it accepts must give
// the library's tree: the same nodes, names and text, so the store and the particle files read the
// same in both builds. The first byte picks the options; the text is read as UTF-8, as the game
// reads its plists.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/plist/PropertyList.h"

namespace {

// One line per node in document order (depth, kind, name, text), walked without recursion.
std::string dump(const std::vector<eng::XmlNode>& top) {
    std::string out;
    std::vector<std::pair<const eng::XmlNode*, int>> pending;
    for (auto it = top.rbegin(); it != top.rend(); ++it) pending.emplace_back(&*it, 0);
    while (!pending.empty()) {
        auto [n, depth] = pending.back();
        pending.pop_back();
        out += std::to_string(depth) + " " + std::to_string(static_cast<int>(n->kind)) + " <" + n->name + "> [" +
               n->text + "] inner=[" + n->innerText() + "]\n";
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) pending.emplace_back(&*it, depth + 1);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    eng::XmlReadOptions options;
    options.keepLoneSpaceText = data[0] & 1;
    options.utf8 = true;
    const std::string xml(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<eng::XmlNode> own, library;
    eng::XmlError ownError, libraryError;
    if (!eng::readXmlWithOwnReader(xml, options, own, ownError)) {
        if (ownError.offset > xml.size() || ownError.description.empty()) __builtin_trap();
        return 0;
    }
    if (!eng::readXmlWithPugixml(xml, options, library, libraryError)) {
        std::fprintf(stderr, "the own reader accepts what the library refuses (%s at %zu)\n",
                     libraryError.description.c_str(), libraryError.offset);
        __builtin_trap();
    }
    const std::string a = dump(own);
    // A numeric reference to what XML allows as no character (NUL, a surrogate, past U+10FFFF) is
    // kept as written by the own reader, where the library writes bytes out of it that are no
    // character at all (a NUL ends the text there): such documents are not compared.
    if (a.find("&#") != std::string::npos) return 0;
    const std::string b = dump(library);
    if (a != b) {
        std::fprintf(stderr, "trees differ\n--- own reader\n%s--- library\n%s", a.c_str(), b.c_str());
        __builtin_trap();
    }
    return 0;
}
