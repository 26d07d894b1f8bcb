// Levels 3 and 4 played from the splash screen to the eating table on the virtual clock: the level
// is unlocked by watching the overlay host's rewarded video, then fried, assembled (the sandwich
// with its toppings, the hot dog), toasted and served with a drink, by fingers that drag, rub and
// tap like a child (with a fumble or two). The route of scene codes through the loading screen is
// checked at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/KeyValueStore.h"
#include "game/screens/LevelScreen.h"
#include "game/screens/LoadingScreen.h"
#include "game/screens/MainScreen.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameState.h"
#include "game/stations/ColdDrinkView.h"
#include "game/stations/EatingView.h"
#include "game/stations/FryRecipeView.h"
#include "game/stations/HotDogView.h"
#include "game/stations/SandwichView.h"
#include "game/stations/TosterView.h"
#include "overlayhost/OverlayHost.h"
#include "playthrough_support.h"

namespace {

using eng::Vec2;

class LockedLevels : public playthrough::ChildPlaythrough {
protected:
    // ---- The road to the level ------------------------------------------------------------------
    void unlockAndChoose(int level) {
        auto* levels = toLevelSelection();
        ASSERT_NE(levels, nullptr);
        for (int page = 1; page < level; ++page) {
            tap(on(levels->nextButton));
            seconds(1.2);
        }
        eng::Sprite* board = levels->levelBoards[static_cast<size_t>(level - 1)].get();
        ASSERT_EQ(board->getOpacity(), 150) << "locked on a fresh install";
        tap(on(board));
        ASSERT_TRUE(host->videoShown());
        tap(on(board));  // the video takes every touch while it plays
        EXPECT_EQ(screenName(), "LevelScreen");
        seconds(5.2);
        EXPECT_FALSE(host->videoShown());
        ASSERT_EQ(board->getOpacity(), 255) << "opened by the reward";
        EXPECT_TRUE(eng::store().getBool(level == 3 ? "isLevel3_Open" : "isLevel4_Open", false));
        tap(on(board));
        EXPECT_EQ(game::whichLevel, level);
    }

    // The food onto the bread (once dropped short), the ketchup in two goes, the mustard.
    void sauces(game::AssemblyStation* st) {
        seconds(2.5);
        drag(on(st->food), at(st, Vec2(395, 450)), 10);  // short of the bread: back to the plate
        seconds(0.7);
        drag(on(st->food), at(st, Vec2(395, 309)), 12);
        seconds(1.6);
        drag(on(st->redBottle), on(st->redSauce), 8, false);
        scribble(on(st->redSauce), 50);
        up(on(st->redSauce));
        EXPECT_LT(st->rubCount, 100);
        seconds(0.8);
        drag(on(st->redBottle), on(st->redSauce), 8, false);
        scribble(on(st->redSauce), 90, 2);
        up(on(st->redSauce));
        seconds(1.8);
        EXPECT_EQ(st->yellowSauce->getOpacity(), 255) << "the ketchup is done, the mustard armed";
        drag(on(st->yellowBottle), on(st->yellowSauce), 8, false);
        scribble(on(st->yellowSauce), 130, 1);
        up(on(st->yellowSauce));
        EXPECT_EQ(st->rubCount, 100) << "the mustard is done";
    }

    void makeSandwich() {
        ASSERT_TRUE(reach("SandwichView"));
        auto* st = screen<game::SandwichView>();
        sauces(st);
        seconds(1.8);
        // Tomato and cucumber, a scroll along the panel, the cheese.
        eng::Node* layer = st->decorLayer();
        auto thumb = [&](int i) { return layer->convertToWorldSpace(st->decorations[i]->getPosition()); };
        tap(thumb(0));
        seconds(0.3);
        tap(thumb(2));
        drag(thumb(2), thumb(2) + Vec2(-420, 0), 12);
        seconds(1.5);
        tap(thumb(4));
        seconds(1.2);
        int toppings = 0;
        for (eng::Node* n : st->getChildren()) toppings += n->getLocalZOrder() == 10 ? 1 : 0;
        EXPECT_EQ(toppings, 3);
        tap(on(st->doneButton));
        seconds(2.5);
        ASSERT_NE(st->topSlice, nullptr);
        ASSERT_GT(st->nextButton->getScale(), 0.5f);
        tap(on(st->nextButton));
    }

    void makeHotDog() {
        ASSERT_TRUE(reach("HotDogView"));
        auto* st = screen<game::HotDogView>();
        sauces(st);
        seconds(1.6);
        ASSERT_GT(st->nextButton->getScale(), 0.5f);
        tap(on(st->nextButton));
    }

    void pour() {
        ASSERT_TRUE(reach("ColdDrinkView"));
        seconds(2.5);
        auto* drink = screen<game::ColdDrinkView>();
        down(on(drink->nozzles[0].get()));
        for (int i = 0; i < 600 && drink->nextButton->getScale() < 0.5f; ++i) frame();
        up(on(drink->nozzles[0].get()));
        seconds(1.0);
        ASSERT_GT(drink->nextButton->getScale(), 0.5f);
        tap(on(drink->nextButton));
    }

    host::OverlayHost* host = nullptr;
};

TEST_P(LockedLevels, UnlockedByAVideoAndPlayedFromTheSplashScreenToTheEatingTable) {
    const int level = GetParam();
    runner.launch(new game::GameApp(0));
    host::OverlayHost::Options options;
    options.mode = host::AdMode::Video;
    options.headless = true;
    host = &host::installOverlayHost(options);
    frame();
    ASSERT_EQ(screenName(), "SplashScreen");
    unlockAndChoose(level);
    fry();
    if (level == 3)
        makeSandwich();
    else
        makeHotDog();
    toast();
    pour();
    ASSERT_TRUE(reach("EatingView"));
    auto* table = screen<game::EatingView>();
    EXPECT_EQ(table->meal->getFileName(), level == 3 ? "SW_Complete.png" : "HD_Complete.png");
    const int assembly = level == 3 ? 5 : 4;
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 6, assembly, 7, 8, 3}));
}

INSTANTIATE_TEST_SUITE_P(Levels, LockedLevels, ::testing::Values(3, 4),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
