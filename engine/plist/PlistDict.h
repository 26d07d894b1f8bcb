// The one reader of a property list's top-level dictionary, for the store's file and the particle
// definitions: the entries in file order, each a key and its value element, which the caller reads
// by its own types. Each caller words its own messages from the error's kind.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/plist/PropertyList.h"

namespace eng {

struct PlistEntry {
    std::string key;
    XmlNode value;
};

enum class PlistForm {
    // The store's file: the first element is <plist>, holding exactly one <dict> and only layout
    // whitespace beside it; nothing but layout between the entries.
    Strict,
    // Files made by hand or by editors: <plist><dict> (or a lone <dict>) anywhere at the top, other
    // nodes between the entries skipped.
    Lenient,
};

struct PlistError {
    enum class Kind { Xml, NoPlist, NotOneDict, NoDict, NotAKey, NoValue };
    Kind kind = Kind::Xml;
    std::string detail;  // the XML error's description, the element found instead of a key, or the key
    size_t offset = 0;   // for Kind::Xml: the byte where reading stopped
};

bool readPlistDict(const std::string& bytes, PlistForm form, const XmlReadOptions& xml, std::vector<PlistEntry>& out,
                   PlistError& error);

// An element's character data: all its text and CDATA children, joined. A comment splits the text
// into two nodes, and the first alone would read "-<!---->2e-3" as "-".
std::string plistText(const XmlNode& n);

}  // namespace eng
