// The splash screen and the loading screen that routes every change of screen.
#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "game/screens/LoadingScreen.h"
#include "game/shell/SceneCodes.h"
#include "shell_Support.h"

namespace {

using shelltest::Game;

// Written out by hand, apart from the scene table, so that a wrong row there shows.
struct RouteCase {
    int code;
    const char* screen;
};
// Code 0 has no row, because launch takes it as the splash screen. The size check in the table
// test counts these rows, so a code listed twice would break it.
const RouteCase kRoutes[] = {{1, "MainScreen"},   {2, "LevelScreen"},   {3, "EatingView"}, {4, "HotDogView"},
                             {5, "SandwichView"}, {6, "FryRecipeView"}, {7, "TosterView"}, {8, "ColdDrinkView"}};

TEST_F(Game, EveryCodeFromOneToEightLeadsToItsScreen) {
    for (const RouteCase& c : kRoutes) {
        SCOPED_TRACE(c.code);
        // SetUp resets the state once per test and launch does not, so each pass resets it here to
        // keep one route's state out of the next.
        game::resetGameState();
        launch(c.code);
        runner->step();
        EXPECT_EQ(screenName(), "LoadingScreen");
        // The longest load is 3 passes of 3 images at 1.0 s each, 9.0 s in all, and the extra 0.1
        // s leaves room for the change of screen.
        EXPECT_TRUE(runner->runUntilScene(c.screen, 9.1)) << "now " << screenName();
    }
}

// A screen added to the scene table needs its route above too.
TEST(SceneTable, NamesTheScreensOfTheRouterCasesAndNoOther) {
    for (const game::SceneRoute& r : game::sceneRoutes()) {
        EXPECT_TRUE(
            std::any_of(std::begin(kRoutes), std::end(kRoutes),
                        [&](const RouteCase& c) { return c.code == r.code && r.screen == std::string(c.screen); }))
            << "the router's cases (kRoutes in tests/game/shell_RouterTests.cpp) lack " << r.code << " " << r.screen;
    }
    // The loop only proves that each table row has a case. Equal sizes also catch a case the table
    // lacks or a row it repeats.
    EXPECT_EQ(game::sceneRoutes().size(), std::size(kRoutes));
}

TEST_F(Game, ACodeOutsideOneToEightNeverLeaves) {
    launch(99);
    for (int code : {0, 9, -1, 1000}) {
        SCOPED_TRACE(code);
        eng::SceneManager::instance().replaceScene(game::LoadingScreen::createScene(code));
        // The new scene is in place only after a frame, so the step must come before the screen is
        // fetched.
        runner->step();
        auto* loading = runner->screenAs<game::LoadingScreen>();
        ASSERT_NE(loading, nullptr);
        runner->tap(eng::Vec2(384, 512));
        runner->back();
        // More than twice the longest load of 9 s, so a screen that was merely slow to leave would
        // be gone by now.
        runner->runFor(20.0);
        // Comparing pointers shows that it is the same instance, not a new loading screen put in
        // its place.
        EXPECT_EQ(runner->screen(), loading);
        // The title dance and the falling items go on.
        EXPECT_GT(loading->title->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(Game, TheLoadingScreenLastsThreeFramesTimesItsRepeatsBetweenThreeAndNineSeconds) {
    std::set<int> repeatCounts;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        eng::TestRunner::Options options;
        options.seed = seed;
        launch(2, options);
        runner->step();
        auto* loading = runner->screenAs<game::LoadingScreen>();
        ASSERT_NE(loading, nullptr);
        // Watch the loading figure's frames until the screen is replaced.
        std::vector<std::pair<std::string, int>> shown;  // image, frames shown
        // Starts at 1 because the step above has already run this screen's first frame.
        int frames = 1;
        // The screen is compared before each use of loading, which must not be dereferenced once
        // it has been replaced. The cap of 720 frames, 12 s, ends a load that never finishes, and
        // the name check below then fails.
        while (runner->screen() == loading && frames < 60 * 12) {
            std::string image = loading->loadingFigure->getFileName();
            // Builds runs: a new entry starts only when the image changes, so 1, 1, 2, 2, 2 is
            // kept as (1, 2), (2, 3).
            if (shown.empty() || shown.back().first != image) shown.push_back({image, 0});
            ++shown.back().second;
            runner->step();
            ++frames;
        }
        ASSERT_EQ(screenName(), "LevelScreen");
        double seconds = frames / 60.0;
        EXPECT_GE(seconds, 3.0 - 1.0 / 60);
        EXPECT_LE(seconds, 9.0 + 2.0 / 60);
        // Frames 1, 2, 3 in turn, 2 or 3 times, each for the same d in [0.5, 1.0] s.
        ASSERT_TRUE(shown.size() == 6 || shown.size() == 9) << shown.size();
        int count = static_cast<int>(shown.size() / 3);
        repeatCounts.insert(count);
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].first, "Loading_" + std::to_string(i % 3 + 1) + ".png");
        }
        // The second run is measured because an image change bounds it at both ends. With 45
        // frames d is 0.75 s, and 2 passes should last about 3 * 0.75 * 2 = 4.5 s.
        double d = shown[1].second / 60.0;
        EXPECT_GE(d, 0.5 - 1.0 / 60);
        EXPECT_LE(d, 1.0 + 1.0 / 60);
        // The slack grows with the count, one frame for each image shown plus two: 8 frames for 2
        // passes, 11 for 3.
        EXPECT_NEAR(seconds, 3.0 * d * count, 3.0 * count / 60.0 + 2.0 / 60);
    }
    EXPECT_EQ(repeatCounts, (std::set<int>{2, 3})) << "both repeat counts occur over the seeds";
}

