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

    Texture* get(const std::string& file);
    // Drops textures that nothing but the cache holds (textures no running scene uses).
    void purgeUnused();
    void clear();
    size_t size() const { return textures_.size(); }

private:
    std::map<std::string, RefPtr<Texture>> textures_;
};

// The asset folders, searched in order. Default: the "assets" folder next to the executable, then
// $PAN_AND_PLATE_ASSETS; the runner's --assets DIR goes first.
void setAssetSearchPath(std::vector<std::string> folders);
const std::vector<std::string>& assetSearchPath();
// Full path of an asset file, or "" when no folder has it.
std::string findAsset(const std::string& file);
// Reads a whole asset file; false when missing or unreadable.
bool readAsset(const std::string& file, std::vector<unsigned char>& out);

}  // namespace eng
