#include "engine/storage/StoreFormat.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "engine/plist/PlistDict.h"
#include "engine/storage/FloatText.h"

namespace eng {

namespace {

// XML text: markup characters and control characters as references, so any text reads back
// exactly as it was written. Keys have every control character as a reference; a foreign entry's
// text keeps its tabs and line ends as they were. In the `compact` form a '>' is a reference only
// where it would close "]]>", so that a text full of them does not grow fourfold past what the
// reader takes.
std::string escape(const std::string& s, bool keepLayout, bool compact) {
    std::string out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>' && (!compact || (out.size() >= 2 && out.compare(out.size() - 2, 2, "]]") == 0)))
            out += "&gt;";
        else if (u < 0x20 && !(keepLayout && (c == '\t' || c == '\n')))
            out += "&#" + std::to_string(u) + ";";
        else
            out += c;
    }
    return out;
}

// An element as XML text, children included: how a foreign entry is kept and written back.
void appendXml(std::string& out, const XmlNode& n, bool compact) {
    switch (n.kind) {
        case XmlNode::Kind::Element:
            out += '<' + n.name;
            if (n.children.empty()) {
                out += "/>";
                return;
            }
            out += '>';
            for (const XmlNode& c : n.children) appendXml(out, c, compact);
            out += "</" + n.name + '>';
            return;
        case XmlNode::Kind::Text: out += escape(n.text, true, compact); return;
        case XmlNode::Kind::CData: out += "<![CDATA[" + n.text + "]]>"; return;
    }
}

}  // namespace

std::string_view trimStoreText(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::string serialiseStore(const StoreEntries& values, bool compact) {
    const char* indent = compact ? "" : "    ";
    const char* end = compact ? "" : "\n";
    std::string out =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">") + end + "<dict>" + end;
    for (const auto& [key, value] : values) {
        out += indent + ("<key>" + escape(key, false, compact) + "</key>") + end + indent;
        if (const bool* b = std::get_if<bool>(&value)) {
            out += *b ? "<true/>" : "<false/>";
        } else if (const float* f = std::get_if<float>(&value)) {
            out += "<real>" + formatStoreFloat(*f) + "</real>";
        } else {
            const StoreForeign& other = std::get<StoreForeign>(value);
            out += compact ? other.compactXml : other.xml;
        }
        out += end;
    }
    out += std::string("</dict>") + end + "</plist>\n";
    return out;
}

size_t compactForeignBytes(const std::string& key, const StoreForeign& value) {
    return escape(key, false, true).size() + value.compactXml.size() + 11;  // with <key></key>
}

bool parseStore(const std::string& bytes, StoreEntries& out, std::string& reason) {
    std::vector<PlistEntry> entries;
    PlistError error;
    // Whitespace that is all of an element's text is kept, so a key of spaces reads back.
    if (!readPlistDict(bytes, PlistForm::Strict, {.keepLoneSpaceText = true, .utf8 = true}, entries, error)) {
        switch (error.kind) {
            case PlistError::Kind::Xml: reason = error.detail + " at byte " + std::to_string(error.offset); break;
            case PlistError::Kind::NoPlist:
            case PlistError::Kind::NoDict: reason = "no <plist> element"; break;
            case PlistError::Kind::NotOneDict: reason = "<plist> does not hold exactly one <dict>"; break;
            case PlistError::Kind::NotAKey: reason = "expected <key>, found <" + error.detail + ">"; break;
            case PlistError::Kind::NoValue: reason = "key \"" + error.detail + "\" has no value"; break;
        }
        return false;
    }
    for (const PlistEntry& entry : entries) {
        const XmlNode& value = entry.value;
        const std::string& type = value.name;
        float f = 0;
        if ((type == "true" || type == "false") && value.children.empty()) {
            out[entry.key] = type == "true";
        } else if (type == "real" && parseStoreFloat(plistText(value), f)) {
            out[entry.key] = f;
        } else {
            // Someone else's entry (the host may share the store): kept as it is.
            StoreForeign foreign;
            appendXml(foreign.xml, value, false);
            appendXml(foreign.compactXml, value, true);
            out[entry.key] = std::move(foreign);
        }
    }
    return true;
}

// The longest run of whole entries that still reads as a property list once closed. Each entry starts
// at a <key>, so those are the places to cut; the cut that reads moves forward only up to the
// damage, which a binary search finds.
StoreEntries wholeStoreEntriesBefore(const std::string& bytes) {
    StoreEntries out;
    std::string reason;
    for (const char* close : {"</plist>", "</dict></plist>"}) {
        if (parseStore(bytes + close, out, reason)) return out;
        out.clear();
    }
    std::vector<size_t> cuts;
    for (size_t at = bytes.find("<key"); at != std::string::npos; at = bytes.find("<key", at + 1)) cuts.push_back(at);
    auto reads = [&](size_t i, StoreEntries& values) {
        values.clear();
        return parseStore(bytes.substr(0, cuts[i]) + "</dict></plist>", values, reason);
    };
    StoreEntries trial;
    size_t lo = 0, hi = cuts.size();  // the last cut that reads is below hi
    bool found = false;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (reads(mid, trial)) {
            out = std::move(trial);
            found = true;
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (!found) out.clear();
    return out;
}

}  // namespace eng
