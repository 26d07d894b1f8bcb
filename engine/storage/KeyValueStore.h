// Persistent key-value store of bools and floats. flush() replaces the file atomically (temporary
// file, fsync, rename, fsync of the folder), so after a crash or a power cut the file holds either
// the old or the new contents. An unparsable file is moved aside (to "settings.xml.corrupt-N")
// with a log line and the store starts empty; an unwritable folder is a logged error and values
// live on in memory. Every set emits a "store" trace event and every flush a "flush" event.
//
// The file is a small, human-readable XML property list:
//   <plist version="1.0"><dict><key>FirstLaunch</key><true/><key>AdScaleRatio</key><real>1</real>
//   </dict></plist>
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>

namespace eng {

class KeyValueStore {
public:
    // Opens (or starts) the store kept in `folder` (file "settings.xml" there). The folder is made
    // at the first flush. Temporary files left by a process that died while flushing are removed.
    explicit KeyValueStore(std::string folder);

    // A key that is absent, or holds the other type, gives the default.
    bool getBool(const std::string& key, bool defaultValue = false) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    // Keys are any text without NUL characters (which the file cannot hold); such a key is refused
    // with a log line.
    void setBool(const std::string& key, bool value);
    void setFloat(const std::string& key, float value);
    bool has(const std::string& key) const;
    // Writes to disk; false (and a log line) when the file cannot be written.
    bool flush();

    const std::string& filePath() const { return path_; }

    // Default folder: $PAN_AND_PLATE_DATA, else $XDG_DATA_HOME/pan-and-plate, else
    // ~/.local/share/pan-and-plate.
    static std::string defaultFolder();

private:
    void load();
    void removeStaleTemporaries();
    void put(const std::string& key, std::variant<bool, float> value);
    bool fail(const std::string& what, int error);
    std::string folder_;
    std::string path_;
    std::map<std::string, std::variant<bool, float>> values_;
    std::string lastError_;  // of the last failed flush; a failure is logged when it differs
};

// The engine's store (the runner opens it from --data DIR or the default folder).
KeyValueStore& store();
void setStore(std::unique_ptr<KeyValueStore> s);

}  // namespace eng
