// The drink machine: flavours and the glass under the touched nozzle, drops one a frame while a
// finger holds a nozzle, filling by landing drops, the pouring sound, the next control at 99 % and
// the values handed to the eating table, and where the controls lead.
#include <ostream>
#include <set>

#include "engine/scene/ProgressBar.h"
#include "game/stations/ColdDrinkView.h"
#include "game/stations/EatingView.h"
#include "tests/game/serving_fixture.h"

namespace serving_test {
namespace {

using eng::Vec2;

// Fixture for the drink machine tests. It keeps no count of its own: drops are recognised among
// the machine's children by their image name, so every helper reads what the view really holds in
// the current frame.
class Drink : public Station<game::ColdDrinkView> {
protected:
    // Flavours count from 1 and the view's nozzles from 0, so flavour 3 is nozzles[2]. Passing 0
    // would wrap to a huge index.
    eng::Sprite* nozzle(int flavour) const { return view->nozzles[static_cast<size_t>(flavour - 1)].get(); }
    float percent() const { return view->liquidBar->getPercentage(); }
    // Keeps the order of the machine's children; the tests rely on the last entry being the newest
    // drop.
    std::vector<eng::Node*> drops() const {
        std::vector<eng::Node*> out;
        for (eng::Node* n : view->machine->getChildren())
            if (image(n).rfind("Paricle_Liquid_", 0) == 0) out.push_back(n);
        return out;
    }
    // Drops made in the frame just run: they still stand at a nozzle's start point, unturned.
    int newDrops() const {
        // The exact position match holds only until a drop first moves, so call this once after
        // each frame. Calling it twice in the same frame counts the same drop twice.
        int n = 0;
        for (eng::Node* d : drops()) {
            for (int i = 0; i < game::ColdDrinkView::kFlavours; ++i)
                n += d->getPosition() == game::ColdDrinkView::dropStart(i) && d->getRotation() == 0 ? 1 : 0;
        }
        return n;
    }
    void holdNozzle(int flavour) { downOn(nozzle(flavour)); }
    void lift() { upAt(Vec2(384, -50)); }
    // Holds the nozzle until `count` drops are made, then lifts; returns the drops made.
    int pour(int flavour, int count) {
        holdNozzle(flavour);
        // The frame of the touch already makes a drop, so it is counted before the loop; pour(3,
        // 1) never enters the loop.
        int made = newDrops();
        while (made < count) {
            frames(1);
            const int fresh = newDrops();
            EXPECT_LE(fresh, 1) << "one drop a frame";
            made += fresh;
            // Ends the loop if drops stop coming. The count returned then falls short of the one
            // asked for.
            if (runner->frames() > 100000) break;
        }
        lift();
        return made;
    }
    // Runs until every drop in the air has landed.
    void untilLanded() {
        // A drop needs about 66 frames from nozzle to landing, so 200 is ample. The assertion
        // below leaves just this helper, and the calling test runs on.
        for (int i = 0; i < 200 && !drops().empty(); ++i) frames(1);
        ASSERT_TRUE(drops().empty());
    }
};

TEST_F(Drink, BuildsTheMachineWithAnEmptyGlassUnderTheFirstNozzle) {
    start(1);
    EXPECT_FLOAT_EQ(view->getScaleY(), 0.8f);
    EXPECT_EQ(image(view->machine), "Machine_1.png");
    EXPECT_EQ(view->machine->getPosition(), Vec2(384, 512));
    EXPECT_EQ(view->machineTop->getParent(), view->machine);
    EXPECT_EQ(view->machineTop->getPosition(), Vec2(390, 545));
    for (int k = 1; k <= 4; ++k) {
        // Signs and nozzles stand 140 apart: x is 180, 320, 460 and 600.
        const float x = 180.0f + 140.0f * static_cast<float>(k - 1);
        eng::Sprite* sign = view->flavourSigns[static_cast<size_t>(k - 1)].get();
        EXPECT_EQ(image(sign), "Flavor_" + std::to_string(k) + ".png");
        EXPECT_EQ(sign->getPosition(), Vec2(x, 428));
        EXPECT_EQ(sign->getNumberOfRunningActions(), 1u) << "idle pulse";
        EXPECT_EQ(image(nozzle(k)), "Nozel_0.png");
        EXPECT_EQ(nozzle(k)->getPosition(), Vec2(x, 382));
    }
    EXPECT_EQ(view->glassBack->getPosition(), Vec2(183, 214));
    EXPECT_EQ(view->glassFront->getPosition(), Vec2(183, 214));
    // The liquid is a child of the back half, so the front half must be drawn above both for the
    // drink to look as if it is inside the glass.
    EXPECT_GT(view->glassFront->getLocalZOrder(), view->glassBack->getLocalZOrder());
    EXPECT_EQ(view->liquidBar->getParent(), view->glassBack);
    EXPECT_EQ(view->liquidBar->getPosition(), Vec2(65, 90));  // the middle of the glass
    // With its midpoint at y 0 and change along y alone, the bar keeps its full width and rises
    // from the bottom.
    EXPECT_EQ(view->liquidBar->getMidpoint(), Vec2(1, 0));
    EXPECT_EQ(view->liquidBar->getBarChangeRate(), Vec2(0, 1));
    EXPECT_EQ(image(view->liquidBar->getSprite()), "Liquid_1.png");
    EXPECT_EQ(percent(), 0.0f);
    EXPECT_EQ(view->nextButton->getScale(), 0.0f);
    // -1 means no nozzle is pouring, while the chosen flavour starts at index 0, the nozzle the
    // glass stands under.
    EXPECT_EQ(view->pouringIndex, -1);
    EXPECT_EQ(view->chosenIndex, 0);

    seconds(1.9);
    holdNozzle(1);  // not yet taken
    frames(10);
    EXPECT_TRUE(drops().empty());
    EXPECT_EQ(image(nozzle(1)), "Nozel_0.png");
}

TEST_F(Drink, TheFirstNozzleKeepsTheGlassAndPoursDropsOfItsFlavour) {
    start(1);
    untilTouchable();
    holdNozzle(1);
    EXPECT_EQ(game::whichLiquid, 1);
    EXPECT_EQ(view->pouringIndex, 0);
    EXPECT_EQ(image(nozzle(1)), "Nozel_1.png");
    EXPECT_EQ(view->glassBack->getPosition(), Vec2(183, 214));
    // One drop from the touch frame and nine from these frames make the ten expected below.
    frames(9);
    ASSERT_EQ(drops().size(), 10u);
    for (eng::Node* d : drops()) {
        EXPECT_EQ(image(d), "Paricle_Liquid_1.png");
        // Only the newest drop is held to 0.3; for the others the expected value is their own
        // scale.
        EXPECT_FLOAT_EQ(d->getScaleY(), d == drops().back() ? 0.3f : d->getScaleY());
        EXPECT_LT(d->getPositionY(), 366.1f);
    }
    lift();
    EXPECT_EQ(image(nozzle(1)), "Nozel_0.png");
    EXPECT_EQ(view->pouringIndex, -1);
    const size_t inTheAir = drops().size();
    frames(1);
    EXPECT_LE(drops().size(), inTheAir);  // no more drops; those falling still land
    untilLanded();
    // Each landed drop adds half a percent, so ten drops give 5 %.
    EXPECT_FLOAT_EQ(percent(), 0.5f * static_cast<float>(inTheAir));
}

// glassX is 183 + 140 * (flavour - 1), which keeps the glass 3 to the right of its nozzle's x.
struct FlavourCase {
    int flavour;
    float glassX;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct.
void PrintTo(const FlavourCase& c, std::ostream* os) { *os << "flavour " << c.flavour; }

// Drink already brings the GoogleTest fixture base, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class DrinkFlavour : public Drink, public ::testing::WithParamInterface<FlavourCase> {};

TEST_P(DrinkFlavour, AnotherNozzleEmptiesTheGlassAndMovesItUnderThatNozzle) {
    const FlavourCase& c = GetParam();
    start(1);
    untilTouchable();
    // Twenty drops make 10 %, a level that tells a kept glass from an emptied one.
    pour(1, 20);
    untilLanded();
    ASSERT_FLOAT_EQ(percent(), 10.0f);

    holdNozzle(c.flavour);
    EXPECT_EQ(game::whichLiquid, c.flavour);
    EXPECT_EQ(view->glassBack->getPositionX(), c.glassX);
    EXPECT_EQ(view->glassFront->getPositionX(), c.glassX);
    EXPECT_EQ(view->glassBack->getPositionY(), 214.0f);
    // Flavour 1 is already chosen and keeps its 10 %. The others read 0 because the new pour's
    // first drop is still falling.
    EXPECT_FLOAT_EQ(percent(), c.flavour == 1 ? 10.0f : 0.0f);
    EXPECT_EQ(image(view->liquidBar->getSprite()), "Liquid_" + std::to_string(c.flavour) + ".png");
    frames(2);
    EXPECT_EQ(image(drops().back()), "Paricle_Liquid_" + std::to_string(c.flavour) + ".png");
    EXPECT_EQ(drops().back()->getPosition(), game::ColdDrinkView::dropStart(c.flavour - 1));
    lift();

    // The same nozzle again keeps the glass and its level.
    untilLanded();
    // The three drops just poured have landed, giving 1.5 %, or 11.5 % for flavour 1. As the level
    // is not zero, a glass emptied by mistake would show.
    const float level = percent();
    holdNozzle(c.flavour);
    EXPECT_FLOAT_EQ(percent(), level);
    EXPECT_EQ(view->glassBack->getPositionX(), c.glassX);
    lift();
}

INSTANTIATE_TEST_SUITE_P(Nozzles, DrinkFlavour,
                         ::testing::Values(FlavourCase{1, 183}, FlavourCase{2, 323}, FlavourCase{3, 463},
                                           FlavourCase{4, 603}),
                         [](const auto& info) { return "Flavour" + std::to_string(info.param.flavour); });

TEST_F(Drink, SlidingOffTheNozzleStopsThePourAndSlidingBackDoesNotRestartIt) {
    start(1);
    untilTouchable();
    holdNozzle(2);
    frames(5);
    const eng::SoundHandle sound = view->fillSoundId;
    ASSERT_TRUE(playing(sound));
    const Vec2 on = pointOn(nozzle(2));
    // The two moves below end 2 inside and 2 beyond the right edge, so they pin the touch area to
    // the nozzle's box.
    const eng::Rect box = nozzle(2)->getBoundingBox();
    runner->move(kFinger, worldOf(nozzle(2), Vec2(box.maxX() - 2, box.midY())));  // still on it
    frames(1);
    EXPECT_EQ(newDrops(), 1);
    runner->move(kFinger, worldOf(nozzle(2), Vec2(box.maxX() + 2, box.midY())));  // off
    frames(1);
    EXPECT_EQ(newDrops(), 0);
    EXPECT_EQ(image(nozzle(2)), "Nozel_0.png");
    EXPECT_EQ(view->pouringIndex, -1);
    EXPECT_FALSE(playing(sound));

    runner->move(kFinger, on);  // back on
    // Watches ten frames, so that a pour restarting late would be caught too.
    for (int i = 0; i < 10; ++i) {
        frames(1);
        EXPECT_EQ(newDrops(), 0);
    }
    EXPECT_EQ(image(nozzle(2)), "Nozel_0.png");
    runner->up(kFinger, on);
    frames(1);
}

TEST_F(Drink, TwoHundredDropsFillTheGlassAndTheNextControlComesAfter198) {
    start(1);
    untilTouchable();
    // 197 drops make 98.5 %, the last step below the 99 % at which the next control appears. The
    // pours that follow use the same nozzle, so the level carries on from here.
    EXPECT_EQ(pour(3, 197), 197);
    untilLanded();
    EXPECT_FLOAT_EQ(percent(), 98.5f);
    EXPECT_EQ(view->nextButton->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(view->nextButton->getScale(), 0.0f);

    EXPECT_EQ(pour(3, 1), 1);
    untilLanded();
    EXPECT_FLOAT_EQ(percent(), 99.0f);
    EXPECT_EQ(view->nextButton->getNumberOfRunningActions(), 1u);
    seconds(1.0);
    EXPECT_NEAR(view->nextButton->getScale(), 1.1f, 0.02f);

    EXPECT_EQ(pour(3, 2), 2);
    untilLanded();
    EXPECT_FLOAT_EQ(percent(), 100.0f);
    // These thirty drops would add 15 %, so the level has to be capped at 100.
    EXPECT_EQ(pour(3, 30), 30);  // pouring goes on, the level stays
    untilLanded();
    EXPECT_FLOAT_EQ(percent(), 100.0f);
    // Still a single action: drops landing after 99 % must not start the control's animation
    // again.
    EXPECT_EQ(view->nextButton->getNumberOfRunningActions(), 1u);
}

TEST_F(Drink, DropsFallToTheDrinksSurfaceAndFillWhenTheyLand) {
    start(1);
    untilTouchable();
    holdNozzle(1);
    lift();
    ASSERT_EQ(drops().size(), 1u);  // made in the frame of the touch; the lift comes first in its frame
    // The fall takes 0.9 s (the glass is 180 high), the splash 0.2 s: 66 frames in all.
    frames(53);
    EXPECT_NEAR(drops().front()->getPositionY(), 214 - 90, 0.01f);  // on the empty glass's bottom
    // Eleven of the splash's twelve frames: the level must not change until the last one.
    frames(11);
    EXPECT_EQ(percent(), 0.0f);
    frames(1);
    EXPECT_FLOAT_EQ(percent(), 0.5f);
    EXPECT_TRUE(drops().empty());
}

TEST_F(Drink, ThePouringSoundRestartsEvery165Seconds) {
    start(1);
    untilTouchable();
    holdNozzle(4);
    std::vector<uint64_t> starts{runner->frames()};
    ASSERT_EQ(plays("drink fill sound.mp3"), 1);
    // At 60 frames a second, 1.65 s is 99 frames. Restarts fall at 99 and 198, and the next would
    // come at 297, so 240 frames hold exactly three starts.
    for (int i = 0; i < 240; ++i) {
        const int before = plays("drink fill sound.mp3");
        frames(1);
        if (plays("drink fill sound.mp3") > before) starts.push_back(runner->frames());
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1] - starts[0], 99u);
    EXPECT_EQ(starts[2] - starts[1], 99u);
    const eng::SoundHandle last = view->fillSoundId;
    EXPECT_EQ(audio().playingHandles().size(), 1u);  // each restart stopped the one before
    lift();
    EXPECT_FALSE(playing(last));
}

TEST_F(Drink, ANewPourRightAfterALiftIsHeardAtOnce) {
    start(1);
    untilTouchable();
    holdNozzle(1);
    // Far short of the 99 frames between restarts, so the second play must come from the new touch
    // and not from the running interval.
    frames(20);
    lift();
    holdNozzle(1);
    EXPECT_EQ(plays("drink fill sound.mp3"), 2);
    EXPECT_TRUE(playing(view->fillSoundId));
    lift();
}

TEST_F(Drink, ASecondFingerOnAnotherNozzleLeavesThePourAsItIs) {
    start(1);
    untilTouchable();
    holdNozzle(1);
    // The pour belongs to the finger that began it: neither the press nor the release of finger 2
    // may change it.
    runner->down(2, pointOn(nozzle(3)));
    frames(1);
    EXPECT_EQ(image(nozzle(1)), "Nozel_1.png");
    EXPECT_EQ(image(nozzle(3)), "Nozel_0.png");
    EXPECT_EQ(view->pouringIndex, 0);
    runner->up(2, pointOn(nozzle(3)));
    frames(1);
    EXPECT_EQ(view->pouringIndex, 0);
    EXPECT_EQ(image(nozzle(1)), "Nozel_1.png");
    lift();
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(image(nozzle(k)), "Nozel_0.png") << k;
}

// One way out of the station: the level to start in, the control to tap and the code the view must
// leave with.
struct ControlCase {
    int level;
    const char* control;
    int code;
};
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.control << " in level " << c.level; }

class DrinkControl : public Drink, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(DrinkControl, LeadsToItsStationAfterThePulse) {
    const ControlCase& c = GetParam();
    start(c.level);
    untilTouchable();
    const std::string which = c.control;
    eng::Sprite* control = which == "menu" ? view->menuButton : view->prevButton;
    if (which == "next") {
        // The next control has zero scale until the glass reaches 99 %, so this case fills it
        // first. Waiting for the landing also leaves no drops to upset the empty check below.
        pour(2, 200);
        untilLanded();
        control = view->nextButton;
    }
    tapOn(control);
    EXPECT_EQ(view->menuButton->getOpacity(), 254);
    tapOn(nozzle(1));  // busy: no pouring
    EXPECT_TRUE(drops().empty());
    EXPECT_EQ(codeLeftTo(), c.code);
}

// Previous gives 7 in each of the four levels, and next gives 3 in both the first and the last, so
// these codes do not depend on the level.
const ControlCase kControlCases[] = {
    {1, "menu", 2}, {1, "prev", 7}, {2, "prev", 7}, {3, "prev", 7}, {4, "prev", 7}, {1, "next", 3}, {4, "next", 3},
};
// Builds names such as nextLevel4. GoogleTest wants them unique and alphanumeric, so a control and
// level pair may appear just once.
INSTANTIATE_TEST_SUITE_P(Controls, DrinkControl, ::testing::ValuesIn(kControlCases), [](const auto& info) {
    return std::string(info.param.control) + "Level" + std::to_string(info.param.level);
});

TEST_F(Drink, TheBackKeyLeadsToLevelSelectionEvenDuringAPulseAndOnlyOnce) {
    start(1);
    untilTouchable();
    tapOn(view->prevButton);
    // The tapped control alone would leave with 7, so a 2 shows that the back key overrides a
    // pulse already running.
    runner->back();
    EXPECT_EQ(codeLeftTo(0.1), 2);
}

TEST_F(Drink, NextHandsTheFlavourAndTheFillToTheEatingTable) {
    start(2);
    untilTouchable();
    // Puts 15 % of another flavour in first. Changing nozzle must empty it, or the 199 drops that
    // follow would reach the cap instead of 99.5 %.
    pour(1, 30);
    untilLanded();
    pour(3, 199);
    untilLanded();
    ASSERT_FLOAT_EQ(percent(), 99.5f);
    tapOn(view->nextButton);
    // Both globals must be set by the tap itself, before the scene changes, since the eating table
    // is built from them.
    EXPECT_FLOAT_EQ(game::LiquidPercentage, 99.5f);
    EXPECT_EQ(game::whichLiquid, 3);
    ASSERT_EQ(codeLeftTo(), 3);
    ASSERT_TRUE(runner->runUntilScene("EatingView", 10.0));
    auto* table = runner->screenAs<game::EatingView>();
    EXPECT_EQ(image(table->liquidBar->getSprite()), "Liquid_3.png");
    // 99.5 rather than 100 proves that the table takes the poured level and does not simply show a
    // full glass.
    EXPECT_FLOAT_EQ(table->liquidBar->getPercentage(), 99.5f);
}

}  // namespace
}  // namespace serving_test
