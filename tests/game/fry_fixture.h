// Test fixture for the frying station: a headless runner on the virtual clock with the station as
// the first scene, and helpers that touch sprites where a child would (the middle of their boxes).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/Application.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/TestRunner.h"
#include "game/screens/LoadingScreen.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameState.h"
#include "game/stations/FryRecipeView.h"

namespace fry_test {

// Starts the station directly, as the loading screen would, for the level set beforehand.
class StationApp : public eng::Application {
public:
    bool launch() override {
        auto& sm = eng::SceneManager::instance();
        sm.setDesignResolution(eng::Size(768, 1024), eng::FitPolicy::ExactFit);
        game::isIphone5 = true;
        sm.runWithScene(game::FryRecipeView::createScene());
        return true;
    }
    void enterBackground() override {}
    void enterForeground() override {}
};

inline bool near(eng::Vec2 a, eng::Vec2 b, float tol = 0.01f) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

class FryStation : public ::testing::Test {
protected:
    static constexpr int kFinger = 1;
    static constexpr int kDragMoves = 12;

    void start(int level) {
        game::resetGameState();
        game::whichLevel = level;
        runner.launch(new StationApp);
        frames(1);  // the scene starts running, and its clock, in the first frame
        view = runner.screenAs<game::FryRecipeView>();
        ASSERT_NE(view, nullptr);
    }
    // The way the game gets there: the loading screen with code 6 builds the station.
    void startThroughRouter(int level) {
        game::resetGameState();
        game::whichLevel = level;
        runner.launch(new game::GameApp(6));
        ASSERT_TRUE(runner.runUntilScene("FryRecipeView", 10.0));
        view = runner.screenAs<game::FryRecipeView>();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override { game::resetGameState(); }

    // ---- Time -----------------------------------------------------------------------------------
    void frames(int n) { runner.step(n); }
    void seconds(double s) { runner.runFor(s); }
    // Runs until the registration of the touches (2.0 s after the start) and the pop-ins are over.
    void untilPlayable() { seconds(2.4); }

    // ---- Points ---------------------------------------------------------------------------------
    // A point of the layer in the design coordinates the runner takes (undoes the 0.8 squeeze).
    eng::Vec2 design(eng::Vec2 layerPoint) const { return view->convertToWorldSpace(layerPoint); }
    static eng::Vec2 mid(const eng::Node* n) {
        const eng::Rect b = n->getBoundingBox();
        return eng::Vec2(b.midX(), b.midY());
    }
    void tapAt(eng::Vec2 layerPoint) { runner.tap(design(layerPoint)); }
    void tapOn(const eng::Node* n) { tapAt(mid(n)); }
    // A finger that takes `n` by the middle and moves in steps to `to` (layer point), then lifts.
    void dragTo(const eng::Node* n, eng::Vec2 to, bool lift = true) {
        const eng::Vec2 from = mid(n);
        runner.down(kFinger, design(from));
        frames(1);
        for (int i = 1; i <= kDragMoves; ++i) {
            runner.move(kFinger, design(from + (to - from) * (static_cast<float>(i) / kDragMoves)));
            frames(1);
        }
        if (lift) {
            runner.up(kFinger, design(to));
            frames(1);
        }
    }
    // A finger on the item, lifted where the item's drop test is met: over the middle of the pan.
    // The food and the shakers are carried 40 units above the finger.
    void dropOnPan(const eng::Node* item) {
        const eng::Vec2 carry = item == view->oilBottle ? eng::Vec2(0, 0) : eng::Vec2(0, 40);
        dragTo(item, eng::Vec2(386, 370) - carry);
    }

    // The same drop made in two moves, the second one landing it: on return the drop has happened
    // in the last frame run (the finger is lifted in the next).
    void dropNow(const eng::Node* item) {
        const eng::Vec2 carry = item == view->oilBottle ? eng::Vec2(0, 0) : eng::Vec2(0, 40);
        const eng::Vec2 from = mid(item);
        runner.down(kFinger, design(from));
        frames(1);
        runner.move(kFinger, design(from));
        frames(1);
        ASSERT_EQ(item->getTag(), 10) << "not picked up";
        runner.move(kFinger, design(eng::Vec2(386, 370) - carry));
        frames(1);
        ASSERT_EQ(item->getTag(), 1) << "not dropped";
        runner.up(kFinger, design(eng::Vec2(386, 370) - carry));
    }

    // ---- Steps of play --------------------------------------------------------------------------
    void pourOil() {
        dropOnPan(view->oilBottle);
        seconds(5.6);  // the pour, the bottle's way back
    }
    void putFoodIn() {
        dropOnPan(view->food);
        seconds(1.6);  // 1.3 s (egg) or 0.5 s, then the bar's growing
    }
    void untilFrying() {
        untilPlayable();
        pourOil();
        putFoodIn();
    }

    // ---- Reading state ----------------------------------------------------------------------------
    eng::RecordingAudioEngine& audio() { return runner.audio(); }
    int plays(const std::string& file) { return audio().countPlays(file); }
    bool playing(eng::SoundHandle h) {
        for (eng::SoundHandle p : audio().playingHandles())
            if (p == h) return true;
        return false;
    }
    static std::string image(const eng::Node* n) { return static_cast<const eng::Sprite*>(n)->getFileName(); }
    float percent() const { return view->fryProgress->getPercentage(); }
    bool stoveEffectsOn() const {
        return view->smokeEffect->isActive() && view->bubbleEffect->isActive() && view->bubbleBlastEffect->isActive();
    }
    bool stoveEffectsOff() const {
        return !view->smokeEffect->isActive() && !view->bubbleEffect->isActive() &&
               !view->bubbleBlastEffect->isActive();
    }
    // The screen's sprites made from `file` right now.
    std::vector<eng::Sprite*> spritesOf(const std::string& file) const {
        std::vector<eng::Sprite*> out;
        for (eng::Node* n : view->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(n); s && s->getFileName() == file) out.push_back(s);
        return out;
    }
    // The loading screen the station handed over to, if it is running now.
    game::LoadingScreen* loading() const { return runner.screenAs<game::LoadingScreen>(); }

    eng::TestRunner runner;
    game::FryRecipeView* view = nullptr;
};

}  // namespace fry_test
