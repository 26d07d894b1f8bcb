// Scene codes: the number a control hands to the loading screen, which then builds the screen the
// code names. Named once here, with the one table of what each code opens, which the router (the
// loading screen), the screens' controls and the bot read. Any other number stays on the loading
// screen (and 0 at launch means the splash screen).
//
// The table is also the one list of screens the checks walk: the monkey on every screen, the
// renderer's savings on every screen, the helping hand's and the bot's tables (which fail naming the
// screen they lack), the fault sweep's runs and the build's monkey_start_CODE runs (which read the
// codes of the enum below).
#pragma once

#include <cstdint>
#include <vector>

namespace eng {
class Scene;
}

namespace game {

using SceneCode = int32_t;

enum : SceneCode {
    kSceneMainMenu = 1,
    kSceneLevelSelection = 2,
    kSceneEatingTable = 3,
    kSceneHotDog = 4,
    kSceneSandwich = 5,
    kSceneFrying = 6,
    kSceneToaster = 7,
    kSceneDrink = 8,
};

struct SceneRoute {
    SceneCode code;
    const char* screen;       // the screen's class (describeClass)
    eng::Scene* (*create)();  // its scene
    bool hints = false;       // the helping hand shows on it (Hints::attach)
    // For the fault sweep: the name prefix of the pictures only this screen shows, and the levels
    // (as a list of digits) whose play reaches it; null where every level's play shows the screen.
    const char* ownPictures = nullptr;
    const char* reachedOn = nullptr;
};

// Every code that names a screen, in code order.
const std::vector<SceneRoute>& sceneRoutes();
// The route of `code`, or null when it names no screen.
const SceneRoute* routeOf(SceneCode code);

}  // namespace game
