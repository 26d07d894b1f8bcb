// Test fixture for the toaster, the drink machine and the eating table: a headless runner on the
// virtual clock with one station as the first scene, and fingers that touch sprites where a child
// would (the middle of their boxes, wherever the sprite is nested).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/TestRunner.h"
#include "game/screens/LoadingScreen.h"
#include "game/shell/GameState.h"

namespace serving_test {

// Starts the station T directly, as the loading screen would, with the game state set beforehand.
template <class T>
class StationApp : public eng::Application {
public:
    bool launch() override {
        auto& sm = eng::SceneManager::instance();
        sm.setDesignResolution(eng::Size(768, 1024), eng::FitPolicy::ExactFit);
        game::isIphone5 = true;
        sm.runWithScene(T::createScene());
        return true;
    }
    void enterBackground() override {}
    void enterForeground() override {}
};

// The design point (what a finger reports) of a point in `node`'s parent's coordinates.
inline eng::Vec2 worldOf(const eng::Node* node, eng::Vec2 inParent) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(inParent) : inParent;
}
// The design point at the middle of a node's box.
inline eng::Vec2 pointOn(const eng::Node* node) {
    const eng::Rect box = node->getBoundingBox();
    return worldOf(node, eng::Vec2(box.midX(), box.midY()));
}
inline std::string image(const eng::Node* n) {
    auto* s = dynamic_cast<const eng::Sprite*>(n);
    return s ? s->getFileName() : std::string();
}

template <class T>
class Station : public ::testing::Test {
protected:
    static constexpr int kFinger = 1;

    // Builds the station for `level`; the scene's clock starts in the first frame.
    void start(int level = 1, eng::TestRunner::Options options = {}) {
        game::resetGameState();
        game::whichLevel = level;
        prepare();
        runner = std::make_unique<eng::TestRunner>(options);
        runner->launch(new StationApp<T>);
        frames(1);
        view = runner->template screenAs<T>();
        ASSERT_NE(view, nullptr);
    }
    // Sets game state before the station is built (flavour, fill).
    virtual void prepare() {}
    void TearDown() override {
        runner.reset();
        game::resetGameState();
    }

    // ---- Time -----------------------------------------------------------------------------------
    void frames(int n) { runner->step(n); }
    void seconds(double s) { runner->runFor(s); }
    // Until the touch listener is registered (2.0 s after the start).
    void untilTouchable() { seconds(2.0); }

    // ---- Fingers (layer points are converted to design points) ------------------------------------
    eng::Vec2 design(eng::Vec2 layerPoint) const { return view->convertToWorldSpace(layerPoint); }
    void tapOn(const eng::Node* n) { runner->tap(pointOn(n)); }
    void tapAt(eng::Vec2 layerPoint) { runner->tap(design(layerPoint)); }
    void downAt(eng::Vec2 layerPoint, int finger = kFinger) {
        runner->down(finger, design(layerPoint));
        frames(1);
    }
    void downOn(const eng::Node* n, int finger = kFinger) {
        runner->down(finger, pointOn(n));
        frames(1);
    }
    void moveTo(eng::Vec2 layerPoint, int finger = kFinger) {
        runner->move(finger, design(layerPoint));
        frames(1);
    }
    void upAt(eng::Vec2 layerPoint, int finger = kFinger) {
        runner->up(finger, design(layerPoint));
        frames(1);
    }
    // A touch that starts at `from` and moves in `moves` even steps to `to` before lifting there.
    void slide(eng::Vec2 from, eng::Vec2 to, int moves) {
        downAt(from);
        for (int i = 1; i <= moves; ++i) moveTo(from + (to - from) * (static_cast<float>(i) / moves));
        upAt(to);
    }

    // ---- Reading state ----------------------------------------------------------------------------
    eng::RecordingAudioEngine& audio() { return runner->audio(); }
    int plays(const std::string& file) { return audio().countPlays(file); }
    bool playing(eng::SoundHandle h) {
        for (eng::SoundHandle p : audio().playingHandles())
            if (p == h) return true;
        return false;
    }
    // The loading screen the station handed over to, if it runs now.
    game::LoadingScreen* loading() const { return runner->template screenAs<game::LoadingScreen>(); }
    // Runs until the loading screen shows (at most `limit` s) and returns its code, or -1.
    int codeLeftTo(double limit = 2.0) {
        if (!runner->runUntilScene("LoadingScreen", limit)) return -1;
        return loading()->sceneCode;
    }

    std::unique_ptr<eng::TestRunner> runner;
    T* view = nullptr;
};

}  // namespace serving_test
