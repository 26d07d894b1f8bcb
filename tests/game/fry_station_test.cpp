// The frying station's frame, stove, frying progress, completion and controls.
#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>

#include "engine/platform/Runner.h"
#include "engine/render/ImageCodec.h"
#include "game/stations/FryLayout.h"
#include "tests/game/fry_fixture.h"

namespace fry_test {
namespace {

using eng::Vec2;

// Plays the station from its entrance to the change of screen, checking the view, the recorded
// sounds and the loading screen's code after counted stretches of time. The rows of this type hold
// what differs between levels, and the FryLevel tests run once for each row; the other tests use
// level 1 alone. The steps have a fixed order: touches count from about 2 s on, the oil unlocks
// the food, the food unlocks the knob, and the lit stove fills the bar. The full bar brings the
// cooked picture and the next control, and locks the knob again.
struct LevelCase {
    int level;
    const char* raw;
    float plateScale;
    const char* cooked;
    int next;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << "level " << c.level; }
const LevelCase kLevelCases[] = {
    {1, "Egg_1.png", 1.0f, "Egg_Yough_7.png", 7},
    {2, "Meet_1.png", 1.0f, "Meet_2.png", 7},
    {3, "SW_Tikki_1.png", 0.6f, "SW_Tikki_2.png", 5},
    {4, "HotDog_1.png", 0.6f, "HotDog_2.png", 4},
};

// There is no SetUp here: each test calls start itself with the level of its row, and has to do so
// before it reads the view.
class FryLevel : public FryStation, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(FryLevel, BuildsTheStationAndPopsTheItemsIn) {
    const LevelCase& c = GetParam();
    start(c.level);
    EXPECT_FLOAT_EQ(view->getScaleY(), 0.8f);
    // The pan starts off the screen on the left and slides 1000 units, from x -616 to 384, in the
    // first second.
    EXPECT_EQ(view->pan->getPosition(), Vec2(-616, 399));
    EXPECT_EQ(image(view->food), c.raw);
    EXPECT_EQ(view->food->getPosition(), Vec2(353, 626));
    EXPECT_EQ(view->menuButton->getPosition(), Vec2(60, 1094));
    EXPECT_EQ(view->nextButton->getPosition(), Vec2(708, 1094));
    EXPECT_EQ(view->progressBack->getPosition(), Vec2(384, 1094));
    EXPECT_EQ(view->oilLayers.size(), 3u);
    // The oil layers exist from the start at scale 0; the pour only makes them grow.
    for (auto& layer : view->oilLayers) {
        EXPECT_EQ(layer->getScale(), 0.0f);
        EXPECT_EQ(layer->getOpacity(), 100);
    }
    // Opacity 254 stands for locked and 255 for usable. At the start the bottle is free, while
    // these four wait for their step.
    for (eng::Sprite* locked : {view->food, view->stoveKnob, view->saltShaker, view->pepperShaker})
        EXPECT_EQ(locked->getOpacity(), 254) << image(locked);
    EXPECT_EQ(view->oilBottle->getOpacity(), 255);

