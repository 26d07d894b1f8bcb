// Levels 1 and 2 played from the splash screen to the eating table and back to level selection on
// the virtual clock, by fingers that drag in steps, hold and tap like a child (with a fumble or
// two), checking the route of scene codes through the loading screen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudioEngine.h"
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
#include "playthrough_support.h"

namespace {

using eng::Vec2;

// Each step waits with reach() for its own screen and ends with the tap that leaves it, so the
// steps work only in the order the test calls them. They return void because ASSERT macros leave a
// function without a value.
class Playthrough : public playthrough::ChildPlaythrough {
protected:
    void menuToLevel(int level) {
        auto* levels = toLevelSelection();
        ASSERT_NE(levels, nullptr);
        // The boards are paged: level 2 needs one tap on next and 1.2 s before its board, index 1,
        // is touched. Level 1 is on the page shown first.
        if (level == 2) {
            tap(on(levels->nextButton));
            seconds(1.2);
        }
        tap(on(levels->levelBoards[static_cast<size_t>(level - 1)].get()));
    }

    void pour() {
        ASSERT_TRUE(reach("ColdDrinkView"));
        seconds(2.5);
        auto* drink = screen<game::ColdDrinkView>();
        tap(on(drink->nozzles[1].get()));  // a drop of strawberry, then the child changes its mind
        down(on(drink->nozzles[2].get()));
        // Holds until the next control has grown past half scale, for at most 600 frames (10 s at
        // 60 a second). Going through frame() keeps the record of screens complete while waiting.
        for (int i = 0; i < 600 && drink->nextButton->getScale() < 0.5f; ++i) frame();
        up(on(drink->nozzles[2].get()));
        seconds(1.0);
        ASSERT_GT(drink->nextButton->getScale(), 0.5f);
        tap(on(drink->nextButton));
        // Nozzle index 2 is liquid 3, so the earlier touch on index 1 must leave no trace here.
        // eat() looks for the same number in Liquid_3.png.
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
        // Taken once in world coordinates and used again for the bite after the replay.
        const Vec2 meal = at(table, table->meal->getPosition());
        for (Vec2 d : {Vec2(0, 0), Vec2(30, -10), Vec2(-40, 20), Vec2(10, 30)}) {
            tap(meal + d);
            seconds(0.4);
        }
        // Counted before the replay, whose extra bite would otherwise add to the four.
        EXPECT_EQ(runner.audio().countPlays("eating.mp3"), 4);
        // A sip, a pause, then the glass drunk up.
        down(on(table->glassFront));
        seconds(1.0);
        up(on(table->glassFront));
        seconds(0.5);
        down(on(table->glassFront));
        // The cap of 400 frames, about 6.7 s, ends a glass that never empties; the exact zero
        // check after the lift then tells the two endings apart.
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
};

TEST_P(Playthrough, FromTheSplashScreenToTheEatingTableAndBack) {
    const int level = GetParam();
    runner.launch(new game::GameApp(0));
    // The first frame must go through frame(), not the runner, so that the splash screen becomes
    // the first entry in screens.
    frame();
    ASSERT_EQ(screenName(), "SplashScreen");
    menuToLevel(level);
    fry();
    toast();
    pour();
    eat(level);
    EXPECT_EQ(game::whichLevel, level);
    // Main menu 1, level selection 2, frying 6, toasting 7, drink 8, eating 3, level selection 2.
    // Each code stands for one loading screen and the screen after it, so seven codes and the
    // splash screen make the 15 names below.
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 6, 7, 8, 3, 2}));
    const std::vector<std::string> route{"SplashScreen", "LoadingScreen", "MainScreen",    "LoadingScreen",
                                         "LevelScreen",  "LoadingScreen", "FryRecipeView", "LoadingScreen",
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
