// The scene router: a short loading animation with falling items, then the screen a code names.
#pragma once

#include "game/shell/ScreenFrame.h"

namespace game {

class LoadingScreen : public ScreenFrame {
public:
    // 1 main menu, 2 level selection, 3 eating table, 4 hot dog, 5 sandwich, 6 frying, 7 toaster,
    // 8 drink. Any other code stays on the loading screen.
    static eng::Scene* createScene(SceneCode code);
    static LoadingScreen* create();
    bool init() override;
    void initAction();
    void generateItem();
    std::string describeClass() const override { return "LoadingScreen"; }

    SceneCode sceneCode = 0;
    eng::Sprite* loadingFigure = nullptr;
    eng::Sprite* title = nullptr;
};

}  // namespace game
