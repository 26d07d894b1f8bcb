// Reading property lists (the store's file, particle definitions): the XML of a plist as a small
// tree of elements and text, which the plist readers walk. Two backends build it: pugixml on the
// desktop (plist/pugixml/), the engine's own reader in the browser (plist/own/), where pugixml is not
// built. The build picks one; both agree on every file the game reads (web_tests checks them side by
// side).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace eng {

struct XmlNode {
    enum class Kind { Element, Text, CData };
    Kind kind = Kind::Element;
    std::string name;  // an element's name ("" for text)
    std::string text;  // the text of a text or CDATA node ("" for an element)
    std::vector<XmlNode> children;

    bool isElement(const char* elementName) const { return kind == Kind::Element && name == elementName; }
    // A text node's own text, else the first text or CDATA child's ("" when none): what
    // <key>x</key> holds.
    const std::string& innerText() const;
    // The first child element called `elementName`, or null.
    const XmlNode* child(const char* elementName) const;
};

struct XmlReadOptions {
    // Text that is only whitespace is dropped, unless this is set and it is an element's only child
    // (so a key of spaces reads back).
    bool keepLoneSpaceText = false;
    // The bytes are UTF-8 whatever they say (else the backend may detect another encoding).
    bool utf8 = false;
};

struct XmlError {
    std::string description;  // what is wrong, as the backend says it
    size_t offset = 0;        // the byte where reading stopped
};

// Reads an XML document into its top-level nodes (comments, processing instructions, the
// declaration and the DOCTYPE are not kept). False with `error` set when it is not well-formed.
bool readXml(const std::string& bytes, const XmlReadOptions& options, std::vector<XmlNode>& out, XmlError& error);

// The two backends by name (the build links one of them as readXml; tests compare both).
bool readXmlWithPugixml(const std::string& bytes, const XmlReadOptions& options, std::vector<XmlNode>& out,
                        XmlError& error);
bool readXmlWithOwnReader(const std::string& bytes, const XmlReadOptions& options, std::vector<XmlNode>& out,
                          XmlError& error);

}  // namespace eng
