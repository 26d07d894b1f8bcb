// Fingers for whole-game playthroughs on the virtual clock: one frame at a time, noting every screen
// shown and the code of every loading screen passed through, with taps, holds and stepwise drags
// like a child's, and the stations every level shares (frying, toasting).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/testing/TestRunner.h"
#include "game/screens/LevelScreen.h"
#include "game/screens/LoadingScreen.h"
#include "game/screens/MainScreen.h"
#include "game/shell/GameState.h"
#include "game/stations/FryRecipeView.h"
#include "game/stations/TosterView.h"

namespace playthrough {

using eng::Vec2;

class ChildPlaythrough : public ::testing::TestWithParam<int> {
protected:
    static constexpr int kFinger = 1;

    void SetUp() override { game::resetGameState(); }
    void TearDown() override { game::resetGameState(); }

    std::string screenName() const {
        eng::Node* s = runner.screen();
        return s ? s->describeClass() : std::string();
    }
    // One frame, noting every screen shown and the code of every loading screen.
    void frame() {
        runner.step(1);
        eng::Node* s = runner.screen();
        if (s == lastScreen) return;
        lastScreen = s;
        screens.push_back(screenName());
        if (auto* loading = dynamic_cast<game::LoadingScreen*>(s)) codes.push_back(loading->sceneCode);
    }
    void seconds(double s) {
        for (long i = 0; i < std::lround(s * 60); ++i) frame();
    }
    // Runs until the screen of class `name` shows (at most `limit` s).
    bool reach(const std::string& name, double limit = 12.0) {
        for (int i = 0; i < static_cast<int>(limit * 60) && screenName() != name; ++i) frame();
        return screenName() == name;
    }
    template <class T>
    T* screen() const {
        return runner.screenAs<T>();
    }

    // The design point at the middle of a node's box, and a point of a screen layer.
    static Vec2 on(const eng::Node* n) {
        const eng::Rect b = n->getBoundingBox();
        const Vec2 mid(b.midX(), b.midY());
        return n->getParent() ? n->getParent()->convertToWorldSpace(mid) : mid;
    }
    static Vec2 at(const eng::Node* layer, Vec2 p) { return layer->convertToWorldSpace(p); }

    void tap(Vec2 p) {
        runner.tap(p);
        frame();
    }
    void down(Vec2 p) {
        runner.down(kFinger, p);
        frame();
    }
    void move(Vec2 p) {
        runner.move(kFinger, p);
        frame();
    }
    void up(Vec2 p) {
        runner.up(kFinger, p);
        frame();
    }
    // A finger put down at `from` and moved in `moves` steps to `to`, lifted there unless told not to.
    void drag(Vec2 from, Vec2 to, int moves, bool lift = true) {
        down(from);
        for (int i = 1; i <= moves; ++i) move(from + (to - from) * (static_cast<float>(i) / moves));
        if (lift) up(to);
    }
    // A finger scribbling a loose zig-zag around `centre` for `moves` move events.
    void scribble(Vec2 centre, int moves, float phase = 0) {
        for (int i = 0; i < moves; ++i) {
            const float t = (static_cast<float>(i) + phase) / 5.0f;
            move(centre + Vec2(70 * std::sin(t), 40 * std::sin(2.3f * t)));
        }
    }

    // From the main menu through its play control to level selection, ready for touches.
    game::LevelScreen* toLevelSelection() {
        EXPECT_TRUE(reach("MainScreen"));
        seconds(2.5);
        tap(on(screen<game::MainScreen>()->playButton));
        EXPECT_TRUE(reach("LevelScreen"));
        seconds(2.5);
        return screen<game::LevelScreen>();
    }

    // Oil, then the food, then the stove until the next control shows.
    void fry() {
        ASSERT_TRUE(reach("FryRecipeView"));
        seconds(2.5);
        auto* fry = screen<game::FryRecipeView>();
        drag(on(fry->oilBottle), at(fry, Vec2(386, 370)), 14);
        seconds(5.6);
        drag(on(fry->food), at(fry, Vec2(386, 330)), 14);
        seconds(1.6);
        tap(on(fry->stoveKnob));
        seconds(11.0);
        ASSERT_GT(fry->nextButton->getScale(), 0.5f);
        tap(on(fry->nextButton));
    }

    // A touch before the toaster listens, the lever pulled halfway and let go, then all the way.
    void toast() {
        ASSERT_TRUE(reach("TosterView"));
        seconds(1.0);
        auto* toaster = screen<game::TosterView>();
        tap(on(toaster->lever));
        EXPECT_EQ(toaster->leverSteps, 0);
        seconds(1.5);
        const Vec2 lever = on(toaster->lever);
        drag(lever, lever + Vec2(4, -90) * 0.8f, 10, false);
        seconds(2.0);
        up(lever + Vec2(4, -90) * 0.8f);
        EXPECT_EQ(toaster->leverSteps, 18);
        const Vec2 again = on(toaster->lever);
        drag(again, again + Vec2(-6, -120) * 0.8f, 12, false);
        seconds(2.0);
        up(again + Vec2(-6, -120) * 0.8f);
        ASSERT_EQ(toaster->leverSteps, 34);
        seconds(5.0);
        ASSERT_GT(toaster->nextButton->getScale(), 0.5f);
        tap(on(toaster->nextButton));
    }

    eng::TestRunner runner;
    eng::Node* lastScreen = nullptr;
    std::vector<std::string> screens;
    std::vector<int> codes;
};

}  // namespace playthrough
