// The monkey on every screen, in-process: random input on the screen a code names, then the screen
// is left for an empty scene; the counted objects and cached textures are back to what they were
// before the screen was built. The same seed gives the same run.
#include <string>
#include <vector>

#include "bot/Monkey.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "game/screens/LoadingScreen.h"
#include "game/shell/SceneCodes.h"
#include "tests/e2e/autoplay_support.h"

namespace whole_test {
namespace {

// Leaves whatever shows for an empty scene and lets the host's overlays finish.
Counts leave(WholeGame& game) {
    eng::SceneManager::instance().replaceScene(eng::Scene::create());
    game.runner().runFor(host::kVideoSeconds + 1.0);
    return countsNow();
}

struct ScreenCase {
    int code;
    const char* screen;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.screen; }
// Every screen of the scene table, and 99: a loading screen that never leaves.
std::vector<ScreenCase> everyScreen() {
    std::vector<ScreenCase> cases;
    for (const game::SceneRoute& r : game::sceneRoutes()) cases.push_back({r.code, r.screen});
    cases.push_back({99, "LoadingScreen"});
    return cases;
}

class MonkeyOnScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(MonkeyOnScreen, GivesBackEveryObjectAndTextureWhenLeft) {
    const ScreenCase& c = GetParam();
    WholeGame game(static_cast<uint64_t>(c.code), c.code);
    game.runner().step(1);
    const Counts before = leave(game);

    eng::Scene* scene = game::LoadingScreen::sceneFor(c.code);
    eng::SceneManager::instance().replaceScene(scene ? scene : game::LoadingScreen::createScene(c.code));
    game.runner().step(1);
    ASSERT_EQ(bot::runningScreenClass(), c.screen);
    bot::Monkey::Options o;
    o.seed = static_cast<uint64_t>(c.code) * 31;
    o.events = 1500;
    o.homeCode = c.code;
    bot::Monkey monkey(o);
    const int status = game.drive([&](int& s) { return monkey.everyFrame(s); }, 60ull * 60 * 20);
    ASSERT_EQ(status, 0) << monkey.summary();
    EXPECT_GE(monkey.eventsPerScreen().at(c.screen), 1500u) << monkey.summary();

    game.runner().step(2);  // the monkey's last lifts and the return from the background
    EXPECT_EQ(leave(game), before) << monkey.summary();
}

INSTANTIATE_TEST_SUITE_P(Screens, MonkeyOnScreen, ::testing::ValuesIn(everyScreen()),
                         [](const auto& info) { return std::string(info.param.screen); });

// What a run of the monkey did: its summary and the screens the game showed, in order.
std::string monkeyRun(uint64_t seed) {
    WholeGame game(1, 1);
    bot::Monkey::Options o;
    o.seed = seed;
    o.events = 3000;
    bot::Monkey monkey(o);
    std::string screens;
    std::string last;
    game.drive([&](int& s) { return monkey.everyFrame(s); }, 60ull * 60 * 20,
               [&] {
                   const std::string now = bot::runningScreenClass();
                   if (now != last) screens += " " + now;
                   last = now;
               });
    return monkey.summary() + " |" + screens;
}

TEST(Monkey, TheSameSeedGivesTheSameRunAndAnotherSeedAnother) {
    const std::string first = monkeyRun(5);
    EXPECT_EQ(monkeyRun(5), first);
    EXPECT_NE(monkeyRun(6), first);
}

TEST(Monkey, StartsTheGameAgainWhenTheExitPopupEndsIt) {
    WholeGame game(2, 1);
    bot::Monkey::Options o;
    o.seed = 2;
    o.events = 400;
    o.homeCode = 0;
    bot::Monkey monkey(o);
    ASSERT_TRUE(game.runner().runUntilScene("MainScreen", 10.0));
    game.runner().runFor(2.5);  // the menu takes touches
    // The back key twice opens the exit popup; the monkey then taps until Yes is hit.
    game.runner().back();
    game.runner().runFor(0.6);
    game.runner().back();
    game.runner().runFor(0.3);
    ASSERT_NE(bot::runningScreen()->getChildByTag(333), nullptr);
    const auto* popup = bot::runningScreen()->getChildByTag(333);
    const eng::Node* yes = popup->getChildren().front()->getChildren().back();
    game.runner().tap(bot::middleOf(yes));
    int status = 0;
    for (int i = 0; i < 60 && monkey.gameEnds() == 0; ++i) {
        game.runner().step(1);
        monkey.everyFrame(status);
    }
    ASSERT_EQ(monkey.gameEnds(), 1);
    EXPECT_FALSE(game.runner().ended());
    game.runner().step(2);
    EXPECT_EQ(bot::runningScreenClass(), "SplashScreen");
}

}  // namespace
}  // namespace whole_test
