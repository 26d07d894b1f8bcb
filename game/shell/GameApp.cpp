#include "game/shell/GameApp.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SceneManager.h"
#include "game/screens/LoadingScreen.h"
#include "game/screens/SplashScreen.h"
#include "game/shell/GameState.h"

namespace game {

namespace {
// Every image the game names, one file name a line (built into the asset folder).
constexpr const char* kImageList = "images.txt";
}  // namespace

namespace {

constexpr float kFrameInterval = 1.0f / 60.0f;  // the float 0.016666668
// The portrait design, whatever the window's shape; its layers' 0.8 squeeze makes it a 3:5 picture.
constexpr eng::Size kTallDesign{768, 1024};
constexpr float kUnitAspect = 1.25f;

}  // namespace

GameApp* appMain(SceneCode startCode) {
    eng::platformLog(eng::LogPriority::Debug, "main", "appMain: creating the application");
    return new GameApp(startCode);
}

GameApp::~GameApp() = default;

void GameApp::initContextAttributes() {
    eng::ContextAttributes attributes;
    attributes.red = 8;
    attributes.green = 8;
    attributes.blue = 8;
    attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    eng::Application::setContextAttributes(attributes);
}

eng::Size GameApp::designSizeFor(eng::Size) { return kTallDesign; }

bool GameApp::launch() {
    // The runner has made the drawing view already; there is none to create here.
    eng::SceneManager& manager = eng::SceneManager::instance();
    isIphone5 = true;
    manager.setDisplayStats(false);
    manager.setProjection2D();
    manager.setAnimationInterval(kFrameInterval);
    // Shown whole and undistorted in a window of any shape; each screen continues its background
    // into the bands beside it.
    manager.setDesignResolution(designSizeFor(manager.getFrameSize()), eng::FitPolicy::ShowAll, kUnitAspect);

    seedStoredSettings();
    // Volumes stay at the engine's defaults: a new process always starts with sound on.
    eng::audio().playMusic("background.mp3", true);

    if (startCode_ != 0) {
        manager.runWithScene(LoadingScreen::createScene(startCode_));
    } else {
        manager.runWithScene(SplashScreen::createScene());
    }
    // The first screen has its images; the others are decoded in the background while the splash
    // and loading screens play, so no screen decodes its pictures in the frame that builds it.
    eng::TextureCache::instance().prefetchList(kImageList);
    return true;
}

void GameApp::enterBackground() {
    eng::SceneManager::instance().pause();
    eng::audio().setMusicVolume(0.0f);
    eng::audio().setEffectsVolume(0.0f);
}

void GameApp::enterForeground() {
    eng::SceneManager::instance().resume();
    if (Music == 1) {
        eng::audio().setMusicVolume(1.0f);
        eng::audio().setEffectsVolume(1.0f);
    }
}

}  // namespace game
