// Scene codes: the number a control hands to the loading screen, which then builds the screen the
// code names. Named once here, with the one table of what each code opens, which the router (the
// loading screen), the screens' controls and the bot read. Any other number stays on the loading
// screen (and 0 at launch means the splash screen).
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
};

// Every code that names a screen, in code order.
const std::vector<SceneRoute>& sceneRoutes();
// The route of `code`, or null when it names no screen.
const SceneRoute* routeOf(SceneCode code);

}  // namespace game
