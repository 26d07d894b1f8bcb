// The product as the engine knows it: the program's name (window title, data folder) and the prefix
// of its environment variables (PAN_AND_PLATE_ASSETS, _DATA, _MORE_APPS_URL). The programs hand it
// to the engine (eng::setAppIdentity) before anything starts.
#pragma once

#include "engine/base/AppIdentity.h"

namespace game {

inline const eng::AppIdentity kProduct{"pan-and-plate", "PAN_AND_PLATE"};

}  // namespace game
