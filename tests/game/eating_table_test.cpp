// The eating table: the meal by level, the glass from the drink machine, plate designs, the done
// control, bites, drinking with its pauses, the replay control, and leaving the table.
#include <ostream>

#include "tests/game/eating_fixture.h"

namespace serving_test {
namespace {

using eng::Vec2;

// One row per level for TableMeal. A single scale value is checked against both axes, so a meal
// stretched in one direction can't be described here.
struct MealCase {
    int level;
    const char* image;
    Vec2 position;
    float scale;
    float rotation;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MealCase. Without it a failing case is printed as raw bytes.
void PrintTo(const MealCase& c, std::ostream* os) { *os << "level " << c.level; }

// Combining Table with WithParamInterface gives TEST_P both the table helpers and GetParam(),
// without a second fixture.
class TableMeal : public Table, public ::testing::WithParamInterface<MealCase> {};

// Everything is read straight after start(), with no time run in the test body, so these are the
// values before the panel arrives and before any touch.
TEST_P(TableMeal, ServesTheLevelsMealWithTwoToastsAndTheGlass) {
    const MealCase& c = GetParam();
    start(c.level);
    EXPECT_FLOAT_EQ(view->getScaleY(), 0.8f);
    EXPECT_EQ(image(view->meal), c.image);
    EXPECT_EQ(view->meal->getPosition(), c.position);
    EXPECT_FLOAT_EQ(view->meal->getScaleX(), c.scale);
    EXPECT_FLOAT_EQ(view->meal->getScaleY(), c.scale);
    EXPECT_FLOAT_EQ(view->meal->getRotation(), c.rotation);
    // The layers are told apart by z order: toasts 1, meal 2, bite canvas 5. The crumbs() helper
    // relies on the same scheme and picks bursts by the value 10.
    EXPECT_EQ(view->meal->getLocalZOrder(), 2);
    EXPECT_EQ(view->meal->getOpacity(), 255);

    EXPECT_EQ(image(view->background), "CommonBGEating.png");
    EXPECT_EQ(image(view->servingPlate), "Plate_9.png");
    EXPECT_EQ(view->servingPlate->getPosition(), Vec2(384, 300));
    ASSERT_EQ(view->toasts.size(), 2u);
    // Both arrays run parallel to view->toasts: entry i belongs to toast i, so the order in which
    // the toasts are created matters.
    const Vec2 toastAt[] = {{272, 408}, {231, 396}};
    const float toastTurn[] = {0, -20};
    for (size_t i = 0; i < 2; ++i) {
        eng::Sprite* t = view->toasts[i].get();
        EXPECT_EQ(image(t), "Bread_2.png");
        EXPECT_EQ(t->getPosition(), toastAt[i]);
        EXPECT_FLOAT_EQ(t->getScaleX(), 0.8f);
        // The negative sign mirrors the bread top to bottom; its size is the same 0.8 as across.
        EXPECT_FLOAT_EQ(t->getScaleY(), -0.8f);
        EXPECT_FLOAT_EQ(t->getRotation(), toastTurn[i]);
        EXPECT_EQ(t->getLocalZOrder(), 1);
    }
    EXPECT_EQ(view->glassBack->getPosition(), Vec2(632, 596));
    EXPECT_EQ(view->glassFront->getPosition(), Vec2(632, 596));
    EXPECT_EQ(view->liquidBar->getParent(), view->glassBack);
    // Midpoint y 0 with a change rate of (0, 1) keeps the full width and fixes the bottom edge, so
    // the drink sinks from the top as the percentage falls.
    EXPECT_EQ(view->liquidBar->getMidpoint(), Vec2(1, 0));
    EXPECT_EQ(view->liquidBar->getBarChangeRate(), Vec2(0, 1));
    // Centred on (384, 512), a canvas of 768 x 1024 spans x 0 to 768 and y 0 to 1024, so one
    // canvas pixel matches one layer unit.
    EXPECT_EQ(view->biteCanvas->pixelWidth(), 768);
    EXPECT_EQ(view->biteCanvas->pixelHeight(), 1024);
    EXPECT_EQ(view->biteCanvas->getPosition(), Vec2(384, 512));
    EXPECT_EQ(view->biteCanvas->getLocalZOrder(), 5);
    EXPECT_EQ(view->menuButton->getPosition(), Vec2(60, 1094));
    EXPECT_EQ(view->replayButton->getPosition(), Vec2(698, 1084));
    // Scale 0 hides the replay control; it grows and pulses once the glass has been emptied.
    EXPECT_EQ(view->replayButton->getScale(), 0.0f);
    EXPECT_FALSE(view->eatingEnabled);
    // Both fields use a marker for "none": -1 when no thumb is held, 100 when no design is on the
    // plate. Otherwise appliedPlate counts from 0, so design 2 is stored as 1.
    EXPECT_EQ(view->chosenThumb, -1);
    EXPECT_EQ(view->appliedPlate, 100);
}

const MealCase kMeals[] = {
    {1, "Egg_Yough_7.png", {470, 290}, 1.0f, 0},
    {2, "Meet_2.png", {458, 283}, 1.6f, -60},
    {3, "SW_Complete.png", {453, 266}, 0.8f, 0},
    {4, "HD_Complete.png", {440, 281}, 0.8f, -20},
};
// The generated names must be unique and hold only letters, digits or underscores, so two rows
// with the same level would clash.
INSTANTIATE_TEST_SUITE_P(Levels, TableMeal, ::testing::ValuesIn(kMeals),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// The panel travels 1024 units down, from 1832 to 808, within the first second. The strict bounds
// at half a second prove that it slides and doesn't jump.
TEST_F(Table, ThePanelSlidesInWithEightDesignsInAScrollingList) {
    start(1);
    EXPECT_EQ(view->panel->getPosition(), Vec2(384, 1832));
    seconds(0.5);
    EXPECT_GT(view->panel->getPositionY(), 808);
    EXPECT_LT(view->panel->getPositionY(), 1832);
    seconds(0.5);
    EXPECT_EQ(view->panel->getPosition(), Vec2(384, 808));
    EXPECT_EQ(view->panel->getChildren().at(0), view->doneButton);
    EXPECT_EQ(view->panel->getChildren().at(1), view->plateList);
    EXPECT_EQ(view->doneButton->getPosition(), Vec2(668, 159.5f));
    EXPECT_EQ(view->plateList->getPosition(), Vec2(49, 14.5f));
    EXPECT_EQ(view->plateList->getViewSize(), eng::Size(600, 135));
    // The content is wider than the 600 unit window, which leaves 1010 units to scroll. The eighth
    // thumb sits at 200 * 7 + 110 = 1510, 100 units before the right end.
    EXPECT_EQ(view->plateList->getInnerSize(), eng::Size(1610, 135));
    ASSERT_EQ(view->plateThumbs.size(), 8u);
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(image(thumb(k)), "Plate_" + std::to_string(k) + ".png");
        EXPECT_EQ(thumb(k)->getPosition(), Vec2(200.0f * static_cast<float>(k - 1) + 110, 67.5f));
        EXPECT_FLOAT_EQ(thumb(k)->getScale(), 0.25f);
    }
}

class TableFlavour : public Table {
protected:
    // The members must be set before the base call, because Table::prepare() copies them into the
    // game's globals. The other way round the table would be built with flavour 1 and a fill of
    // 100.
    void prepare() override {
        flavour = 3;
        fill = 99.5f;
        Table::prepare();
    }
};

// A fill of 99.5 can be told from 100, so the reads show that the glass is topped up by the done
// control and not while the panel slides in.
TEST_F(TableFlavour, TheGlassShowsTheDrinkAsPouredUntilDoneThenFull) {
    start(1);
    EXPECT_EQ(image(view->liquidBar->getSprite()), "Liquid_3.png");
    EXPECT_FLOAT_EQ(percent(), 99.5f);
    untilTouchable();
    EXPECT_FLOAT_EQ(percent(), 99.5f);
    done();
    EXPECT_FLOAT_EQ(percent(), 100.0f);
    EXPECT_EQ(image(view->liquidBar->getSprite()), "Liquid_3.png");
}

TEST_F(Table, APlateDesignIsAppliedToggledBackAndReplaced) {
    start(1);
    untilTouchable();
    tapOn(thumb(2));
    EXPECT_EQ(image(view->servingPlate), "Plate_2.png");
    EXPECT_EQ(view->appliedPlate, 1);
    EXPECT_EQ(plays("Tap Button2.mp3"), 1);
    EXPECT_EQ(plays("Sparkle4.mp3"), 1);
    // The sparkle is recognised by z order 1000 and the plate's position, which keeps it apart
    // from crumb bursts at z order 10.
    bool sparkle = false;
    for (eng::Node* n : view->getChildren())
        sparkle |=
            dynamic_cast<eng::ParticleSystem*>(n) && n->getLocalZOrder() == 1000 && n->getPosition() == Vec2(384, 300);
    EXPECT_TRUE(sparkle);
    EXPECT_EQ(view->chosenThumb, -1);

    tapOn(thumb(2));  // the same design again: the plain plate
    EXPECT_EQ(image(view->servingPlate), "Plate_9.png");
    EXPECT_EQ(view->appliedPlate, 100);
    EXPECT_EQ(plays("Tap Button.mp3"), 1);
    // Still 1: going back to the plain plate makes the other tap sound and no sparkle.
    EXPECT_EQ(plays("Sparkle4.mp3"), 1);

    tapOn(thumb(1));
    tapOn(thumb(3));  // another design replaces it at once
    EXPECT_EQ(image(view->servingPlate), "Plate_3.png");
    EXPECT_EQ(view->appliedPlate, 2);
    // Three designs were applied in all (2, 1 and 3); the step back to the plain plate adds
    // nothing.
    EXPECT_EQ(plays("Sparkle4.mp3"), 3);
}

// Thumb 5 lies at x 910 in the list, outside the 600 unit window. Dragging by 400 brings it to
// about 510, where it can be tapped; the offset is asserted first so that a failed scroll isn't
// mistaken for a failed tap.
TEST_F(Table, ADesignScrolledIntoViewCanBeChosen) {
    start(1);
    untilTouchable();
    const Vec2 from = pointOn(thumb(3));
    runner->drag(from, from + Vec2(-400, 0), 20);
    seconds(2.0);  // the throw settles
    ASSERT_LT(view->plateList->getContentOffset().x, -300);
    EXPECT_EQ(image(view->servingPlate), "Plate_9.png");  // the drag chose nothing
    tapOn(thumb(5));
    EXPECT_EQ(image(view->servingPlate), "Plate_5.png");
}

// dx is the sideways travel of the finger in layer units; applies tells whether the design is
// expected on the plate after the lift.
struct SlideCase {
    const char* what;
    float dx;
    bool applies;
};
void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.what; }

class TableListSlide : public Table, public ::testing::WithParamInterface<SlideCase> {};

// The limit is strict: 9 units still count as a tap, 10 already as a scroll. The held thumb is
// forgotten on release in either case.
TEST_P(TableListSlide, OnlyATapOfUnderTenUnitsAppliesADesign) {
    start(1);
    untilTouchable();
    // The thumb's position is relative to its parent inside the scrolling list, so it goes through
    // world space to become the layer point that the slide starts from.
    const Vec2 from = thumb(2)->getParent()->convertToWorldSpace(thumb(2)->getPosition());
    const Vec2 fromLayer = view->convertToNodeSpace(from);
    slide(fromLayer, fromLayer + Vec2(GetParam().dx, 0), 3);
    EXPECT_EQ(image(view->servingPlate), GetParam().applies ? "Plate_2.png" : "Plate_9.png");
    EXPECT_EQ(view->chosenThumb, -1);
}

const SlideCase kSlides[] = {
    {"still", 0, true},
    {"9 units", 9, true},
    {"10 units", 10, false},
    {"a drag to the left", -60, false},
};
INSTANTIATE_TEST_SUITE_P(Slides, TableListSlide, ::testing::ValuesIn(kSlides));

// A second of drinking would take 20 percent from the glass, so an unchanged 100 shows that the
// hold was ignored and not just too short to notice.
TEST_F(Table, BeforeDoneThePlateAndTheGlassDoNothing) {
    start(1);
    untilTouchable();
    tapAt(onMeal());
    holdGlass();
    seconds(1.0);
    liftGlass();
    EXPECT_EQ(plays("eating.mp3"), 0);
    EXPECT_EQ(plays("drink fill sound.mp3"), 0);
    EXPECT_FLOAT_EQ(percent(), 100.0f);
    EXPECT_TRUE(crumbs().empty());
    EXPECT_EQ(view->meal->getOpacity(), 255);
}

// The steps follow the closing sequence: at 0.2 s the button is pressed in and eating is still
// off; at 0.4 s eating is on and the panel has barely left 808; a second later it is parked at
// 1832 with no action left running.
TEST_F(Table, DoneSendsThePanelAwayAndServesTheMealIntoTheBiteCanvas) {
    start(1);
    untilTouchable();
    tapOn(view->doneButton);
    EXPECT_EQ(plays("Tap Button.mp3"), 1);
    seconds(0.2);
    EXPECT_NEAR(view->doneButton->getScale(), 0.9f, 0.01f);
    EXPECT_FALSE(view->eatingEnabled);
    tapOn(view->doneButton);  // the panel is on its way: ignored
    EXPECT_EQ(plays("Tap Button.mp3"), 1);
    seconds(0.2);
    EXPECT_TRUE(view->eatingEnabled);
    // The sprites turn invisible because the food is now drawn in the bite canvas, where bites can
    // erase it. A sprite left visible would show through the holes.
    EXPECT_EQ(view->meal->getOpacity(), 0);
    for (auto& t : view->toasts) EXPECT_EQ(t->getOpacity(), 0);
    EXPECT_GT(view->panel->getPositionY(), 808);  // on its way up after a 0.4 s wait
    EXPECT_LT(view->panel->getPositionY(), 900);
    seconds(1.0);
    EXPECT_EQ(view->panel->getPosition(), Vec2(384, 1832));
    EXPECT_EQ(view->panel->getNumberOfRunningActions(), 0u);
}

// The path needs at least two points, as the first is the touch and the last the lift. With
// exactly two, no move is sent.
struct BiteCase {
    const char* what;
    std::vector<Vec2> path;  // from the meal's middle: down, moves..., up at the last point
    bool bites;
};
void PrintTo(const BiteCase& c, std::ostream* os) { *os << c.what; }

class TableBite : public Table, public ::testing::WithParamInterface<BiteCase> {};

TEST_P(TableBite, OnlyATapThatStayedOnThePlateBites) {
    start(1);
    untilEating();
    const auto& path = GetParam().path;
    downAt(onMeal() + path.front());
    // Writing i + 1 < size() skips the last point, which belongs to the lift, and avoids
    // subtracting from an unsigned size. A path of four points sends moves for entries 1 and 2.
    for (size_t i = 1; i + 1 < path.size(); ++i) moveTo(onMeal() + path[i]);
    upAt(onMeal() + path.back());
    EXPECT_EQ(plays("eating.mp3"), GetParam().bites ? 1 : 0);
    EXPECT_EQ(crumbs().size(), GetParam().bites ? 1u : 0u);
    // The start point is reset after every lift, bite or not, so that a refused touch can't
    // influence the next one.
    EXPECT_EQ(view->tapStart, Vec2(0, 0));
}

// The fourth row ends exactly where it began, so comparing only the touch and lift points would
// wrongly accept it. In the last row the lift is on the meal, but the touch began at x 70, off the
// plate.
const BiteCase kBites[] = {
    {"a tap", {{0, 0}, {0, 0}}, true},
    {"moved 9 units", {{0, 0}, {9, 0}, {9, 0}}, true},
    {"moved 10 units", {{0, 0}, {0, 10}, {0, 10}}, false},
    {"left the plate and came back", {{0, 0}, {0, 300}, {0, 0}, {0, 0}}, false},
    {"began beside the plate", {{-400, 0}, {0, 0}}, false},
};
INSTANTIATE_TEST_SUITE_P(Taps, TableBite, ::testing::ValuesIn(kBites));

TEST_F(Table, ABiteLeavesCrumbsThatGoAwayAfterTheirBurst) {
    start(1);
    untilEating();
    tapAt(onMeal() + Vec2(20, 10));
    ASSERT_EQ(crumbs().size(), 1u);
    // This raw pointer may only be used while the burst is on the table; after the three seconds
    // below the burst has been removed.
    eng::ParticleSystem* c = crumbs().front();
    EXPECT_EQ(c->getPosition(), view->touchPoint);
    EXPECT_NEAR(c->getPositionX(), onMeal().x + 20, 0.1f);
    EXPECT_FLOAT_EQ(c->config().startSize, 30.0f);
    EXPECT_FLOAT_EQ(c->config().finishSize, 10.0f);
    tapAt(onMeal());  // every tap bites, also where nothing is left
    tapAt(onMeal());
    EXPECT_EQ(plays("eating.mp3"), 3);
    EXPECT_EQ(crumbs().size(), 3u);
    seconds(3.0);
    EXPECT_TRUE(crumbs().empty());
}

// A full glass lasts 5 s, so the drain is 20 percent a second: 2.5 s leaves about 50, and one more
// second after the pause takes another 20.
TEST_F(Table, HoldingTheGlassDrainsItInFiveSecondsWithPausesOnLiftAndSlideOff) {
    start(1);
    untilEating();
    holdGlass();
    EXPECT_EQ(plays("drink fill sound.mp3"), 1);
    EXPECT_TRUE(drinkLoopPlaying());
    seconds(2.5);
    EXPECT_NEAR(percent(), 50.0f, 0.5f);
    liftGlass();
    const float afterLift = percent();
    EXPECT_FALSE(drinkLoopPlaying());
    seconds(1.0);
    EXPECT_FLOAT_EQ(percent(), afterLift);

    holdGlass();  // continues: the rest in the proportional time
    const uint64_t resumed = runner->frames();
    seconds(1.0);
    EXPECT_NEAR(percent(), afterLift - 20.0f, 0.5f);
    // The box is in the coordinates of the glass's parent; 5 units past its right edge is just
    // outside the glass, with the finger still down.
    const eng::Rect box = view->glassFront->getBoundingBox();
    runner->move(kFinger, worldOf(view->glassFront, Vec2(box.maxX() + 5, box.midY())));  // slides off
    frames(1);
    const float afterSlide = percent();
    EXPECT_FALSE(drinkLoopPlaying());
    seconds(1.0);
    EXPECT_FLOAT_EQ(percent(), afterSlide);
    runner->up(kFinger, worldOf(view->glassFront, Vec2(box.maxX() + 5, box.midY())));
    frames(1);

    holdGlass();
    // The limit of 400 frames is about 6.7 s, more than a full glass needs, so a drain that stalls
    // fails the test and doesn't hang it.
    for (int i = 0; i < 400 && percent() > 0; ++i) frames(1);
    EXPECT_EQ(percent(), 0.0f);
    // Of the frames since the resume, 60 were the one second pause and 2 single steps around it.
    // With 50 percent left the expected drinking time is 2.5 * 50 / 50 = 2.5 s.
    const double drinking = static_cast<double>(runner->frames() - resumed - 60 - 2) / 60.0;  // minus the pause
    EXPECT_NEAR(drinking, 2.5 * afterLift / 50.0, 0.1);
    EXPECT_FALSE(drinkLoopPlaying());
    EXPECT_EQ(view->replayButton->getNumberOfRunningActions(), 1u);
    seconds(1.0);
    EXPECT_NEAR(view->replayButton->getScale(), 1.1f, 0.02f);
    liftGlass();
}

// Each touch of the empty glass is another chance to start the pulse. Counting running actions
// would reveal stacked pulses, which a look at the scale might miss.
TEST_F(Table, TouchingTheEmptyGlassAgainKeepsOnePulseOnTheReplayControl) {
    start(1);
    untilEating();
    drinkUp();
    for (int i = 0; i < 4; ++i) {
        holdGlass();
        liftGlass();
    }
    EXPECT_EQ(view->replayButton->getNumberOfRunningActions(), 1u);
    EXPECT_FALSE(drinkLoopPlaying());
}

// Half a second at 20 percent a second costs 10 percent; a second drain would double that. Lifting
// finger 2 must not stop the loop, since only the finger that began the drink ends it.
TEST_F(Table, ASecondFingerOnTheGlassLeavesOneDrinkingLoop) {
    start(1);
    untilEating();
    holdGlass(1);
    seconds(0.5);
    holdGlass(2);  // not a drink of its own: the glass is the first finger's
    EXPECT_EQ(plays("drink fill sound.mp3"), 1);
    EXPECT_EQ(drinkLoopsPlaying(), 1);
    EXPECT_EQ(view->liquidBar->getNumberOfRunningActions(), 1u);
    const float p = percent();
    seconds(0.5);
    EXPECT_NEAR(percent(), p - 10.0f, 0.5f);  // one drain, at the usual speed
    liftGlass(2);
    EXPECT_EQ(drinkLoopsPlaying(), 1);
    liftGlass(1);
    EXPECT_EQ(drinkLoopsPlaying(), 0);
}

// The menu control's opacity shows the lock: 254 while touches are refused, 255 when they count
// again. At 0.6 s the glass is already full but the lock still holds; the further 0.4 s completes
// the second.
TEST_F(Table, ReplayServesTheMealAgainWithAFullGlassAndRefusesTouchesForASecond) {
    start(1);
    untilEating();
    tapAt(onMeal());
    drinkUp();
    seconds(1.0);
    tapOn(view->replayButton);
    EXPECT_EQ(plays("Tap Button.mp3"), 2);  // done, replay
    EXPECT_EQ(view->menuButton->getOpacity(), 254);
    tapAt(onMeal());  // refused
    EXPECT_EQ(plays("eating.mp3"), 1);
    seconds(0.6);
    EXPECT_EQ(view->replayButton->getScale(), 0.0f);
    EXPECT_EQ(view->replayButton->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(percent(), 100.0f);
    EXPECT_EQ(view->meal->getOpacity(), 0);
    EXPECT_EQ(view->menuButton->getOpacity(), 254);
    tapOn(view->menuButton);  // still refused
    EXPECT_EQ(plays("Tap Button.mp3"), 2);
    seconds(0.4);
    EXPECT_EQ(view->menuButton->getOpacity(), 255);
    tapAt(onMeal());
    EXPECT_EQ(plays("eating.mp3"), 2);
    EXPECT_TRUE(view->eatingEnabled);
}

// Opacity 255 shows that the press was not taken, and no exit follows within 0.7 s. The refused
// press isn't remembered either: after the glass is let go, the control needs a new tap to lead to
// code 2.
TEST_F(Table, TheMenuControlUnderAnotherFingerThanTheDrinkingOneWaitsUntilTheGlassIsLetGo) {
    start(1);
    untilEating();
    holdGlass(2);
    downOn(view->menuButton, 3);  // the other hand on the menu control while drinking
    EXPECT_EQ(view->menuButton->getOpacity(), 255);
    EXPECT_TRUE(drinkLoopPlaying());
    EXPECT_EQ(codeLeftTo(0.7), -1);
    runner->up(3, pointOn(view->menuButton));
    liftGlass(2);
    EXPECT_FALSE(drinkLoopPlaying());
    tapOn(view->menuButton);
    EXPECT_EQ(view->menuButton->getOpacity(), 254);
    EXPECT_EQ(codeLeftTo(), 2);
}

// The finger is never lifted from the glass, so the loop has to be stopped by leaving the table
// and not by the usual end of a drink.
TEST_F(Table, TheBackKeyLeadsToLevelSelectionAndStopsTheDrinkingLoop) {
    start(1);
    untilEating();
    holdGlass();
    runner->back();
    EXPECT_EQ(codeLeftTo(0.1), 2);
    EXPECT_FALSE(drinkLoopPlaying());
}

}  // namespace
}  // namespace serving_test
