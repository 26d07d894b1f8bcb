// The browser's XML backend: the engine's own reader (XmlReader.h), its tree copied into XmlNode.
#include "engine/plist/PropertyList.h"
#include "engine/plist/XmlTreeCopy.h"
#include "engine/plist/own/XmlReader.h"

namespace eng {

bool readXmlWithOwnReader(const std::string& bytes, const XmlReadOptions& options, std::vector<XmlNode>& out,
                          XmlError& error) {
    // Cleared before parsing, so a failed load leaves nothing from an earlier call in `out`.
    out.clear();
    webxml::xml_document doc;
    const unsigned flags = webxml::parse_default | (options.keepLoneSpaceText ? webxml::parse_ws_pcdata_single : 0u);
    const webxml::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), flags);
    if (!result) {
        error = {result.description(), static_cast<size_t>(result.offset)};
        return false;
    }
    // `doc` is passed as the handle of its own root. The copy stops at the first element past
    // kMaxXmlDepth, and the part already copied is dropped so that a failure hands back no nodes.
    if (!copyXmlChildren<webxml::xml_node, webxml::node_element, webxml::node_pcdata, webxml::node_cdata>(doc, out)) {
        out.clear();
        error = tooDeepError();
        return false;
    }
    return true;
}

}  // namespace eng
