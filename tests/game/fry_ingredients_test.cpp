// The frying station's carried items: oil bottle, food, salt and pepper.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "tests/game/fry_fixture.h"

namespace fry_test {
namespace {

using eng::Vec2;

// Carries the station's items with simulated fingers and checks their place, tag, opacity and
// sounds at counted frames, 60 to the second. An item is picked up by a touch and follows the
// moves; the station itself lets it go over the pan once its box covers this point, in the view's
// units, while the finger is still down. A release anywhere else sends it home. The steps build on
// each other: the pour unlocks the food, and the food in the pan unlocks the shakers, so each
// fixture first plays up to the state it needs. Times count from the drop or release frame, so one
// extra frame shifts the later checks.
constexpr Vec2 kDropPoint{386, 370};

// Each test starts on level 1 with the station taking touches and no oil poured: the bottle is
// usable and the food still locked.
class FryOil : public FryStation {
protected:
    void SetUp() override {
        start(1);
        untilPlayable();
    }
};

TEST_F(FryOil, PickedBottleFollowsTheFingerAndItsCapJumpsAside) {
    // Taken before the touch, because the bottle moves with the finger from then on and the path
    // below needs a fixed start.
    const Vec2 from = mid(view->oilBottle);
    runner.down(kFinger, design(from));
    frames(1);
    // Tag 10 with z-order 15 marks a carried bottle; a release or a drop gives it tag 1 and
    // z-order 5. The tests read the pair as its state.
    EXPECT_EQ(view->oilBottle->getTag(), 10);
    EXPECT_EQ(view->oilBottle->getLocalZOrder(), 15);
    // dragStart holds the place of rest, not the touch point. It is where the bottle has to slide
    // back to below.
    EXPECT_EQ(view->dragStart, Vec2(166, 717));
    seconds(0.5);
    EXPECT_TRUE(near(view->oilCap->getPosition(), Vec2(90, 590)));

    const Vec2 to(560, 820);
    // Six equal steps, each with its own frame. The path rises from y 717 to 820, away from the
    // pan point at y 370, so the bottle is still carried when the finger lifts.
    for (int i = 1; i <= 6; ++i) {
        runner.move(kFinger, design(from + (to - from) * (i / 6.0f)));
        frames(1);
    }
    EXPECT_TRUE(near(view->oilBottle->getPosition(), to, 0.05f));  // exactly at the finger

    runner.up(kFinger, design(to));
    frames(1);
    EXPECT_EQ(view->oilBottle->getTag(), 1);
    EXPECT_EQ(view->oilBottle->getLocalZOrder(), 5);
    seconds(0.5);
    EXPECT_TRUE(near(view->oilBottle->getPosition(), Vec2(166, 717)));
    EXPECT_TRUE(near(view->oilCap->getPosition(), Vec2(166, 823)));
    // Opacity 254 means locked and 255 usable, a difference the eye cannot see. A bottle brought
    // back without a pour must leave the food locked.
    EXPECT_EQ(view->food->getOpacity(), 254);

    dragTo(view->oilBottle, Vec2(600, 800));  // free again after its return
    // Two pick-ups, two sounds: the carry above and this drag. The slide home adds none.
    EXPECT_EQ(plays("Tap Button2.mp3"), 2);
}

TEST_F(FryOil, BottleDropsAsSoonAsItsBoxCoversTheMiddleOfThePan) {
    // The bottle's middle is at the finger, so its lower edge is half its height below. A finger
    // at 370 + halfH + 1 leaves that edge at 371, just short of the point; 2 units lower it is at
    // 369 and the point is inside.
    const float halfH = view->oilBottle->getBoundingBox().size.height / 2;
    const Vec2 from = mid(view->oilBottle);
    const Vec2 above(kDropPoint.x, kDropPoint.y + halfH + 1);  // box bottom 1 unit above the point
    runner.down(kFinger, design(from));
    frames(1);
    runner.move(kFinger, design((from + above) * 0.5f));
    frames(1);
    runner.move(kFinger, design(above));
    frames(1);
    EXPECT_EQ(view->oilBottle->getTag(), 10);
    EXPECT_EQ(plays("Rub Sound5.mp3"), 0);
    runner.move(kFinger, design(above - Vec2(0, 2)));  // now it covers the point
    frames(1);
    EXPECT_EQ(view->oilBottle->getTag(), 1);
    EXPECT_EQ(view->oilBottle->getLocalZOrder(), 5);
    // The station has already let the bottle go, so this lift must not send it home: half a second
    // later it has to be tipped at its pouring place, not at (166, 717).
    runner.up(kFinger, design(above - Vec2(0, 2)));
    frames(1);
    seconds(0.5);
    EXPECT_TRUE(near(view->oilBottle->getPosition(), Vec2(496, 545)));
    EXPECT_NEAR(view->oilBottle->getRotation(), -60.0f, 0.01f);
}

TEST_F(FryOil, PourEnablesTheFoodExactlyFiveSecondsAfterTheDrop) {
    runner.down(kFinger, design(mid(view->oilBottle)));
    frames(1);
    runner.move(kFinger, design(Vec2(300, 500)));
    frames(1);
    runner.move(kFinger, design(kDropPoint));  // the drop frame
    frames(1);
    // All the times below count from the drop frame, so the test ends here if the drop did not
    // happen in it.
    ASSERT_EQ(view->oilBottle->getTag(), 1);
    // No frame is run for the lift alone. An extra one would shift each check below by 1/60 s.
    runner.up(kFinger, design(kDropPoint));

    frames(29);  // 0.5 s after the drop frame, less one
    EXPECT_EQ(plays("Rub Sound5.mp3"), 0);
    frames(1);
    EXPECT_EQ(plays("Rub Sound5.mp3"), 1);
    EXPECT_EQ(spritesOf("Oil_Pour_1.png").size(), 1u);
    EXPECT_EQ(spritesOf("Oil_Pour_2.png").size(), 1u);
    for (auto& layer : view->oilLayers) EXPECT_EQ(layer->getScale(), 0.0f);  // spreading starts at 1 s

    // 30 frames have run since the drop, so 269 more end at frame 299, the last one in which the
    // food must still be locked.
    frames(300 - 30 - 1);  // 5 s less one frame
    EXPECT_EQ(view->food->getOpacity(), 254);
    EXPECT_EQ(plays("Sparkle4.mp3"), 0);
    for (auto& layer : view->oilLayers) EXPECT_NEAR(layer->getScale(), 1.0f, 0.01f);
    frames(1);
    EXPECT_EQ(view->food->getOpacity(), 255);
    EXPECT_EQ(plays("Sparkle4.mp3"), 1);

    seconds(0.5);
    EXPECT_TRUE(near(view->oilBottle->getPosition(), Vec2(166, 717)));
    EXPECT_NEAR(view->oilBottle->getRotation(), 0.0f, 0.01f);
    EXPECT_TRUE(near(view->oilCap->getPosition(), Vec2(166, 823)));
    EXPECT_TRUE(spritesOf("Oil_Pour_1.png").empty());
    EXPECT_TRUE(spritesOf("Oil_Pour_2.png").empty());

    // The count is taken just before the drag, so the pick-up sound already played does not
    // matter.
    const int taps = plays("Tap Button2.mp3");
    dragTo(view->oilBottle, Vec2(386, 370));  // parked for good
    EXPECT_EQ(plays("Tap Button2.mp3"), taps);
    EXPECT_TRUE(near(view->oilBottle->getPosition(), Vec2(166, 717)));
}

TEST_F(FryOil, PourStreamHalvesTakeTurns) {
    dropOnPan(view->oilBottle);
    // Late enough for both halves to be there: the pour shows them from 0.5 s after the drop.
    seconds(1.05);
    const auto top = spritesOf("Oil_Pour_1.png");
    const auto bottom = spritesOf("Oil_Pour_2.png");
    ASSERT_EQ(top.size(), 1u);
    ASSERT_EQ(bottom.size(), 1u);
    EXPECT_EQ(top[0]->getAnchorPoint(), Vec2(1, 1));
    EXPECT_EQ(bottom[0]->getAnchorPoint(), Vec2(0, 0));
    for (int i = 0; i < 12; ++i) {
        // Comparing the two answers with "not equal" demands that exactly one half is fully
        // opaque. Twelve looks, 3 frames apart, span 33 frames, a little over half a second.
        EXPECT_NE(top[0]->getOpacity() == 255, bottom[0]->getOpacity() == 255) << "frame " << i;
        frames(3);
    }
}

// A touch on a bottle in mid-air must not replace the remembered place of rest with the place in
// the air, or the bottle would return to the wrong spot.
TEST_F(FryOil, SecondFingerOnTheCarriedBottleKeepsItsWayHome) {
    // The false leaves the first finger down at the end of the drag; it lifts only after the
    // second has taken hold.
    dragTo(view->oilBottle, Vec2(600, 850), false);
    runner.down(2, design(mid(view->oilBottle)));  // a second finger takes it over mid-air
    frames(1);
    EXPECT_EQ(view->oilBottle->getTag(), 10);
    // The lift of the first finger alone sends the bottle home. Its place is checked while the
    // second finger is still down.
    runner.up(kFinger, design(Vec2(600, 850)));
    frames(1);
    seconds(0.5);
    EXPECT_TRUE(near(view->oilBottle->getPosition(), Vec2(166, 717)));
    runner.up(2, design(Vec2(600, 850)));
    frames(1);
}

// ---- The food ---------------------------------------------------------------------------------------

class FryEggDrop : public FryStation {
protected:
    // The oil comes first because the food does not answer a touch before it is poured.
    void SetUp() override {
        start(1);
        untilPlayable();
        pourOil();
    }
    // Returns in the drop frame itself, so a test can count its frames from 0.
    void dropEgg() { dropNow(view->food); }
};

TEST_F(FryEggDrop, EggIsCarriedFortyUnitsAboveTheFinger) {
    const Vec2 from = mid(view->food);
    runner.down(kFinger, design(from));
    frames(1);
    runner.move(kFinger, design(Vec2(600, 860)));
    frames(1);
    EXPECT_TRUE(near(view->food->getPosition(), Vec2(600, 900), 0.05f));
    runner.up(kFinger, design(Vec2(600, 860)));
    // One frame takes the lift and 30 more cover the half-second slide back to the plate.
    frames(31);
    EXPECT_TRUE(near(view->food->getPosition(), Vec2(353, 626)));
}

// The frame counts add up from the drop: 30 for the crack, 48 and 54 for the falling yolk, 60 and
// 66 for the growing egg, 78 for the frying step. Changing one count moves all the checks after
// it.
TEST_F(FryEggDrop, EggCracksOverThePanAndTheShellGoesBack) {
    dropEgg();
    EXPECT_NE(view->food->getNumberOfRunningActions(), 0u);

    frames(29);  // 0.5 s less one frame
    EXPECT_EQ(image(view->food), "Egg_1.png");
    EXPECT_EQ(plays("Egg drop sound.mp3"), 0);
    // The yolk is in place before the crack, hidden by scale 0. Its pointer is kept to see the
    // same sprite jump to scale 1 one frame later.
    const auto yolks = spritesOf("Egg_Yough_5.png");
    ASSERT_EQ(yolks.size(), 1u);
    EXPECT_EQ(yolks[0]->getScale(), 0.0f);
    EXPECT_EQ(yolks[0]->getPosition(), Vec2(403, 478));
    frames(1);  // 0.5 s
    EXPECT_EQ(image(view->food), "Egg_2.png");
    EXPECT_TRUE(near(view->food->getPosition(), Vec2(437, 620)));
    EXPECT_EQ(plays("Egg drop sound.mp3"), 1);
    EXPECT_EQ(yolks[0]->getScale(), 1.0f);

    frames(18);  // 0.8 s: the yolk falls frame by frame
    EXPECT_EQ(spritesOf("Egg_Yough_4.png").size(), 1u);
    frames(6);  // 0.9 s
    EXPECT_EQ(image(view->panContent), "Egg_Yough_6.png");
    EXPECT_EQ(view->panContent->getScale(), 0.0f);
    frames(6);  // 1.0 s: the yolk is gone, the egg grows in the pan
    // The fall changes the yolk's picture, so all five names are counted; a search for one could
    // miss a leftover showing another.
    EXPECT_EQ(spritesOf("Egg_Yough_1.png").size() + spritesOf("Egg_Yough_2.png").size() +
                  spritesOf("Egg_Yough_3.png").size() + spritesOf("Egg_Yough_4.png").size() +
                  spritesOf("Egg_Yough_5.png").size(),
              0u);
    // The egg grows from 0 at 0.9 s to full size at 1.1 s, so about half is due here. The bounds
    // leave room for a frame either way.
    EXPECT_GT(view->panContent->getScale(), 0.3f);
    EXPECT_LT(view->panContent->getScale(), 0.7f);
    frames(6);  // 1.1 s
    EXPECT_FLOAT_EQ(view->panContent->getScale(), 1.0f);

    frames(11);  // 1.3 s less one frame
    EXPECT_EQ(view->stoveKnob->getOpacity(), 254);
    EXPECT_EQ(image(view->food), "Egg_2.png");
    frames(1);  // 1.3 s: the frying step
    EXPECT_EQ(image(view->food), "Egg_3.png");
    EXPECT_TRUE(near(view->food->getPosition(), Vec2(353, 626)));
    for (eng::Sprite* s : {view->stoveKnob, view->saltShaker, view->pepperShaker}) EXPECT_EQ(s->getOpacity(), 255);
    EXPECT_EQ(plays("Sparkle4.mp3"), 2);  // the pour's and the frying step's
    seconds(0.2);
    EXPECT_NEAR(view->progressBack->getScale(), 1.0f, 0.01f);

    const int taps = plays("Tap Button2.mp3");
    tapOn(view->food);  // the empty shell stays on the plate for good
    EXPECT_EQ(plays("Tap Button2.mp3"), taps);
}

// The levels whose food jumps into the pan whole; the egg of level 1 cracks instead and has its
// own test. The raw picture is expected in the pan, and plateScale while the food is carried.
struct JumpCase {
    int level;
    const char* raw;
    float plateScale;
};
// GoogleTest finds this function by its name and argument type, and prints the level in place of
// the struct's raw bytes.
void PrintTo(const JumpCase& c, std::ostream* os) { *os << "level " << c.level; }
const JumpCase kJumpCases[] = {{2, "Meet_1.png", 1.0f}, {3, "SW_Tikki_1.png", 0.6f}, {4, "HotDog_1.png", 0.6f}};

class FryFoodJump : public FryStation, public ::testing::WithParamInterface<JumpCase> {
protected:
    void SetUp() override {
        start(GetParam().level);
        untilPlayable();
        pourOil();
    }
};

TEST_P(FryFoodJump, FoodJumpsIntoThePanInHalfASecondAtItsPlateScale) {
    const JumpCase& c = GetParam();
    const Vec2 from = mid(view->food);
    runner.down(kFinger, design(from));
    frames(1);
    // This first move stays clear of the pan, so the scale can be read while the food is still
    // carried.
    runner.move(kFinger, design(Vec2(600, 860)));
    frames(1);
    EXPECT_FLOAT_EQ(view->food->getScale(), c.plateScale);  // carried at its plate scale
    runner.move(kFinger, design(Vec2(450, 500)));
    frames(1);
    // The food hangs 40 units above the finger, so a finger at (386, 330) brings it to (386, 370),
    // right on the drop point.
    runner.move(kFinger, design(kDropPoint - Vec2(0, 40)));
    frames(1);
    ASSERT_EQ(view->food->getTag(), 1);
    runner.up(kFinger, design(kDropPoint - Vec2(0, 40)));
    EXPECT_EQ(image(view->panContent), c.raw);

    frames(29);
    EXPECT_EQ(view->panContent->getScale(), 0.0f);
    EXPECT_EQ(plays("PutSound.mp3"), 0);
    EXPECT_EQ(view->stoveKnob->getOpacity(), 254);
    frames(1);  // 0.5 s
    EXPECT_EQ(view->panContent->getScale(), 1.0f);
    // The plate's food is put far off the screen, not removed, so the view's pointer to it can
    // still be read.
    EXPECT_EQ(view->food->getPosition(), Vec2(100000, 100000));
    EXPECT_EQ(plays("PutSound.mp3"), 1);
    EXPECT_EQ(view->stoveKnob->getOpacity(), 255);
    EXPECT_EQ(view->saltShaker->getOpacity(), 255);
}

INSTANTIATE_TEST_SUITE_P(Levels, FryFoodJump, ::testing::ValuesIn(kJumpCases),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// ---- Salt and pepper --------------------------------------------------------------------------------

class FrySeasoning : public FryStation {
protected:
    void SetUp() override {
        start(1);
        untilFrying();
    }
    // The shaker's first child, so there has to be one. Its opacity is 0 while the shaker is away
    // and returns to 255 about 0.1 s after it is home.
    static eng::Node* layerOf(eng::Sprite* shaker) { return shaker->getChildren().front(); }
};

TEST_F(FrySeasoning, EveryShakeMakesAGrainThatLandsNearTheOilAndFades) {
    for (int shake = 0; shake < 3; ++shake) {
        // A grain of the round before may still be fading, so the new count is compared with this
        // one and not with 1.
        const size_t before = spritesOf("SaltUse.png").size();
        dropOnPan(view->saltShaker);  // the drop happened in the last moves
        const auto grains = spritesOf("SaltUse.png");
        ASSERT_EQ(grains.size(), before + 1);
        eng::Sprite* grain = grains.back();
        EXPECT_EQ(grain->getPosition(), Vec2(396, 511));
        EXPECT_FLOAT_EQ(grain->getScale(), 0.4f);
        EXPECT_EQ(grain->getOpacity(), 0);

        seconds(0.9);
        // The landing place varies by up to 60 units each way around (387, 373). It is kept so the
        // later check can tell that the grain lies still.
        const Vec2 landed = grain->getPosition();
        EXPECT_LE(std::fabs(landed.x - 387), 60.0f);
        EXPECT_LE(std::fabs(landed.y - 373), 60.0f);
        EXPECT_FLOAT_EQ(grain->getScale(), 1.0f);
        EXPECT_EQ(grain->getOpacity(), 255);
        EXPECT_EQ(grain->getLocalZOrder(), 3);
        seconds(1.4);  // 2.3 s after the shake: still whole
        EXPECT_EQ(grain->getOpacity(), 255);
        EXPECT_EQ(grain->getPosition(), landed);
        seconds(1.2);  // 3.5 s: fading (or already gone)
        const auto now = spritesOf("SaltUse.png");
        // The grain may have been removed by now, so its pointer is looked up among the present
        // sprites before it is read.
        if (std::find(now.begin(), now.end(), grain) != now.end()) {
            EXPECT_LT(grain->getOpacity(), 255);
        }
        EXPECT_TRUE(near(view->saltShaker->getPosition(), Vec2(552, 670)));  // back and free again
    }
    EXPECT_EQ(plays("salt drop sound.mp3"), 3);
    seconds(1.0);  // 4.5 s after the last shake began
    EXPECT_TRUE(spritesOf("SaltUse.png").empty());
}

TEST_F(FrySeasoning, ShakeTipsTheShakerOverThePanAndBringsItBack) {
    dropNow(view->pepperShaker);
    EXPECT_EQ(spritesOf("PepperUse.png").size(), 1u);
    EXPECT_EQ(layerOf(view->pepperShaker)->getOpacity(), 0);
    seconds(0.5);
    EXPECT_TRUE(near(view->pepperShaker->getPosition(), Vec2(426, 587), 0.5f));
    EXPECT_NEAR(view->pepperShaker->getRotation(), -160.0f, 0.5f);
    // 0.5 + 0.98 is just short of the 1.5 s at which the shaker is home; the child layer must stay
    // hidden until then and fade in only afterwards.
    seconds(0.98);  // 1.48 s
    EXPECT_EQ(layerOf(view->pepperShaker)->getOpacity(), 0);
    seconds(0.02);  // 1.5 s
    EXPECT_TRUE(near(view->pepperShaker->getPosition(), Vec2(665, 650)));
    EXPECT_NEAR(view->pepperShaker->getRotation(), 0.0f, 0.01f);
    EXPECT_LT(layerOf(view->pepperShaker)->getOpacity(), 255);
    seconds(0.1);  // 1.6 s
    EXPECT_EQ(layerOf(view->pepperShaker)->getOpacity(), 255);
    EXPECT_EQ(plays("salt drop sound.mp3"), 1);
}

TEST_F(FrySeasoning, ShakerLetGoAwayFromThePanSlidesBack) {
    const Vec2 away(650, 900);
    dragTo(view->saltShaker, away, false);
    EXPECT_EQ(layerOf(view->saltShaker)->getOpacity(), 0);
    runner.up(kFinger, design(away));
    frames(1);  // released in this frame
    EXPECT_EQ(view->saltShaker->getTag(), 1);
    // The layer waits for the half-second slide to end and then fades in over about 0.1 s. One
    // look during the slide, one in the fade and one after it fix that order.
    frames(28);  // 0.48 s
    EXPECT_EQ(layerOf(view->saltShaker)->getOpacity(), 0);
    frames(2);  // 0.5 s
    EXPECT_TRUE(near(view->saltShaker->getPosition(), Vec2(552, 670)));
    frames(5);  // 0.58 s: fading in
    EXPECT_GT(layerOf(view->saltShaker)->getOpacity(), 0);
    EXPECT_LT(layerOf(view->saltShaker)->getOpacity(), 255);
    frames(1);  // 0.59 s
    EXPECT_EQ(layerOf(view->saltShaker)->getOpacity(), 255);
    EXPECT_TRUE(spritesOf("SaltUse.png").empty());
    EXPECT_EQ(plays("salt drop sound.mp3"), 0);
}

TEST_F(FrySeasoning, ShakersStillWorkOnceTheFoodIsFried) {
    tapOn(view->stoveKnob);
    seconds(10.0);
    ASSERT_FLOAT_EQ(percent(), 100.0f);
    dropOnPan(view->saltShaker);
    EXPECT_EQ(spritesOf("SaltUse.png").size(), 1u);
}

TEST_F(FrySeasoning, AnotherFingerSwitchesTheStoveWhileAShakerIsCarriedAndTouchesNothingElse) {
    const Vec2 away(650, 900);
    dragTo(view->saltShaker, away, false);
    const eng::Vec2 knob = design(mid(view->stoveKnob));
    runner.down(2, knob);
    frames(1);
    EXPECT_EQ(view->stoveKnob->getTag(), 10);  // on
    EXPECT_TRUE(stoveEffectsOn());
    runner.move(2, knob + Vec2(40, 40));
    frames(1);
    runner.up(2, knob + Vec2(40, 40));
    frames(1);
    EXPECT_EQ(view->saltShaker->getTag(), 10);  // still carried, where the first finger left it
    // A shaker hangs 40 units above its finger as the food does: finger at (650, 900), shaker at
    // (650, 940). The second finger's move by (40, 40) must not pull it along.
    EXPECT_TRUE(near(view->saltShaker->getPosition(), away + Vec2(0, 40)));
    // Nothing else answers it: the pepper shaker stays where it is.
    runner.down(2, design(mid(view->pepperShaker)));
    frames(1);
    // Tag -1 is a shaker not picked up so far; it would be 10 if the second finger had taken it.
    EXPECT_EQ(view->pepperShaker->getTag(), -1);
    runner.up(2, design(mid(view->pepperShaker)));
    frames(7);             // past the knob's guard
    runner.down(2, knob);  // and off again
    frames(1);
    runner.up(2, knob);
    frames(1);
    EXPECT_EQ(view->stoveKnob->getTag(), 1);
    runner.up(kFinger, design(away));
    seconds(0.6);
    EXPECT_TRUE(near(view->saltShaker->getPosition(), Vec2(552, 670)));
}

}  // namespace
}  // namespace fry_test
