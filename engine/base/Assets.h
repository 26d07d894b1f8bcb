// Asset look-up: the folders the program's files (images, sounds, particle and plist files) are
// searched in, and reading a whole file from them. Every part of the engine that loads a file by
// name goes through here.
#pragma once

#include <cstddef>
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
// Full path of an asset file, or "" when no folder has it. The first folder holding anything by that
// name decides, whatever it is (a folder, a pipe): the read then refuses it by name instead of
// quietly taking another folder's file.
std::string findAsset(const std::string& file);
// Reads a whole asset file; false when missing or unreadable.
bool readAsset(const std::string& file, std::vector<unsigned char>& out);

// The most bytes an asset file may hold: more than an uncompressed picture at the decoder's pixel
// budget, far less than a sparse or endless file would make the game allocate.
constexpr size_t kAssetByteLimit = size_t{96} << 20;

enum class AssetRead { Read, Missing, Refused };
// Reads a whole asset file. Missing: no folder has it (`why` is "file not found in the asset
// folders"). Refused: it is not a regular file (a folder, a pipe, a device through a link), holds
// more than maxBytes, or cannot be read; `why` names the path and the reason.
AssetRead readAsset(const std::string& file, std::vector<unsigned char>& out, std::string& why,
                    size_t maxBytes = kAssetByteLimit);
// The same for a path already found. Nothing but a regular file is ever opened, and it is opened
// without blocking, so a pipe in an asset's place never stops the game.
bool readAssetFile(const std::string& path, std::vector<unsigned char>& out, std::string& why,
                   size_t maxBytes = kAssetByteLimit);
// Whether anything is at path (without opening it).
bool assetPathExists(const std::string& path);
// Whether path is a regular file of at most maxBytes, without opening it: for a reader that opens
// the file itself (a sound library). False with `why` naming the path and the reason.
bool checkAssetFile(const std::string& path, std::string& why, size_t maxBytes = kAssetByteLimit);

}  // namespace eng
