// What the sandwich and hot-dog stations do alike: the first 2 s, the food's drag, drop and snap,
// bottles that are moving, the controls and the back key.
#include "tests/game/sauce_fixture.h"

namespace sauce_test {
namespace {

// Runs every test body once for each of the two stations, through a fixture that derives from
// Assembly<T>. The fixture's helpers build a station, advance its clock and send touches, while
// view gives the checks direct access to the sprites; tag 10 is how a body sees that an item is
// held. The waits within a body add up, so a changed delay shifts the checks after it. Inherited
// names need this-> because the base class depends on T.
template <class T>
class AssemblyStation : public Assembly<T> {};

using Stations = ::testing::Types<game::SandwichView, game::HotDogView>;
// A type added here gets all the bodies, but their std::is_same_v choices have two branches:
// whatever is not SandwichView is held to the hot dog's numbers.
TYPED_TEST_SUITE(AssemblyStation, Stations);

TYPED_TEST(AssemblyStation, BuildsWithEverythingSlidingIntoPlaceInOneSecond) {
    this->start();
    auto* v = this->view;
    EXPECT_TRUE(near(v->servingPlate->getPosition(), Vec2(-384, 292)));
    EXPECT_TRUE(near(v->food->getPosition(), Vec2(1152, 623)));
    EXPECT_FLOAT_EQ(v->food->getScaleX(), 0.6f);
    EXPECT_FLOAT_EQ(v->nextButton->getScaleX(), 0.0f);
    EXPECT_EQ(v->canvas->getLocalZOrder(), (std::is_same_v<TypeParam, game::SandwichView> ? 5 : 3));
    EXPECT_TRUE(near(v->canvas->getPosition(), Vec2(384, 512)));
    EXPECT_TRUE(near(v->menuButton->getPosition(), Vec2(60, 1094)));
    EXPECT_TRUE(near(v->prevButton->getPosition(), Vec2(60, 984)));
    EXPECT_TRUE(near(v->nextButton->getPosition(), Vec2(708, 1094)));
    this->seconds(1.0);
    // The casts give both elements one type, which the braced list needs for its type to be
    // deduced. The plate has slid 768 units, from x -384 to 384.
    for (const eng::Node* n : {static_cast<eng::Node*>(v->servingPlate), static_cast<eng::Node*>(this->bottomBread())})
        EXPECT_TRUE(near(n->getPosition(), Vec2(384, 292)));
    EXPECT_TRUE(near(v->plate->getPosition(), Vec2(384, 623)));
    EXPECT_TRUE(near(v->food->getPosition(), Vec2(384, 623)));
    EXPECT_TRUE(near(v->redBottle->getPosition(), Vec2(1152, 677)));
}

TYPED_TEST(AssemblyStation, TouchesInTheFirstTwoSecondsAreNotHandled) {
    this->start();
    this->seconds(1.5);
    this->downAt(mid(this->view->food));
    EXPECT_NE(this->view->food->getTag(), 10);
    this->upAt(mid(this->view->food));
    this->tapAt(mid(this->view->menuButton));
    EXPECT_EQ(this->plays("Tap Button.mp3"), 0);
    // 1.5 s and 0.6 s make 2.1 s, just past the limit, so the same press on the food is now taken.
    this->seconds(0.6);
    this->downAt(mid(this->view->food));
    EXPECT_EQ(this->view->food->getTag(), 10);
    EXPECT_EQ(this->plays("Tap Button2.mp3"), 1);
}

TYPED_TEST(AssemblyStation, FoodDroppedBesideTheDropPointGoesBackAtItsPlateScale) {
    this->startPlayable();
    auto* v = this->view;
    this->downAt(mid(v->food));
    EXPECT_EQ(v->food->getLocalZOrder(), 15);
    this->moveTo(Vec2(200, 450));
    // Held by its middle, the food reaches at most 90 units left of the finger: 545 - 90 = 455,
    // still 60 to the right of x 395.
    this->moveTo(Vec2(395 + 150, 309));  // the box (at most 180 wide) misses the point
    EXPECT_EQ(v->food->getTag(), 10);
    this->upAt(Vec2(395 + 150, 309));
    EXPECT_EQ(v->food->getTag(), 1);
    EXPECT_EQ(v->food->getLocalZOrder(), 5);
    this->seconds(0.5);
    EXPECT_TRUE(near(v->food->getPosition(), Vec2(384, 623), 0.5f));
    EXPECT_FLOAT_EQ(v->food->getScaleX(), 0.6f);
    EXPECT_EQ(v->food->getNumberOfRunningActions(), size_t{0});
    this->dropFood();  // it can be taken again
}

TYPED_TEST(AssemblyStation, PlacedFoodSnapsInForGoodAndTheKetchupBottleComes) {
    this->startPlayable();
    auto* v = this->view;
    this->dropFood();
    const Vec2 snap = std::is_same_v<TypeParam, game::SandwichView> ? Vec2(393, 317) : Vec2(386, 276);
    this->seconds(0.5);
    EXPECT_TRUE(near(v->food->getPosition(), snap, 0.5f));
    EXPECT_FLOAT_EQ(v->food->getScaleX(), 1.0f);
    EXPECT_EQ(v->food->getLocalZOrder(), 1);
    EXPECT_EQ(v->food->getOpacity(), 254);
    this->downAt(mid(v->food));
    EXPECT_NE(v->food->getTag(), 10) << "placed for good";
    this->upAt(mid(v->food));
    this->seconds(0.5);
    EXPECT_TRUE(near(v->plate->getPosition(), Vec2(-384, 623)));
    EXPECT_TRUE(near(v->redBottle->getPosition(), Vec2(384, 677)));
    EXPECT_TRUE(near(v->yellowBottle->getPosition(), Vec2(1152, 677))) << "the mustard waits for the ketchup";
}

TYPED_TEST(AssemblyStation, BottlesAreNotTakenWhileTheyMove) {
    this->startPlayable();
    auto* v = this->view;
    this->dropFood();
    this->seconds(0.7);  // the ketchup bottle is sliding in
    // The refusal below means something only while the bottle moves; one not yet sent or already
    // at rest would test another rule.
    ASSERT_GT(v->redBottle->getNumberOfRunningActions(), size_t{0});
    this->downAt(mid(v->redBottle));
    EXPECT_NE(v->redBottle->getTag(), 10);
    EXPECT_EQ(this->plays("Tap Button2.mp3"), 1) << "only the food's pick-up";
    this->upAt(mid(v->redBottle));
    this->seconds(0.4);
    // The mustard bottle while it slides in, and while it returns after a release.
    this->hold(v->redBottle);
    // 101 moves are enough to finish the ketchup. The mustard bottle sets off only after that, and
    // must still be sliding 0.8 s after the release.
    this->rubAround(this->inside(v->redSauce), 101);
    this->upAt(this->inside(v->redSauce));
    this->seconds(0.8);
    ASSERT_GT(v->yellowBottle->getNumberOfRunningActions(), size_t{0});
    this->downAt(mid(v->yellowBottle));
    EXPECT_NE(v->yellowBottle->getTag(), 10);
    this->upAt(mid(v->yellowBottle));
    this->seconds(1.0);
    this->hold(v->yellowBottle);
    // Let go away from the sauce, the bottle travels back. After 0.2 s it is still on its way and
    // refused; after 0.7 s it can be held again.
    this->upAt(Vec2(200, 500));
    this->seconds(0.2);
    this->downAt(mid(v->yellowBottle));
    EXPECT_NE(v->yellowBottle->getTag(), 10);
    this->upAt(mid(v->yellowBottle));
    this->seconds(0.5);
    this->hold(v->yellowBottle);  // at rest again: taken
}

TYPED_TEST(AssemblyStation, ControlsLeadOnAfterTheirPulseAndLockTheScreen) {
    struct Case {
        const char* control;
        int code;
    };
    for (const Case c : {Case{"menu", 2}, Case{"prev", 6}, Case{"next", 7}}) {
        SCOPED_TRACE(c.control);
        this->runner.reset();  // one runner at a time: a runner's end resets the engine's globals
        const std::string which = c.control;
        // The next control has scale 0 until the station is finished, so its case plays on to the
        // end. The other two stop earlier, with the ketchup bottle at hand for the busy check.
        if (which == "next")
            this->untilNext();
        else
            this->untilKetchup();
        auto* v = this->view;
        eng::Sprite* control = which == "menu" ? v->menuButton : which == "prev" ? v->prevButton : v->nextButton;
        this->tapOn(control);
        // The lock shows on the menu button whichever control was tapped: its opacity goes from
        // 255 to 254.
        EXPECT_EQ(v->menuButton->getOpacity(), 254);
        EXPECT_EQ(this->plays(which == "next" ? "nextClick.mp3" : "Tap Button.mp3"), 1);
        this->downAt(mid(v->redBottle));  // busy: nothing is taken
        EXPECT_NE(v->redBottle->getTag(), 10);
        this->upAt(mid(v->redBottle));
        this->seconds(0.5);
        EXPECT_EQ(this->loading(), nullptr) << "still pulsing";
        // Nothing has loaded 0.5 s after the tap and the code must come within 0.2 s more, which
        // brackets the end of the pulse.
        EXPECT_EQ(this->codeLeftTo(0.2), c.code);
    }
}

TYPED_TEST(AssemblyStation, TheBackKeyLeadsToLevelSelectionEvenDuringAPulse) {
    this->startPlayable();
    this->tapOn(this->view->prevButton);
    this->runner->back();
    // The previous control alone would give 6, and only after more than 0.5 s. Code 2 within 0.1 s
    // shows that the key does not wait for the pulse and overrides its destination.
    EXPECT_EQ(this->codeLeftTo(0.1), 2);
}

}  // namespace
}  // namespace sauce_test
