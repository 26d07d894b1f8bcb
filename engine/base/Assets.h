// Asset look-up: the folders the program's files (images, sounds, particle and plist files) are
// searched in, and reading a whole file from them. Every part of the engine that loads a file by
// name goes through here.
#pragma once

#include <string>
#include <vector>

namespace eng {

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
