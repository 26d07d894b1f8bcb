/*
 * Looks up text and elements among a node's direct children, going no deeper.
 */
#include "engine/plist/PropertyList.h"

namespace eng {

const std::string& XmlNode::innerText() const {
    // Static, so the reference returned below outlives the call.
    static const std::string kNone;
    if (kind != Kind::Element) return text;
    for (const XmlNode& c : children)
        if (c.kind != Kind::Element) return c.text;
    return kNone;
}

const XmlNode* XmlNode::child(const char* elementName) const {
    for (const XmlNode& c : children)
        if (c.isElement(elementName)) return &c;
    return nullptr;
}

}  // namespace eng
