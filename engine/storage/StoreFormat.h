// The settings file's format: a small, human-readable XML property list of bools and floats, with
// the entries of other types (a host sharing the file) kept as their XML.
//   <plist version="1.0"><dict><key>FirstLaunch</key><true/><key>AdScaleRatio</key><real>1</real>
//   </dict></plist>
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <variant>

namespace eng {

// The most the reader takes; nothing written is more.
inline constexpr size_t kMaxStoreFileBytes = 1 << 20;

// An entry of a type the store does not read, kept as its XML.
struct StoreForeign {
    std::string xml;
    std::string compactXml;  // the same with '>' as itself where it may be (a file near the limit)
    bool operator==(const StoreForeign& o) const { return xml == o.xml; }
};
using StoreValue = std::variant<bool, float, StoreForeign>;
using StoreEntries = std::map<std::string, StoreValue>;

// One entry per pair of lines; `compact` leaves the layout out and writes '>' as itself wherever
// XML allows (a file near the reader's limit).
std::string serialiseStore(const StoreEntries& values, bool compact = false);
// The bytes an entry of another type takes in the compact form.
size_t compactForeignBytes(const std::string& key, const StoreForeign& value);
// The file's entries; false (with the reason) when it is not a property list of key and value pairs.
bool parseStore(const std::string& bytes, StoreEntries& out, std::string& reason);
// The entries of a damaged file that come whole before the damage (a file cut off short).
StoreEntries wholeStoreEntriesBefore(const std::string& bytes);

}  // namespace eng
