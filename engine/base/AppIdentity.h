// Who the program is, as the engine needs to know it: its name (window title, data folder,
// temporary folders), the prefix of its environment variables (PREFIX_ASSETS, PREFIX_DATA), its
// version and the desktop id its window is known by. The program sets it before it starts the
// engine; the engine never names a product itself. A program that sets none (the engine's tests,
// tools) gets the build's defaults, PP_APP_NAME and PP_APP_ENV_PREFIX of the top-level
// CMakeLists.txt, with no version and no desktop id.
#pragma once

#include <string>

namespace eng {

struct AppIdentity {
    std::string name;       // e.g. "my-game": lower case, no spaces (it names folders)
    std::string envPrefix;  // e.g. "MY_GAME"
    std::string version;    // e.g. "1.2.0" (--version); empty: the program has none
    std::string desktopId;  // e.g. "org.example.my_game": the window's class, as the menu entry is named
};

void setAppIdentity(AppIdentity identity);
const AppIdentity& appIdentity();
// The environment variable PREFIX_<suffix>, or null when it is not set or empty.
const char* appEnv(const std::string& suffix);

}  // namespace eng
