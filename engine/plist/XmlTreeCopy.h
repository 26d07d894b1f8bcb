// Shared by the XML backends: copies a document's tree into XmlNode. Both backends' node handles
// answer the same calls (type, name, value, first_child, next_sibling); only their type constants
// differ.
#pragma once

#include <vector>

#include "engine/plist/PropertyList.h"

namespace eng {

template <class Node, auto kElement, auto kText, auto kCData>
void copyXmlChildren(const Node& from, std::vector<XmlNode>& to) {
    for (Node c = from.first_child(); c; c = c.next_sibling()) {
        XmlNode n;
        if (c.type() == kElement) {
            n.name = c.name();
            copyXmlChildren<Node, kElement, kText, kCData>(c, n.children);
        } else if (c.type() == kText || c.type() == kCData) {
            n.kind = c.type() == kText ? XmlNode::Kind::Text : XmlNode::Kind::CData;
            n.text = c.value();
        } else {
            continue;
        }
        to.push_back(std::move(n));
    }
}

}  // namespace eng