    // The entrance runs in order: the pan arrives within 1 s, its front fades in by 2 s, and the
    // items have popped to full size by 2.4 s.
    seconds(1.0);
    EXPECT_NEAR(view->pan->getPositionX(), 384, 0.01);
    EXPECT_EQ(view->panFront->getOpacity(), 0);
    seconds(1.0);
    EXPECT_EQ(view->panFront->getOpacity(), 255);
    seconds(0.4);
    EXPECT_FLOAT_EQ(view->oilBottle->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(view->plate->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(view->food->getScale(), c.plateScale);
    EXPECT_FLOAT_EQ(view->pepperShaker->getScale(), 1.0f);
    // These two stay at scale 0 through the entrance; the bar pops in with the frying step and the
    // control once the food is done.
    EXPECT_EQ(view->nextButton->getScale(), 0.0f);
    EXPECT_EQ(view->progressBack->getScale(), 0.0f);
}

TEST_P(FryLevel, FriedAt99ShowsTheCookedFoodAndPulsesTheNextControl) {
    const LevelCase& c = GetParam();
    start(c.level);
    untilFrying();
    ASSERT_EQ(view->stoveKnob->getOpacity(), 255);
    tapOn(view->stoveKnob);  // on
    const eng::SoundHandle loop = view->fryingSoundId;
    // The bar gains 1 every 0.1 s, so 9.7 s bring it to about 97, still short of the 99 that ends
    // the frying.
    seconds(9.7);  // 97 ticks and some
    EXPECT_LT(percent(), 99.0f);
    EXPECT_TRUE(playing(loop));
    EXPECT_NE(image(view->panContent), c.cooked);

    // Single frames, so the checks below see the very frame in which the food is done. The limit
    // of 60 frames ends the loop if the bar stands still.
    for (int i = 0; i < 60 && percent() < 99.0f; ++i) frames(1);
    // The loop waits for 99 but finds 100: reaching 99 ends the frying and fills the bar at once.
    EXPECT_FLOAT_EQ(percent(), 100.0f);
    EXPECT_TRUE(audio().playingHandles().empty());
    EXPECT_EQ(view->stoveKnob->getTag(), 1);
    EXPECT_EQ(view->stoveKnob->getOpacity(), 254);
    EXPECT_EQ(image(view->stoveKnob), "Stove_3.png");
    EXPECT_EQ(image(view->panContent), c.cooked);
    EXPECT_EQ(view->progressBack->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(stoveEffectsOn());  // they stop with the station-complete effect

    seconds(1.0);
    EXPECT_NEAR(view->nextButton->getScale(), 1.1f, 0.05f);
    seconds(0.9);
    EXPECT_TRUE(stoveEffectsOn());
    EXPECT_EQ(plays("Sparkle9.mp3"), 0);
    // The station-complete effect is due 2 s after the food is done. At 1.9 s it must not have
    // come; the extra frame steps past the border itself.
    seconds(0.1);
    frames(1);
    EXPECT_NEAR(view->nextButton->getScale(), 1.0f, 0.05f);
    EXPECT_TRUE(stoveEffectsOff());
    EXPECT_EQ(plays("Sparkle9.mp3"), 1);
    bool completeEffect = false;
    // The effect is recognised among the children by its kind, its z-order of 1000 and its place.
    // The cast gives null for other nodes, which ends the condition early.
    for (eng::Node* n : view->getChildren())
        if (dynamic_cast<eng::ParticleSystem*>(n) && n->getLocalZOrder() == 1000 && n->getPosition() == Vec2(384, 512))
            completeEffect = true;
    EXPECT_TRUE(completeEffect);

    tapOn(view->stoveKnob);  // locked for good
    EXPECT_EQ(image(view->stoveKnob), "Stove_3.png");
    EXPECT_FLOAT_EQ(percent(), 100.0f);
}

// Sum of the three channels: falls as the food warms from white toward its cooked colour.
int brightness(eng::Color3B c) { return c.r + c.g + c.b; }

TEST_P(FryLevel, TheRawFoodWarmsStepByStepWhileTheBarGrows) {
    const LevelCase& c = GetParam();
    start(c.level);
    untilFrying();
    EXPECT_EQ(view->panContent->getColor(), (eng::Color3B{255, 255, 255})) << "raw, in its own colours";
    tapOn(view->stoveKnob);  // on
    int last = brightness(view->panContent->getColor());
    // Looks at about 20, 40, 60 and 80 percent, all before the picture changes at 99. Each has to
    // be darker than the one before, so a tint that stands still fails too.
    for (int step = 0; step < 4; ++step) {
        seconds(2.0);
        const int now = brightness(view->panContent->getColor());
        EXPECT_LT(now, last) << "no warmer after " << (step + 1) * 2 << " s";
        last = now;
    }
    // The expected colour is worked out from the bar's present value, so the few extra frames of
    // the taps do not matter.
    EXPECT_EQ(view->panContent->getColor(), game::fry::warmTint(c.level, percent(), game::fry::kFriedAt));
    tapOn(view->stoveKnob);  // off: the warming waits with the bar
    const eng::Color3B paused = view->panContent->getColor();
    seconds(1.0);
    EXPECT_EQ(view->panContent->getColor(), paused);
    EXPECT_NE(image(view->panContent), c.cooked);
    seconds(0.2);
    tapOn(view->stoveKnob);  // on again, until fried
    // About 20 percent is left, some 2 s of frying; 400 frames, over 6 s, is only a limit against
    // an endless wait.
    for (int i = 0; i < 400 && percent() < 99.0f; ++i) frames(1);
    EXPECT_EQ(image(view->panContent), c.cooked);
    EXPECT_EQ(view->panContent->getColor(), (eng::Color3B{255, 255, 255})) << "the cooked picture is not tinted";
}

// The mean colour of a built picture's opaque pixels.
struct Mean {
    double r = 0, g = 0, b = 0;
};
// Averages the colour of a picture from the asset folder. A failed decode is recorded as a test
// failure but does not stop the function, so the code after it must cope with an empty picture.
Mean meanColour(const std::string& name) {
    std::ifstream in(std::string(PP_ASSET_DIR) + "/" + name, std::ios::binary);
    // The brackets around the first iterator are needed: without them the line would declare a
    // function, not a vector.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eng::DecodedImage img;
    std::string reason;
    EXPECT_TRUE(eng::decodePng(bytes, img, reason)) << name << ": " << reason;
    Mean m;
    double n = 0;
    // Adding 3 to i, rather than taking 3 from the size, keeps the test right for an empty
    // picture: the size is unsigned, and 0 - 3 would wrap to a huge number.
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
        const double a = img.rgba[i + 3];
        if (a < 200) continue;  // premultiplied: only nearly opaque pixels, their colour undone
        // Brings back the colour before it was multiplied by alpha: a stored 100 at alpha 200
        // becomes 100 * 255 / 200 = 127.5.
        m.r += img.rgba[i] * 255.0 / a;
        m.g += img.rgba[i + 1] * 255.0 / a;
        m.b += img.rgba[i + 2] * 255.0 / a;
        ++n;
    }
    // With no pixel counted the zeros stay, which avoids a division by 0.
    if (n > 0) m = {m.r / n, m.g / n, m.b / n};
    return m;
}
// Straight-line distance between two colours, from 0 for equal ones to about 441 between black and
// white.
double distance(Mean a, Mean b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

TEST_P(FryLevel, TheWarmestTintMakesTheSwapToTheCookedPictureASmallStep) {
    const LevelCase& c = GetParam();
    // The egg lies on the plate in its shell but in the pan as Egg_Yough_6, so level 1 has to
    // compare the pan's picture and not its raw one.
    const char* rawInPan = c.level == 1 ? "Egg_Yough_6.png" : c.raw;
    const Mean raw = meanColour(rawInPan), cooked = meanColour(c.cooked);
    // 98 is the last whole step before the change at 99, so this is the strongest tint the raw
    // food gets.
    const eng::Color3B t = game::fry::warmTint(c.level, 98, game::fry::kFriedAt);
    // A tint multiplies each channel: 200 under a tint of 204 is drawn as 200 * 204 / 255 = 160.
    const Mean warmed{raw.r * t.r / 255.0, raw.g * t.g / 255.0, raw.b * t.b / 255.0};
    // The tint must take away more than half of the jump. If raw and cooked were 80 apart, the
    // warmed food would have to be less than 40 from the cooked one.
    EXPECT_LT(distance(warmed, cooked), 0.5 * distance(raw, cooked))
        << rawInPan << " warmed is still far from " << c.cooked;
}

TEST_P(FryLevel, NextControlLeadsOnAfterItsPulse) {
    const LevelCase& c = GetParam();
    start(c.level);
    untilFrying();
    tapOn(view->stoveKnob);
    seconds(10.0);
    ASSERT_FLOAT_EQ(percent(), 100.0f);
    // After this second the control has grown to about full size and can be tapped; the complete
    // effect, due at 2 s, need not be awaited.
    seconds(1.0);

    tapOn(view->nextButton);
    EXPECT_EQ(plays("nextClick.mp3"), 1);
    EXPECT_EQ(view->menuButton->getOpacity(), 254);
    tapOn(view->menuButton);  // ignored during the pulse
    EXPECT_EQ(plays("Tap Button.mp3"), 0);
    seconds(0.5);
    EXPECT_EQ(runner.screen(), view);
    seconds(0.1);
    ASSERT_NE(loading(), nullptr);
    EXPECT_EQ(loading()->sceneCode, c.next);
}

INSTANTIATE_TEST_SUITE_P(Levels, FryLevel, ::testing::ValuesIn(kLevelCases),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// ---- Level 1 fixture: the frame and the stove do not depend on the level ----------------------------

class FryEgg : public FryStation {
protected:
    void SetUp() override { start(1); }
};

TEST_F(FryEgg, TouchesAndTheBackKeyInTheFirstTwoSecondsDoNothing) {
    // 1.8 s and the 5 frames of the two taps and the key end near 1.88 s, still inside the 2 s
    // without touches. The later 0.3 s steps past them.
    seconds(1.8);
    tapOn(view->oilBottle);
    tapOn(view->menuButton);
    runner.back();
    frames(1);
    EXPECT_EQ(runner.screen(), view);
    EXPECT_EQ(view->menuButton->getOpacity(), 255);
    EXPECT_EQ(plays("Tap Button2.mp3"), 0);
    EXPECT_EQ(plays("Tap Button.mp3"), 0);

    seconds(0.3);
    runner.down(kFinger, design(mid(view->oilBottle)));
    frames(1);
    EXPECT_EQ(view->oilBottle->getTag(), 10);
    EXPECT_EQ(plays("Tap Button2.mp3"), 1);
}

TEST_F(FryEgg, FoodKnobAndShakersAreLockedBeforeTheOil) {
    untilPlayable();
    for (const eng::Node* item :
         {static_cast<eng::Node*>(view->food), static_cast<eng::Node*>(view->stoveKnob),
          static_cast<eng::Node*>(view->saltShaker), static_cast<eng::Node*>(view->pepperShaker)}) {
        // Carried food and shakers hang 40 units above the finger, so y 330 would bring them to
        // the drop point at 370. A broken lock would show as a drop too, not just as a pick-up.
        dragTo(item, Vec2(386, 330));
    }
    seconds(1.0);
    EXPECT_EQ(plays("Tap Button2.mp3"), 0);
    EXPECT_EQ(view->food->getPosition(), Vec2(353, 626));
    EXPECT_EQ(view->saltShaker->getPosition(), Vec2(552, 670));
    EXPECT_EQ(view->pepperShaker->getPosition(), Vec2(665, 650));
    EXPECT_EQ(image(view->stoveKnob), "Stove_3.png");
    EXPECT_EQ(plays("Fried sound.mp3"), 0);
}

TEST_F(FryEgg, StoveOnAndOffRestartsTheLoopAndKeepsTheProgress) {
    untilFrying();
    float kept = 0;
    eng::SoundHandle previous = 0;
    // Three rounds of 2 s give about 60 percent, so the food is not done and the knob does not
    // lock by itself.
    for (int round = 1; round <= 3; ++round) {
        tapOn(view->stoveKnob);  // on
        const eng::SoundHandle loop = view->fryingSoundId;
        EXPECT_EQ(view->stoveKnob->getTag(), 10);
        EXPECT_EQ(image(view->stoveKnob), "Stove_2.png");
        EXPECT_EQ(plays("Stove start sound.mp3"), round);
        EXPECT_EQ(plays("Fried sound.mp3"), round);
        EXPECT_TRUE(playing(loop));
        EXPECT_NE(loop, previous);
        EXPECT_TRUE(stoveEffectsOn());
        const auto& calls = audio().calls();
        bool looped = false;
        // A playing handle does not tell whether the sound repeats, so the recorded call with this
        // handle is looked up for its loop flag.
        for (const auto& call : calls)
            if (call.op == "playEffect" && call.file == "Fried sound.mp3" && call.handle == loop) looped = call.loop;
        EXPECT_TRUE(looped);

        seconds(2.0);
        // 2 s at 1 per 0.1 s make 20. The tolerance of 1 allows for a tick that falls on either
        // side of a tap.
        EXPECT_NEAR(percent(), kept + 20, 1.0f);
        tapOn(view->stoveKnob);  // off
        EXPECT_EQ(view->stoveKnob->getTag(), 1);
        EXPECT_EQ(image(view->stoveKnob), "Stove_3.png");
        EXPECT_FALSE(playing(loop));
        EXPECT_TRUE(stoveEffectsOff());
        kept = percent();
        seconds(3.0);
        EXPECT_FLOAT_EQ(percent(), kept);  // nothing lost, nothing gained while off
        previous = loop;
    }
    EXPECT_GT(kept, 55.0f);
    EXPECT_LT(kept, 99.0f);
}

TEST_F(FryEgg, ASecondKnobTouchWithinATenthOfASecondIsIgnored) {
    untilFrying();
    const int taps = plays("Tap Button2.mp3");
    tapOn(view->stoveKnob);
    tapOn(view->stoveKnob);  // 2 frames after the first
    EXPECT_EQ(view->stoveKnob->getTag(), 10);
    EXPECT_EQ(plays("Tap Button2.mp3"), taps + 1);
    EXPECT_EQ(plays("Stove start sound.mp3"), 1);
    // Each tap takes 2 frames, so the third touch comes 2 + 2 + 3 = 7 frames after the first, past
    // the 6 that make 0.1 s, but only 5 after the second. The ignored touch must therefore not
    // start the wait anew.
    frames(3);  // 0.1 s after the first touch
    tapOn(view->stoveKnob);
    EXPECT_EQ(view->stoveKnob->getTag(), 1);
    EXPECT_EQ(plays("Tap Button2.mp3"), taps + 2);
}

TEST_F(FryEgg, MenuLeadsToLevelSelectionAfterItsPulse) {
    untilPlayable();
    tapOn(view->menuButton);
    EXPECT_EQ(plays("Tap Button.mp3"), 1);
    EXPECT_EQ(view->menuButton->getOpacity(), 254);
    dragTo(view->oilBottle, Vec2(386, 370));  // busy: nothing is picked
    EXPECT_EQ(plays("Tap Button2.mp3"), 0);
    EXPECT_EQ(view->oilBottle->getPosition(), Vec2(166, 717));
    seconds(0.3);  // 34 frames after the touch
    EXPECT_EQ(runner.screen(), view);
    seconds(0.1);
    ASSERT_NE(loading(), nullptr);
    EXPECT_EQ(loading()->sceneCode, 2);
}

// ---- Leaving with the stove on ----------------------------------------------------------------------

TEST_F(FryEgg, LeavingByTheMenuStopsTheFryingLoop) {
    untilFrying();
    tapOn(view->stoveKnob);
    // Copied before leaving, because the view that holds it may be gone when the loop is checked.
    const eng::SoundHandle loop = view->fryingSoundId;
    seconds(1.0);
    tapOn(view->menuButton);
    seconds(0.7);
    ASSERT_NE(loading(), nullptr);
    EXPECT_FALSE(playing(loop));
}

TEST_F(FryEgg, LeavingByTheBackKeyStopsTheFryingLoop) {
    untilFrying();
    tapOn(view->stoveKnob);
    const eng::SoundHandle loop = view->fryingSoundId;
    runner.back();
    // The back key has no pulse to wait for, so two frames are enough to reach the loading screen.
    frames(2);
    ASSERT_NE(loading(), nullptr);
    EXPECT_EQ(loading()->sceneCode, 2);
    EXPECT_FALSE(playing(loop));
}

// ---- Back key at any state -----------------------------------------------------------------------

struct BackCase {
    const char* name;
    double afterStart;  // seconds of play before the key, with the steps below
    // The steps run in this order and build on each other: food needs the pour, and the stove
    // needs the food. A row that skips one would meet a locked item.
    bool pour, food, stove, menuPulse;
};
void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }
const BackCase kBackCases[] = {
    {"Oil", 2.5, false, false, false, false},
    {"Pouring", 2.5, true, false, false, false},
    {"Frying", 2.5, true, true, true, false},
    {"DuringMenuPulse", 2.5, false, false, false, true},
};

class FryBack : public FryStation, public ::testing::WithParamInterface<BackCase> {
protected:
    void SetUp() override { start(1); }
};

TEST_P(FryBack, LeadsToLevelSelectionAndASecondKeyIsIgnored) {
    const BackCase& c = GetParam();
    seconds(c.afterStart);
    if (c.pour) dropOnPan(view->oilBottle);
    if (c.food) {
        // The food is unlocked 5 s after the drop; the extra 0.1 s puts the touch past that
        // moment.
        seconds(5.1);
        putFoodIn();
    }
    if (c.stove) tapOn(view->stoveKnob);
    if (c.menuPulse) tapOn(view->menuButton);

    const eng::SoundHandle loop = view->fryingSoundId;
    // Nothing may run on the background before the key, so that the one action found afterwards
    // can only come from it.
    EXPECT_EQ(view->background->getNumberOfRunningActions(), 0u);
    // Both keys are queued before a frame is run, so the same frame takes them. A second guard
    // action would show that the second key got through.
    eng::activeRunner()->queueInput({eng::InputEvent::Kind::Back});
    eng::activeRunner()->queueInput({eng::InputEvent::Kind::Back});  // the same frame: guarded
    frames(1);
    EXPECT_EQ(view->background->getNumberOfRunningActions(), 1u);  // one guard, one change
    frames(1);
    ASSERT_NE(loading(), nullptr);
    EXPECT_EQ(loading()->sceneCode, 2);
    EXPECT_EQ(plays("Fried sound.mp3"), c.stove ? 1 : 0);
    // In the other rows the frying loop was not started, so the handle has nothing to say there.
    if (c.stove) {
        EXPECT_FALSE(playing(loop));
    }
}

INSTANTIATE_TEST_SUITE_P(States, FryBack, ::testing::ValuesIn(kBackCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fry_test