TEST_F(Game, OneItemFallsEveryHalfSecondAndIsRemovedAtTheBottom) {
    // Code 99 has no route, so the screen stays up for as long as the items need watching.
    launch(99);
    runner->step();
    auto* loading = runner->screenAs<game::LoadingScreen>();
    ASSERT_NE(loading, nullptr);
    auto items = [&] {
        std::vector<eng::Sprite*> out;
        for (eng::Node* child : loading->getChildren()) {
            std::string file = shelltest::fileOf(child);
            // Only a sprite yields a file name, so a match on the prefix also makes the
            // static_cast valid.
            if (file.rfind("LoadingItem_", 0) == 0) out.push_back(static_cast<eng::Sprite*>(child));
        }
        return out;
    };
    // These references keep removed items alive, so they can still be queried later and no new
    // sprite can reuse an address held in known.
    std::vector<eng::RefPtr<eng::Sprite>> added;
    std::set<eng::Sprite*> known;
    for (int half = 1; half <= 16; ++half) {
        runner->runFor(0.5);
        int fresh = 0;
        for (eng::Sprite* s : items()) {
            if (known.insert(s).second) {
                ++fresh;
                added.emplace_back(s);
                // The prefix is 12 characters long, so "LoadingItem_7.png" leaves "7.png", from
                // which stoi reads 7.
                int n = std::stoi(s->getFileName().substr(12));
                EXPECT_GE(n, 1);
                EXPECT_LE(n, 14);
                EXPECT_GE(s->getPositionX(), 0.0f);
                EXPECT_LE(s->getPositionX(), 768.0f);
                EXPECT_TRUE(s->getLocalZOrder() == 1 || s->getLocalZOrder() == 2);
                EXPECT_GT(s->getPositionY(), 1024.0f);  // starts above the visible area
            }
        }
        EXPECT_EQ(fresh, 1) << "after " << half * 0.5 << " s";
    }
    // The first item falls straight down to y = -100 within 3 to 6 s of its start, then goes away.
    eng::Sprite* first = added.front().get();
    float x = first->getPositionX();
    float lowest = first->getPositionY();
    int framesAlive = 0;
    while (first->getParent() && framesAlive < 60 * 7) {
        EXPECT_FLOAT_EQ(first->getPositionX(), x);
        EXPECT_LE(first->getPositionY(), lowest);
        lowest = first->getPositionY();
        runner->step();
        ++framesAlive;
    }
    EXPECT_EQ(first->getParent(), nullptr) << "removed at the bottom";
    EXPECT_NEAR(lowest, -100.0f, 20.0f);
    for (auto& item : added) {
        if (!item->getParent()) continue;
        // Longer than the slowest fall of 6 s, so one wait clears every collected item still
        // falling and later passes skip them. Items that appear meanwhile are not in added.
        runner->runFor(6.5);
        EXPECT_EQ(item->getParent(), nullptr);
    }
}

TEST_F(Game, TheLoadingScreenIsSqueezedAndDancesItsTitle) {
    launch(99);
    runner->step();
    auto* loading = runner->screenAs<game::LoadingScreen>();
    ASSERT_NE(loading, nullptr);
    EXPECT_FLOAT_EQ(loading->layoutOffsetY, 130.0f);
    EXPECT_FLOAT_EQ(loading->getScaleY(), 0.8f);
    EXPECT_EQ(shelltest::fileOf(loading->background), "LoadingBG.png");
    EXPECT_EQ(loading->loadingFigure->getPosition(), eng::Vec2(384, 250));
    EXPECT_EQ(loading->title->getPosition(), eng::Vec2(384, 787));
    // The title grows from nothing during the first pass of its dance.
    EXPECT_LT(loading->title->getScale(), 0.1f);
    // The waits add up: this reads the title about 1.5 s after the first frame, and the next check
    // about 2.5 s after it.
    runner->runFor(1.5);
    EXPECT_NEAR(loading->title->getScale(), 0.9f, 0.01f);
    runner->runFor(1.0);
    EXPECT_NEAR(loading->title->getScale(), 1.0f, 0.01f);
}

}  // namespace
