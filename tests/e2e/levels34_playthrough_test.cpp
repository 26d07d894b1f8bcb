// Levels 3 and 4 played from the splash screen to the eating table on the virtual clock: the level
// is unlocked by watching the desktop host's rewarded video, then fried, assembled (the sandwich
// with its toppings, the hot dog), toasted and served with a drink, by fingers that drag, rub and
// tap like a child (with a fumble or two). The route of scene codes through the loading screen is
// checked at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/TestRunner.h"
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
#include "host/DesktopHost.h"

namespace {

using eng::Vec2;

class LockedLevels : public ::testing::TestWithParam<int> {
protected:
    static constexpr int kFinger = 1;

    void SetUp() override { game::resetGameState(); }
    void TearDown() override { game::resetGameState(); }

    std::string screenName() const {
        eng::Node* s = runner.screen();
        return s ? s->describeClass() : std::string();
    }
    // One frame, noting the code of every loading screen passed through.
    void frame() {
        runner.step(1);
        eng::Node* s = runner.screen();
        if (s == lastScreen) return;
        lastScreen = s;
        if (auto* loading = dynamic_cast<game::LoadingScreen*>(s)) codes.push_back(loading->sceneCode);
    }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(std::lround(s * 60)); ++i) frame();
    }
    bool reach(const std::string& name, double limit = 12.0) {
        for (int i = 0; i < static_cast<int>(limit * 60) && screenName() != name; ++i) frame();
        return screenName() == name;
    }
    template <class T>
    T* screen() const { return runner.screenAs<T>(); }

    // The design point at the middle of a node's box, and of a point of a screen layer.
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
    void drag(Vec2 from, Vec2 to, int moves, bool lift = true) {
        down(from);
        for (int i = 1; i <= moves; ++i) move(from + (to - from) * (static_cast<float>(i) / moves));
        if (lift) up(to);
    }
    // A finger scribbling a loose zig-zag around `centre` (design point) for `moves` move events.
    void scribble(Vec2 centre, int moves, float phase = 0) {
        for (int i = 0; i < moves; ++i) {
            const float t = (static_cast<float>(i) + phase) / 5.0f;
            move(centre + Vec2(70 * std::sin(t), 40 * std::sin(2.3f * t)));
        }
    }

    // ---- The road to the level ------------------------------------------------------------------
    void unlockAndChoose(int level) {
        ASSERT_TRUE(reach("MainScreen"));
        seconds(2.5);
        tap(on(screen<game::MainScreen>()->playButton));
        ASSERT_TRUE(reach("LevelScreen"));
        seconds(2.5);
        auto* levels = screen<game::LevelScreen>();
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

    void toast() {
        ASSERT_TRUE(reach("TosterView"));
        seconds(2.5);
        auto* toaster = screen<game::TosterView>();
        // Pulled halfway, let go, then all the way down.
        const Vec2 lever = on(toaster->lever);
        drag(lever, lever + Vec2(4, -90) * 0.8f, 10, false);
        seconds(2.0);
        up(lever + Vec2(4, -90) * 0.8f);
        const Vec2 again = on(toaster->lever);
        drag(again, again + Vec2(-6, -120) * 0.8f, 12, false);
        seconds(2.0);
        up(again + Vec2(-6, -120) * 0.8f);
        seconds(5.0);
        ASSERT_GT(toaster->nextButton->getScale(), 0.5f);
        tap(on(toaster->nextButton));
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

    eng::TestRunner runner;
    host::DesktopHost* host = nullptr;
    eng::Node* lastScreen = nullptr;
    std::vector<int> codes;
};

TEST_P(LockedLevels, UnlockedByAVideoAndPlayedFromTheSplashScreenToTheEatingTable) {
    const int level = GetParam();
    runner.launch(new game::GameApp(0));
    host::DesktopHost::Options options;
    options.mode = host::AdMode::Video;
    options.headless = true;
    host = &host::installDesktopHost(options);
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
