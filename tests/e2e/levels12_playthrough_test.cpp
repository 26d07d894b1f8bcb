// Levels 1 and 2 played from the splash screen to the eating table and back to level selection on
// the virtual clock, by fingers that drag in steps, hold and tap like a child (with a fumble or
// two), checking the route of scene codes through the loading screen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/TestRunner.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "game/screens/LevelScreen.h"
#include "game/screens/LoadingScreen.h"
#include "game/screens/MainScreen.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameState.h"
#include "game/stations/ColdDrinkView.h"
#include "game/stations/EatingView.h"
#include "game/stations/FryRecipeView.h"
#include "game/stations/TosterView.h"

namespace {

using eng::Vec2;

class Playthrough : public ::testing::TestWithParam<int> {
protected:
    static constexpr int kFinger = 1;

    void SetUp() override { game::resetGameState(); }
    void TearDown() override { game::resetGameState(); }

    std::string screenName() const {
        eng::Node* s = runner.screen();
        return s ? s->describeClass() : std::string();
    }
    // One frame, noting every loading screen passed through (its code) and every screen shown.
    void frame() {
        runner.step(1);
        eng::Node* s = runner.screen();
        if (s != lastScreen) {
            lastScreen = s;
            screens.push_back(screenName());
            if (auto* loading = dynamic_cast<game::LoadingScreen*>(s)) codes.push_back(loading->sceneCode);
        }
    }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) frame();
    }
    // Runs until the screen of class `name` shows (at most `limit` s).
    bool reach(const std::string& name, double limit = 12.0) {
        for (int i = 0; i < static_cast<int>(limit * 60) && screenName() != name; ++i) frame();
        return screenName() == name;
    }
    template <class T>
    T* screen() const { return runner.screenAs<T>(); }

    static Vec2 on(const eng::Node* n) {
        const eng::Rect b = n->getBoundingBox();
        const Vec2 mid(b.midX(), b.midY());
        return n->getParent() ? n->getParent()->convertToWorldSpace(mid) : mid;
    }
    // A point of a screen layer in design coordinates.
    static Vec2 at(const eng::Node* screenLayer, Vec2 p) { return screenLayer->convertToWorldSpace(p); }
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
        for (int i = 1; i <= moves; ++i) {
            move(from + (to - from) * (static_cast<float>(i) / moves));
            frame();
        }
        if (lift) up(to);
    }

    void menuToLevel(int level) {
        ASSERT_TRUE(reach("MainScreen"));
        seconds(2.5);
        tap(on(screen<game::MainScreen>()->playButton));
        ASSERT_TRUE(reach("LevelScreen"));
        seconds(2.5);
        auto* levels = screen<game::LevelScreen>();
        if (level == 2) {
            tap(on(levels->nextButton));
            seconds(1.2);
        }
        tap(on(levels->levelBoards[static_cast<size_t>(level - 1)].get()));
    }

    void fry() {
        ASSERT_TRUE(reach("FryRecipeView"));
        seconds(2.5);
        auto* fry = screen<game::FryRecipeView>();
        const Vec2 pan = at(fry, Vec2(386, 370));
        drag(on(fry->oilBottle), pan, 14);
        seconds(5.6);
        drag(on(fry->food), at(fry, Vec2(386, 330)), 14);
        seconds(1.6);
        tap(on(fry->stoveKnob));
        seconds(11.0);
        ASSERT_GT(fry->nextButton->getScale(), 0.5f);
        tap(on(fry->nextButton));
    }

    void toast() {
        ASSERT_TRUE(reach("TosterView"));
        seconds(1.0);
        auto* toaster = screen<game::TosterView>();
        tap(on(toaster->lever));  // too early: the toaster is not listening yet
        EXPECT_EQ(toaster->leverSteps, 0);
        seconds(1.5);
        // Pulled halfway, let go, then all the way down.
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

    void pour() {
        ASSERT_TRUE(reach("ColdDrinkView"));
        seconds(2.5);
        auto* drink = screen<game::ColdDrinkView>();
        tap(on(drink->nozzles[1].get()));  // a drop of strawberry, then the child changes its mind
        down(on(drink->nozzles[2].get()));
        for (int i = 0; i < 600 && drink->nextButton->getScale() < 0.5f; ++i) frame();
        up(on(drink->nozzles[2].get()));
        seconds(1.0);
        ASSERT_GT(drink->nextButton->getScale(), 0.5f);
        tap(on(drink->nextButton));
        EXPECT_EQ(game::whichLiquid, 3);
        EXPECT_GE(game::LiquidPercentage, 99.0f);
    }

    void eat(int level) {
        ASSERT_TRUE(reach("EatingView"));
        seconds(2.5);
        auto* table = screen<game::EatingView>();
        EXPECT_EQ(table->meal->getFileName(), level == 1 ? "Egg_Yough_7.png" : "Meet_2.png");
        EXPECT_EQ(table->liquidBar->getSprite()->getFileName(), "Liquid_3.png");
        tap(on(table->plateThumbs[2].get()));
        EXPECT_EQ(table->servingPlate->getFileName(), "Plate_3.png");
        tap(on(table->doneButton));
        seconds(1.6);
        ASSERT_TRUE(table->eatingEnabled);
        const Vec2 meal = at(table, table->meal->getPosition());
        for (Vec2 d : {Vec2(0, 0), Vec2(30, -10), Vec2(-40, 20), Vec2(10, 30)}) {
            tap(meal + d);
            seconds(0.4);
        }
        EXPECT_EQ(runner.audio().countPlays("eating.mp3"), 4);
        // A sip, a pause, then the glass drunk up.
        down(on(table->glassFront));
        seconds(1.0);
        up(on(table->glassFront));
        seconds(0.5);
        down(on(table->glassFront));
        for (int i = 0; i < 400 && table->liquidBar->getPercentage() > 0; ++i) frame();
        up(on(table->glassFront));
        ASSERT_EQ(table->liquidBar->getPercentage(), 0.0f);
        seconds(1.2);
        tap(on(table->replayButton));
        seconds(1.2);
        EXPECT_FLOAT_EQ(table->liquidBar->getPercentage(), 100.0f);
        tap(meal);
        seconds(0.5);
        tap(on(table->menuButton));
        ASSERT_TRUE(reach("LevelScreen"));
    }

    eng::TestRunner runner;
    eng::Node* lastScreen = nullptr;
    std::vector<std::string> screens;
    std::vector<int> codes;
};

TEST_P(Playthrough, FromTheSplashScreenToTheEatingTableAndBack) {
    const int level = GetParam();
    runner.launch(new game::GameApp(0));
    frame();
    ASSERT_EQ(screenName(), "SplashScreen");
    menuToLevel(level);
    fry();
    toast();
    pour();
    eat(level);
    EXPECT_EQ(game::whichLevel, level);
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 6, 7, 8, 3, 2}));
    const std::vector<std::string> route{"SplashScreen", "LoadingScreen", "MainScreen",     "LoadingScreen",
                                         "LevelScreen",  "LoadingScreen", "FryRecipeView",  "LoadingScreen",
                                         "TosterView",   "LoadingScreen", "ColdDrinkView", "LoadingScreen",
                                         "EatingView",   "LoadingScreen", "LevelScreen"};
    EXPECT_EQ(screens, route);
    // No station left a looping effect behind.
    for (eng::SoundHandle h : runner.audio().playingHandles())
        for (const eng::AudioCall& c : runner.audio().calls())
            EXPECT_FALSE(c.op == "playEffect" && c.handle == h && c.loop) << c.file << " still loops";
}

INSTANTIATE_TEST_SUITE_P(Levels, Playthrough, ::testing::Values(1, 2),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
