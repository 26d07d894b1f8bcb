// The scene router: a short loading animation with falling items, then the screen a code names.
#pragma once

#include "game/shell/ScreenFrame.h"

namespace eng {
class FiniteTimeAction;
}

namespace game {

class LoadingScreen : public ScreenFrame {
public:
    // The codes of game/shell/SceneCodes.h; any other code stays on the loading screen.
    static eng::Scene* createScene(SceneCode code);
    static LoadingScreen* create();
    bool init() override;
    // Plays the three-frame animation 2 or 3 times (0.5 to 1.0 s a frame), then switches to the
    // screen sceneCode names.
    void initAction();
    // One falling item, from above the top to below the bottom in 3 to 6 s (every 0.5 s).
    void generateItem();
    std::string describeClass() const override { return "LoadingScreen"; }

    // The scene of the screen a code names (routeOf), or null for a code that names none.
    static eng::Scene* sceneFor(SceneCode code);
    // The title dance (shared with the main menu): rotate-to 0 in 0.5 s, scale-to 0.9 in 1 s,
    // scale-to 1 in 1 s, rotate-to -3 in 0.5 s, rotate-to 3 in 1 s, repeated without end.
    static eng::FiniteTimeAction* titleDance();

    SceneCode sceneCode = 0;
    eng::Sprite* loadingFigure = nullptr;
    eng::Sprite* title = nullptr;
};

}  // namespace game
