// Each level's frying played on the virtual clock as a child would: fingers that drag in steps, a
// few fumbles (a locked item touched, the bottle let go beside the pan), waiting where the station
// makes the child wait, and the next control leading to the level's next station.
#include <ostream>

#include "tests/game/fry_fixture.h"

namespace fry_test {
namespace {

using eng::Vec2;

struct Route {
    int level;
    int nextCode;
    const char* nextScreen;
};
void PrintTo(const Route& c, std::ostream* os) { *os << "level " << c.level; }
const Route kRoutes[] = {
    {1, 7, "TosterView"},
    {2, 7, "TosterView"},
    {3, 5, "SandwichView"},
    {4, 4, "HotDogView"},
};

class FryPlaythrough : public FryStation, public ::testing::WithParamInterface<Route> {};

TEST_P(FryPlaythrough, FriesTheFoodAndGoesOnToTheNextStation) {
    const Route& r = GetParam();
    startThroughRouter(r.level);
    seconds(2.5);  // the station settles; the child looks

    // The food first: it is locked, nothing happens.
    dragTo(view->food, Vec2(386, 330));
    EXPECT_EQ(view->food->getPosition(), Vec2(353, 626));

    // The bottle, let go beside the pan: it goes back. Then onto the pan: it pours.
    dragTo(view->oilBottle, Vec2(620, 520));
    seconds(0.7);
    EXPECT_TRUE(near(view->oilBottle->getPosition(), Vec2(166, 717)));
    dropOnPan(view->oilBottle);
    EXPECT_EQ(plays("Rub Sound5.mp3"), 0);
    seconds(1.0);
    EXPECT_EQ(plays("Rub Sound5.mp3"), 1);
    seconds(4.5);
    ASSERT_EQ(view->food->getOpacity(), 255);

    // The food into the pan.
    dropOnPan(view->food);
    seconds(1.5);
    ASSERT_EQ(view->stoveKnob->getOpacity(), 255);

    // A shake of salt, the stove on, off for a moment, on again until it is done; pepper on top.
    dropOnPan(view->saltShaker);
    seconds(1.6);
    tapOn(view->stoveKnob);
    seconds(4.0);
    tapOn(view->stoveKnob);
    const float paused = percent();
    seconds(1.0);
    EXPECT_FLOAT_EQ(percent(), paused);
    tapOn(view->stoveKnob);
    seconds(6.5);
    ASSERT_FLOAT_EQ(percent(), 100.0f);
    EXPECT_FALSE(playing(view->fryingSoundId));
    dropOnPan(view->pepperShaker);
    seconds(2.5);
    EXPECT_EQ(plays("Sparkle9.mp3"), 1);

    tapOn(view->nextButton);
    ASSERT_TRUE(runner.runUntilScene("LoadingScreen", 2.0));
    EXPECT_EQ(loading()->sceneCode, r.nextCode);
    EXPECT_TRUE(runner.runUntilScene(r.nextScreen, 10.0));
}

INSTANTIATE_TEST_SUITE_P(Levels, FryPlaythrough, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
}  // namespace fry_test
