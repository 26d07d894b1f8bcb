// Textures by file name. Images are looked up in the asset search path; a missing or undecodable
// image is logged once with its name and the reason and replaced by a visible placeholder.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class Texture;

class TextureCache {
public:
    static TextureCache& instance();

    // The cached texture of `file`, loading it on first use; a placeholder (which reads back the
    // same file name) when the file is missing or broken. Never null.
    Texture* get(const std::string& file);
    // Drops textures that nothing but the cache holds (textures no running scene uses).
    void purgeUnused();
    void clear();
    size_t size() const { return textures_.size(); }

private:
    std::map<std::string, RefPtr<Texture>> textures_;
};

// The asset folders, searched in order. Default (defaultAssetSearchPath): $PAN_AND_PLATE_ASSETS, the
// "assets" folder next to the executable, then the build's asset folder. The runner's --assets DIR
// goes first (prependAssetFolder).
std::vector<std::string> defaultAssetSearchPath();
void setAssetSearchPath(std::vector<std::string> folders);
void prependAssetFolder(const std::string& folder);
const std::vector<std::string>& assetSearchPath();
// Full path of an asset file, or "" when no folder has it.
std::string findAsset(const std::string& file);
// Reads a whole asset file; false when missing or unreadable.
bool readAsset(const std::string& file, std::vector<unsigned char>& out);

}  // namespace eng
