// Asset look-up: the folders the program's files (images, sounds, particle and plist files) are
// searched in, and reading a whole file from them. Every part of the engine that loads a file by
// name goes through here.
#pragma once

#include <string>
#include <vector>

namespace eng {

// The asset folders, searched in order. Default (defaultAssetSearchPath): $PREFIX_ASSETS (with the
// program's identity, AppIdentity.h), the "assets" folder next to the executable, the installed asset
// folder found relative to the executable (bin/../share/NAME, so a moved installation still finds its
// files), then the build's asset
// folder, but only for a program run from inside the build folder: an installed program never reads
// the build tree it came from. The runner's --assets DIR goes first (prependAssetFolder).
std::vector<std::string> defaultAssetSearchPath();
// The same for a given $PREFIX_ASSETS value ("" when unset) and executable folder ("" when unknown).
std::vector<std::string> assetSearchPathFor(const std::string& envFolder, const std::string& exeFolder);
void setAssetSearchPath(std::vector<std::string> folders);
void prependAssetFolder(const std::string& folder);
const std::vector<std::string>& assetSearchPath();
// Full path of an asset file, or "" when no folder has it.
std::string findAsset(const std::string& file);
// Reads a whole asset file; false when missing or unreadable.
bool readAsset(const std::string& file, std::vector<unsigned char>& out);

}  // namespace eng
