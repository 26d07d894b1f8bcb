// The application object the engine drives: the drawing-context attributes, the launch sequence
// (display, design size, stored settings, music, first scene) and going to the background and back.
#pragma once

#include "engine/platform/Application.h"
#include "game/shell/ScreenFrame.h"

namespace game {

class GameApp : public eng::Application {
public:
    // startCode 0 opens on the splash screen; 1 to 8 (or any other value, which stays on the
    // loading screen) opens on the loading screen towards that code instead (developers, tests).
    explicit GameApp(SceneCode startCode = 0) : startCode_(startCode) {}
    ~GameApp() override;

    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;
    void initContextAttributes() override;
    std::string windowTitle() const override { return "Pan & Plate"; }
    std::string windowIcon() const override { return "AppIcon.png"; }

    // The design size for a window: 768 x 1024 whatever its shape (a portrait game, fitted whole).
    static eng::Size designSizeFor(eng::Size window);

private:
    SceneCode startCode_ = 0;
};

// The module entry: the platform log line (debug, tag "main") and the one application object.
GameApp* appMain(SceneCode startCode = 0);

}  // namespace game
