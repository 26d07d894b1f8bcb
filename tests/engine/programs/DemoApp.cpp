/*
 * Builds the demo's two screens and starts them. Launch sets the design size first, because the
 * first screen reads it while it lays out its sprites, then starts the music and runs the scene.
 * Touch and key listeners answer by logging lines that begin with "demo: ", which the runner tests
 * pick out of the trace; the back key swaps in the second screen. Sprites are made from pixels in
 * memory, so no image files are needed.
 */
#include "DemoApp.h"

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"

namespace demo {

namespace {

// A w x h block of one colour, premultiplied; `alpha` below 255 shows blending.
eng::Sprite* block(int w, int h, eng::Color4B c, const std::string& name) {
    // The cast comes first so that the product is computed in size_t and not in int.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        // Colour is scaled by alpha in int, then cut to a byte: blue 230 at alpha 200 gives 46000
        // / 255 = 180.
        px[i + 0] = static_cast<uint8_t>(c.r * c.a / 255);
        px[i + 1] = static_cast<uint8_t>(c.g * c.a / 255);
        px[i + 2] = static_cast<uint8_t>(c.b * c.a / 255);
        px[i + 3] = c.a;
    }
    return eng::Sprite::createWithTexture(eng::Texture::createFromPixels(w, h, std::move(px), name));
}

template <class T>
T* createLayer() {
    // Creation has two phases. A layer whose init() fails has not been autoreleased yet, so it is
    // deleted here; one that succeeds goes to the autorelease pool, and the caller must add it to
    // a scene to keep it.
    auto* layer = new T();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

eng::Scene* sceneWith(eng::Layer* layer) {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(layer);
    return scene;
}

}  // namespace

DemoScreen* DemoScreen::create() { return createLayer<DemoScreen>(); }

bool DemoScreen::init() {
    if (!Layer::init()) return false;
    const eng::Size win = eng::SceneManager::instance().getWinSize();

    // As wide as the design area and 200 high; centred at y 100, it covers y 0 to 200.
    eng::Sprite* floor = block(static_cast<int>(win.width), 200, {90, 60, 30, 255}, "floor.png");
    floor->setPosition(win.width / 2, 100);
    addChild(floor, -1);

    // The dump test compares this sprite's name, size, position, tag and z order exactly, and the
    // GL test its colour.
    eng::Sprite* red = block(120, 80, {220, 40, 40, 255}, "red.png");
    red->setPosition(200, 300);
    red->setTag(7);
    addChild(red, 1);

    eng::Sprite* blue = block(64, 64, {40, 80, 230, 200}, "blue.png");
    blue->setPosition(500, 700);
    // A full turn in 2 seconds is 3 degrees a frame. The nested pair counts as one action in the
    // dump.
    blue->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0, 360)));
    addChild(blue, 2);

    eng::Sprite* green = block(50, 150, {40, 200, 60, 255}, "green.png");
    green->setPosition(100, 900);
    // Logs after about 60 frames, so a test that compares all demo lines has to finish before then
    // or expect this one too.
    green->runAction(eng::Sequence::create(eng::MoveTo::create(1.0, eng::Vec2(650, 900)),
                                           eng::CallFunc::create([] { eng::log("demo: green arrived"); })));
    addChild(green, 0);

    auto* touches = eng::EventListenerTouch::create();
    touches->onTouchBegan = [](eng::Touch* t, eng::Event*) {
        eng::log("demo: began %d at %.1f,%.1f", t->getId(), static_cast<double>(t->getLocation().x),
                 static_cast<double>(t->getLocation().y));
        eng::audio().playEffect("demo-tap.mp3", false, 1.0f, 0.0f, 1.0f);
        // Returning true claims the touch, which is what brings its later moved, ended and
        // cancelled events here.
        return true;
    };
    touches->onTouchMoved = [](eng::Touch* t, eng::Event*) {
        eng::log("demo: moved %d to %.1f,%.1f", t->getId(), static_cast<double>(t->getLocation().x),
                 static_cast<double>(t->getLocation().y));
    };
    touches->onTouchEnded = [](eng::Touch* t, eng::Event*) {
        eng::log("demo: ended %d at %.1f,%.1f", t->getId(), static_cast<double>(t->getLocation().x),
                 static_cast<double>(t->getLocation().y));
    };
    touches->onTouchCancelled = [](eng::Touch* t, eng::Event*) { eng::log("demo: cancelled %d", t->getId()); };
    eng::SceneManager::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(touches, this);

    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [](eng::KeyCode k, eng::Event*) {
        if (k != eng::KeyCode::Back) return;
        eng::log("demo: back");
        // Only requests the change: the old screen is still running for the rest of this frame,
        // and the new one takes over in the next.
        eng::SceneManager::instance().replaceScene(sceneWith(DemoSecond::create()));
    };
    eng::SceneManager::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

DemoSecond* DemoSecond::create() { return createLayer<DemoSecond>(); }

bool DemoSecond::init() {
    if (!Layer::init()) return false;
    eng::Sprite* mark = block(200, 200, {250, 220, 40, 255}, "yellow.png");
    // The centre of the portrait design area, a fixed point that does not follow a landscape one.
    mark->setPosition(384, 512);
    addChild(mark);
    return true;
}

bool DemoApp::launch() {
    eng::SceneManager& sm = eng::SceneManager::instance();
    const eng::Size frame = sm.getFrameSize();
    // A square window counts as portrait because the comparison is strict. ExactFit scales each
    // axis by itself: 480 x 800 gives 0.625 across and 0.78125 down.
    sm.setDesignResolution(frame.width > frame.height ? eng::Size(1024, 768) : eng::Size(768, 1024),
                           eng::FitPolicy::ExactFit);
    eng::platformLog(eng::LogPriority::Debug, "demo", "launch");
    eng::audio().playMusic("demo-music.mp3", true);
    sm.runWithScene(sceneWith(DemoScreen::create()));
    return true;
}

void DemoApp::enterBackground() {
    eng::SceneManager::instance().pause();
    // Pausing the scenes does not silence the audio, so both volumes are set to 0 as well.
    eng::audio().setMusicVolume(0.0f);
    eng::audio().setEffectsVolume(0.0f);
}

void DemoApp::enterForeground() {
    eng::SceneManager::instance().resume();
    // Sets full volume, not a remembered one, which matches because nothing else in the demo
    // changes the volumes.
    eng::audio().setMusicVolume(1.0f);
    eng::audio().setEffectsVolume(1.0f);
}

void DemoApp::initContextAttributes() { eng::Application::setContextAttributes(eng::ContextAttributes{}); }

}  // namespace demo
