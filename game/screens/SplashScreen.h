// The first scene: one picture for two seconds, then the loading screen towards the main menu.
#pragma once

#include "game/shell/ScreenFrame.h"

namespace game {

class SplashScreen : public ScreenFrame {
public:
    static eng::Scene* createScene();
    static SplashScreen* create();
    bool init() override;
    // Replaces the running scene with LoadingScreen::createScene(kSceneMainMenu).
    void Replace();
    std::string describeClass() const override { return "SplashScreen"; }
};

}  // namespace game
