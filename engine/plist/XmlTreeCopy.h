// Shared by the XML backends: copies a document's tree into XmlNode. Both backends' node handles
// answer the same calls (type, name, value, first_child, next_sibling); only their type constants
// differ.
#pragma once

#include <string>
#include <vector>

#include "engine/plist/PropertyList.h"

namespace eng {

// Deeper than any plist (the game's nest three deep). The copy, and later the tree's destruction,
// go one call deeper per level: a file nested a hundred thousand deep would overflow the stack.
constexpr int kMaxXmlDepth = 256;

// False when the document nests deeper than kMaxXmlDepth (`to` then holds part of it).
template <class Node, auto kElement, auto kText, auto kCData>
bool copyXmlChildren(const Node& from, std::vector<XmlNode>& to, int depth = 1) {
    for (Node c = from.first_child(); c; c = c.next_sibling()) {
        XmlNode n;
        if (c.type() == kElement) {
            if (depth > kMaxXmlDepth) return false;  // `depth` is this element's: the top level is 1
            n.name = c.name();
            if (!copyXmlChildren<Node, kElement, kText, kCData>(c, n.children, depth + 1)) return false;
        } else if (c.type() == kText || c.type() == kCData) {
            n.kind = c.type() == kText ? XmlNode::Kind::Text : XmlNode::Kind::CData;
            n.text = c.value();
        } else {
            continue;
        }
        to.push_back(std::move(n));
    }
    return true;
}

inline XmlError tooDeepError() { return {"elements nested more than " + std::to_string(kMaxXmlDepth) + " deep", 0}; }

}  // namespace eng
