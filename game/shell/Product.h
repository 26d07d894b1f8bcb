// The product as the engine knows it: the program's name (window title, data folder), the prefix of
// its environment variables (PAN_AND_PLATE_ASSETS, _DATA, _MORE_APPS_URL), its version and its
// desktop id (the window's class, the menu entry's name). The programs hand it to the engine
// (eng::setAppIdentity) before anything starts.
#pragma once

#include "engine/base/AppIdentity.h"

namespace game {

// The version and the desktop id come from the build (the top-level CMakeLists.txt), which gives the
// package and the AppStream metadata the same ones.
const eng::AppIdentity& product();

}  // namespace game
