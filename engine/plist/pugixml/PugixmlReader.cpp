// The desktop's XML backend: pugixml, its tree copied into XmlNode.
#include <pugixml.hpp>

#include "engine/plist/PropertyList.h"
#include "engine/plist/XmlTreeCopy.h"

namespace eng {

bool readXmlWithPugixml(const std::string& bytes, const XmlReadOptions& options, std::vector<XmlNode>& out,
                        XmlError& error) {
    out.clear();
    pugi::xml_document doc;
    // By default pugixml drops text that is only whitespace; the extra flag keeps it where it is
    // its parent's sole child, so an element holding just one space still yields that space.
    const unsigned flags = pugi::parse_default | (options.keepLoneSpaceText ? pugi::parse_ws_pcdata_single : 0u);
    const pugi::xml_parse_result result =
        doc.load_buffer(bytes.data(), bytes.size(), flags, options.utf8 ? pugi::encoding_utf8 : pugi::encoding_auto);
    if (!result) {
        error = {result.description(), static_cast<size_t>(result.offset)};
        return false;
    }
    if (!copyXmlChildren<pugi::xml_node, pugi::node_element, pugi::node_pcdata, pugi::node_cdata>(doc, out)) {
        // Clears whatever the copy added before it gave up, so a too-deep tree leaves the list as
        // empty as a parse failure does.
        out.clear();
        error = tooDeepError();
        return false;
    }
    return true;
}

}  // namespace eng
