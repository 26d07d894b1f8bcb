/*
 * Puts up a single picture and starts a one-shot timer in init, whose callback swaps the running
 * scene for the loading screen, so the splash moves on without any touch.
 */
#include "game/screens/SplashScreen.h"

#include "engine/scene/SceneManager.h"
#include "game/screens/LoadingScreen.h"
#include "game/shell/Feedback.h"
#include "game/shell/GameState.h"

namespace game {

namespace {

constexpr float kShowSeconds = 2.0f;

}  // namespace

eng::Scene* SplashScreen::createScene() { return createSceneWith<SplashScreen>(); }

SplashScreen* SplashScreen::create() { return createScreen<SplashScreen>(); }

// Reads isIphone5 once, here, so the flag must be set before the scene is created, as
// GameApp::launch does.
bool SplashScreen::init() {
    if (!eng::Layer::init()) return false;
    // The splash picture is squeezed vertically whatever the orientation, and has no offset.
    if (isIphone5) setScaleY(0.8f);
    continueIntoBands(createSprite(this, "splash-screen.png", centre(), 0, 1.0f, 1.0f));
    scheduleOnce([this](float) { Replace(); }, kShowSeconds, "Replace");
    return true;
}

void SplashScreen::Replace() { eng::SceneManager::instance().replaceScene(LoadingScreen::createScene(kSceneMainMenu)); }

}  // namespace game
