/*
 * Parses the bytes into an XML tree, finds the dictionary in it and walks its children as key and
 * value pairs, copying each pair out. The form changes only how the dictionary is found and which
 * nodes are skipped between entries; the pairing rules are shared. The first failure ends the read
 * with false, and entries appended before it stay in the output.
 */
#include "engine/plist/PlistDict.h"

#include <cctype>
#include <utility>

namespace eng {

namespace {

bool isBlankText(const XmlNode& n) {
    if (n.kind != XmlNode::Kind::Text) return false;
    for (char c : n.text)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// The index of nodes[i] or of the first node after it that the form lets pass between entries.
size_t skip(const std::vector<XmlNode>& nodes, size_t i, PlistForm form) {
    // A CDATA node stops the strict walk even when it holds only spaces, since only Text nodes
    // count as blank.
    while (i < nodes.size() &&
           (form == PlistForm::Strict ? isBlankText(nodes[i]) : nodes[i].kind != XmlNode::Kind::Element))
        ++i;
    return i;
}

bool fail(PlistError& error, PlistError::Kind kind, std::string detail = {}) {
    error.kind = kind;
    error.detail = std::move(detail);
    return false;
}

const XmlNode* findDict(const std::vector<XmlNode>& doc, PlistForm form, PlistError& error) {
    if (form == PlistForm::Lenient) {
        const XmlNode* plist = nullptr;
        const XmlNode* lone = nullptr;
        for (const XmlNode& n : doc) {
            if (!plist && n.isElement("plist")) plist = &n;
            if (!lone && n.isElement("dict")) lone = &n;
        }
        // A <plist> without a <dict> directly inside it still falls back to a top-level <dict>.
        const XmlNode* dict = plist ? plist->child("dict") : nullptr;
        if (!dict) dict = lone;
        if (!dict) fail(error, PlistError::Kind::NoDict);
        return dict;
    }
    const XmlNode* plist = nullptr;
    for (const XmlNode& n : doc) {
        if (n.kind != XmlNode::Kind::Element) continue;
        plist = &n;
        break;
    }
    if (!plist || plist->name != "plist") {
        fail(error, PlistError::Kind::NoPlist);
        return nullptr;
    }
    const std::vector<XmlNode>& top = plist->children;
    const size_t d = skip(top, 0, form);
    // The size test comes first so that top[d] exists; the last skip must reach the end, or
    // something follows the dictionary.
    if (d == top.size() || !top[d].isElement("dict") || skip(top, d + 1, form) != top.size()) {
        fail(error, PlistError::Kind::NotOneDict);
        return nullptr;
    }
    return &top[d];
}

}  // namespace

std::string plistText(const XmlNode& n) {
    std::string out;
    for (const XmlNode& c : n.children)
        if (c.kind != XmlNode::Kind::Element) out += c.text;
    return out;
}

bool readPlistDict(const std::string& bytes, PlistForm form, const XmlReadOptions& xml, std::vector<PlistEntry>& out,
                   PlistError& error) {
    std::vector<XmlNode> doc;
    XmlError parsed;
    if (!readXml(bytes, xml, doc, parsed)) {
        error.offset = parsed.offset;
        return fail(error, PlistError::Kind::Xml, parsed.description);
    }
    const XmlNode* dict = findDict(doc, form, error);
    if (!dict) return false;
    const std::vector<XmlNode>& nodes = dict->children;
    for (size_t k = skip(nodes, 0, form); k < nodes.size(); k = skip(nodes, k + 1, form)) {
        const XmlNode& key = nodes[k];
        // In the strict form stray text also lands here, with an empty detail because text has no
        // name.
        if (!key.isElement("key")) return fail(error, PlistError::Kind::NotAKey, key.name);
        const size_t v = skip(nodes, k + 1, form);
        std::string name = plistText(key);
        // A key right after a key means the first has no value.
        if (v == nodes.size() || nodes[v].kind != XmlNode::Kind::Element || nodes[v].isElement("key"))
            return fail(error, PlistError::Kind::NoValue, std::move(name));
        out.push_back({std::move(name), nodes[v]});
        // With key, blank, string, blank, key: k is 0, v is 2, and the loop's skip from 3 gives 4.
        k = v;
    }
    return true;
}

}  // namespace eng
