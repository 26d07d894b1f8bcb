// Persistent key-value store of bools and floats. flush() replaces the file atomically (temporary
// file, fsync, rename, fsync of the folder). An unparsable file is moved aside with a log line and
// the store starts empty; an unwritable folder is a logged error and values live on in memory.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>

namespace eng {

class KeyValueStore {
public:
    // Opens (or starts) the store kept in `folder` (file "settings.xml" there).
    explicit KeyValueStore(std::string folder);

    bool getBool(const std::string& key, bool defaultValue = false) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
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
    std::string folder_;
    std::string path_;
    std::map<std::string, std::variant<bool, float>> values_;
};

// The engine's store (the runner opens it from --data DIR or the default folder).
KeyValueStore& store();
void setStore(std::unique_ptr<KeyValueStore> s);

}  // namespace eng
