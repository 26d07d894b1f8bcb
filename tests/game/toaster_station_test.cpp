// The toaster: layout, the lever pulled by a finger below it, the bread going in, toasting and
// popping up, the click spacing, and where the controls lead.
#include <algorithm>
#include <ostream>
#include <vector>

#include "engine/scene/ParticleSystem.h"
#include "game/stations/TosterView.h"
#include "tests/game/serving_fixture.h"

namespace serving_test {
namespace {

using eng::Vec2;

// The lever's place before any pull, in layer units. The tests write the finger and the lever as
// offsets from it; y grows upwards, so a pull is negative.
const Vec2 kRest{614, 432};
// The slices start 54 units apart and go down by the same distance as the lever, so one offset
// serves all three.
const Vec2 kBackSlice{372, 573}, kFrontSlice{372, 519};

class Toaster : public Station<game::TosterView> {
protected:
    Vec2 lever() const { return view->lever->getPosition(); }
    // A finger on the lever, then moved to `finger` (a layer point) and kept there.
    void holdLever(Vec2 finger) {
        // The touch has to begin on the lever to take hold of it. The move then sets the finger's
        // height and already brings the first step.
        downOn(view->lever);
        moveTo(finger);
    }
    // Frames until the lever stops moving with the finger held where it is (at most `limit`).
    int runUntilStill(int limit = 600) {
        // The lever rests 6 frames between steps, so 30 frames without a change mean that it has
        // stopped and is not just pausing. Those 30 frames are part of the returned count.
        int still = 0, n = 0;
        Vec2 last = lever();
        while (n < limit && still < 30) {
            frames(1);
            ++n;
            if (lever() == last) {
                ++still;
            } else {
                still = 0;
                last = lever();
            }
        }
        return n;
    }
    // The finger goes 300 units down, but 34 steps of 5 units need only 170, so the pull ends by
    // the step count and not at the finger. It returns with the finger still down.
    void pullAllTheWay() {
        holdLever(kRest + Vec2(0, -300));
        // After the first step 33 more follow at 6 frames each, 198 in all, so 400 leaves ample
        // room.
        for (int i = 0; i < 400 && view->leverSteps < 34; ++i) frames(1);
        ASSERT_EQ(view->leverSteps, 34);
    }
};

TEST_F(Toaster, BuildsTheToasterWithTheBreadInItsSlots) {
    start(1);
    EXPECT_FLOAT_EQ(view->getScaleY(), 0.8f);
    EXPECT_EQ(image(view->background), "CommonBG.png");
    ASSERT_EQ(view->toasterParts.size(), 3u);
    const char* parts[] = {"Toaster_1.png", "Toaster_2.png", "Toaster_3.png"};
    // The slices at z 3 and 7 lie between these parts, so each is hidden by the part in front of
    // it as it sinks.
    const int partZ[] = {0, 5, 10};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(image(view->toasterParts[i].get()), parts[i]);
        EXPECT_EQ(view->toasterParts[i]->getPosition(), Vec2(384, 350));
        EXPECT_EQ(view->toasterParts[i]->getLocalZOrder(), partZ[i]);
    }
    ASSERT_EQ(view->breadSlices.size(), 2u);
    EXPECT_EQ(view->breadSlices[0]->getPosition(), kBackSlice);
    EXPECT_EQ(view->breadSlices[0]->getLocalZOrder(), 3);
    EXPECT_EQ(view->breadSlices[1]->getPosition(), kFrontSlice);
    EXPECT_EQ(view->breadSlices[1]->getLocalZOrder(), 7);
    for (auto& slice : view->breadSlices) EXPECT_EQ(image(slice.get()), "Bread_1.png");
    EXPECT_EQ(lever(), kRest);
    EXPECT_EQ(view->menuButton->getPosition(), Vec2(60, 1094));
    EXPECT_EQ(view->prevButton->getPosition(), Vec2(60, 984));
    EXPECT_EQ(view->nextButton->getPosition(), Vec2(708, 1094));
    // At scale 0 the button is there but cannot be seen; it grows once the toasted bread is up.
    EXPECT_EQ(view->nextButton->getScale(), 0.0f);
    EXPECT_EQ(view->leverSteps, 0);
}

TEST_F(Toaster, TouchesInTheFirstTwoSecondsAreNotHandled) {
    start(1);
    seconds(1.9);
    holdLever(kRest + Vec2(0, -100));
    // Half a second more brings the time to 2.4 s, past the registration, with the finger still
    // down. A touch that began too early is not taken up afterwards.
    frames(30);
    EXPECT_EQ(view->leverSteps, 0);
    EXPECT_EQ(plays("Tap Button2.mp3"), 0);
    // The old finger has to lift first, since only a new touch can take the lever.
    upAt(kRest + Vec2(0, -100));
    holdLever(kRest + Vec2(0, -100));  // at 2.5 s it is taken
    frames(30);
    EXPECT_GT(view->leverSteps, 0);
}

struct GrabCase {
    const char* what;
    Vec2 finger;  // relative to the lever's rest position
    bool moves;
};
void PrintTo(const GrabCase& c, std::ostream* os) { *os << c.what; }

class ToasterGrab : public Toaster, public ::testing::WithParamInterface<GrabCase> {};

TEST_P(ToasterGrab, TheFingerMustBeBelowTheLeverAndCloseToItsLine) {
    start(1);
    untilTouchable();
    holdLever(kRest + GetParam().finger);
    // A second is time for about ten steps, so a lever that has not moved by now is not merely
    // slow.
    frames(60);
    if (GetParam().moves) {
        EXPECT_GT(view->leverSteps, 0);
        EXPECT_LT(lever().y, kRest.y);
    } else {
        EXPECT_EQ(view->leverSteps, 0);
        EXPECT_EQ(lever(), kRest);
        EXPECT_EQ(view->breadSlices[0]->getPosition(), kBackSlice);
    }
    // The lever keeps its line even when the finger is 29 units to the side.
    EXPECT_EQ(lever().x, kRest.x);
}

// The sideways limit is strict: 29 units pull and 30 do not. The finger must also be lower than
// the lever, so level with it is not enough.
const GrabCase kGrabCases[] = {
    {"straight below", {0, -100}, true},    {"29 to the right", {29, -100}, true},
    {"29 to the left", {-29, -100}, true},  {"30 to the right", {30, -100}, false},
    {"30 to the left", {-30, -100}, false}, {"above", {0, 40}, false},
    {"level with it", {0, 0}, false},
};
INSTANTIATE_TEST_SUITE_P(Fingers, ToasterGrab, ::testing::ValuesIn(kGrabCases));

TEST_F(Toaster, AFinger100BelowPullsTwentyStepsOneEveryTenthOfASecond) {
    start(1);
    untilTouchable();
    holdLever(kRest + Vec2(0, -100));
    std::vector<uint64_t> stepFrames;
    // Read after the first step, so the loop compares from 5 units below the rest position.
    Vec2 last = lever();
    for (int i = 0; i < 240; ++i) {
        // Checked before the frame runs, so the recorded number is that of the frame in which the
        // step was made.
        if (lever() != last) {
            EXPECT_EQ(lever(), last + Vec2(0, -5));
            stepFrames.push_back(runner->frames());
            last = lever();
        }
        frames(1);
    }
    ASSERT_EQ(stepFrames.size(), 19u);  // the first step came with the move, before the loop
    EXPECT_EQ(view->leverSteps, 20);
    // 6 frames are a tenth of a second at 60 frames a second.
    for (size_t i = 1; i < stepFrames.size(); ++i) EXPECT_EQ(stepFrames[i] - stepFrames[i - 1], 6u) << i;
    EXPECT_EQ(lever(), kRest + Vec2(0, -100));  // at the finger's height: no further
    EXPECT_EQ(view->breadSlices[0]->getPosition(), kBackSlice + Vec2(0, -100));
    EXPECT_EQ(view->breadSlices[1]->getPosition(), kFrontSlice + Vec2(0, -100));
    // Tag 10 means the lever is held and ready to step; during the pause after a step it is 1.
    EXPECT_EQ(view->lever->getTag(), 10);  // still held, waiting for the finger to go lower
}

TEST_F(Toaster, LiftingHalfwayKeepsTheLeverWhereItIsAndANewPullContinues) {
    start(1);
    untilTouchable();
    holdLever(kRest + Vec2(0, -50));
    runUntilStill();
    // 50 units at 5 a step.
    ASSERT_EQ(view->leverSteps, 10);
    upAt(kRest + Vec2(0, -50));
    seconds(2.0);
    EXPECT_EQ(view->leverSteps, 10);
    EXPECT_EQ(lever(), kRest + Vec2(0, -50));  // no spring back
    EXPECT_EQ(view->breadSlices[1]->getPosition(), kFrontSlice + Vec2(0, -50));

    // Measured from the lever's present place, 50 below rest, so the finger ends 100 below rest
    // and the count goes on from 10 to 20.
    holdLever(lever() + Vec2(0, -50));
    runUntilStill();
    EXPECT_EQ(view->leverSteps, 20);
    EXPECT_EQ(lever(), kRest + Vec2(0, -100));
}

TEST_F(Toaster, AReleaseDuringThePauseLetsTheLeverGoSoATouchBelowItMovesNothing) {
    start(1);
    untilTouchable();
    holdLever(kRest + Vec2(0, -100));
    ASSERT_EQ(view->lever->getTag(), 1);  // pausing after the first step
    upAt(kRest + Vec2(0, -100));
    // Longer than the 6-frame pause, so a re-arm left running would have set the tag back to 10 by
    // now.
    frames(10);
    EXPECT_EQ(view->lever->getTag(), 1);  // no pending re-arm: nothing holds it
    EXPECT_EQ(view->lever->getNumberOfRunningActions(), 0u);
    ASSERT_EQ(view->leverSteps, 1);
    downAt(kRest + Vec2(0, -100));  // below the lever, not on it
    // 5 units aside and well below is a place from which a held lever would be pulled, so the
    // unchanged count shows that the lever is really let go.
    moveTo(kRest + Vec2(5, -120));
    frames(60);
    EXPECT_EQ(view->leverSteps, 1);
    EXPECT_EQ(lever(), kRest + Vec2(0, -5));
    upAt(kRest + Vec2(5, -120));
    holdLever(kRest + Vec2(0, -100));  // a finger on the lever still pulls it
    runUntilStill();
    // 19 further steps follow the one already made.
    EXPECT_EQ(view->leverSteps, 20);
}

TEST_F(Toaster, The34thStepPutsTheBreadInAndItPopsUpToastedAfterFourSeconds) {
    start(1);
    untilTouchable();
    pullAllTheWay();
    // The frame of the last step; the times below are counted from it.
    const uint64_t in = runner->frames();
    EXPECT_EQ(view->lever->getOpacity(), 254);
    EXPECT_EQ(view->lever->getTag(), 1);
    // 34 steps of 5 units.
    EXPECT_EQ(lever(), kRest + Vec2(0, -170));
    EXPECT_EQ(plays("Bread in toster sound.mp3"), 1);
    for (auto& slice : view->breadSlices) EXPECT_EQ(image(slice.get()), "Bread_2.png");
    EXPECT_EQ(view->breadSlices[0]->getPosition(), kBackSlice + Vec2(0, -170));

    frames(60);  // the finger is still below, but the lever is locked
    EXPECT_EQ(view->leverSteps, 34);
    upAt(kRest);
    // A fresh touch must not take the lever either while the bread is in.
    tapOn(view->lever);
    EXPECT_NE(view->lever->getTag(), 10);

    // Runs what is left of the 240 frames, however many the tap above used, so that the bread is
    // checked at the last moment before it rises.
    runner->step(static_cast<int>(in + 240 - runner->frames()));  // 4.0 s after the 34th step
    EXPECT_EQ(lever(), kRest + Vec2(0, -170));
    // The rise takes 30 frames, so after 15 the lever and the bread must be strictly between the
    // bottom and the rest position.
    frames(15);  // halfway up
    EXPECT_GT(lever().y, kRest.y - 170);
    EXPECT_LT(lever().y, kRest.y);
    EXPECT_GT(view->breadSlices[1]->getPositionY(), kFrontSlice.y - 170);
    EXPECT_EQ(plays("Sparkle9.mp3"), 0);
    EXPECT_EQ(view->nextButton->getScale(), 0.0f);

    frames(15);  // 4.5 s
    EXPECT_EQ(lever(), kRest);
    EXPECT_EQ(view->breadSlices[0]->getPosition(), kBackSlice);
    EXPECT_EQ(view->breadSlices[1]->getPosition(), kFrontSlice);
    EXPECT_EQ(plays("Sparkle9.mp3"), 1);
    // The effect sits among the view's other children, so it is looked for by its type and its
    // place at the centre.
    bool effect = false;
    for (eng::Node* n : view->getChildren())
        effect |= dynamic_cast<eng::ParticleSystem*>(n) != nullptr && n->getPosition() == Vec2(384, 512);
    EXPECT_TRUE(effect);
    frames(30);
    EXPECT_GT(view->nextButton->getScale(), 0.4f);
    seconds(2.0);
    // One action and not two: the growth has ended and the pulse is not started twice.
    EXPECT_EQ(view->nextButton->getNumberOfRunningActions(), 1u);  // pulsing without end
    EXPECT_EQ(view->lever->getOpacity(), 254);
}

TEST_F(Toaster, TheLeverIsABigTargetAtScaleOneThatAFingerOnItsGripPulls) {
    start(1);
    untilTouchable();
    const eng::Size size = view->lever->getContentSize();
    EXPECT_GE(std::min(size.width, size.height), 120.0f) << "too small a target for small fingers";
    EXPECT_FLOAT_EQ(view->lever->getScale(), 1.0f);
    // The grip is drawn round the lever's x: a finger 25 units to either side still pulls.
    holdLever(kRest + Vec2(25, -100));
    // 12 frames cover two pauses, and the first step came with the move, so at least two steps are
    // certain.
    frames(12);
    EXPECT_GE(view->leverSteps, 2);
    upAt(kRest + Vec2(25, -100));
    frames(12);
    const int steps = view->leverSteps;
    // Taken from where the lever is now, with the finger on the other side, so both sides of the
    // grip are tried.
    holdLever(lever() + Vec2(-25, -60));
    frames(12);
    EXPECT_GT(view->leverSteps, steps);
}

TEST_F(Toaster, TheSlotsGlowWhileTheBreadToastsAndFadeAsItPopsUp) {
    start(1);
    untilTouchable();
    ASSERT_EQ(view->slotGlows.size(), 2u);
    // With the slices at 3 and 7, a glow must lie between 3 and 5 for the back slot and between 7
    // and 10 for the front one: over its bread but under the toaster's next part.
    const int zBehind[2] = {5, 10};  // each glow lies under the layer in front of its slot
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(view->slotGlows[i]->getOpacity(), 0);
        EXPECT_LT(view->slotGlows[i]->getLocalZOrder(), zBehind[i]);
        EXPECT_GT(view->slotGlows[i]->getLocalZOrder(), view->breadSlices[i]->getLocalZOrder());
    }
    pullAllTheWay();
    const uint64_t in = runner->frames();
    seconds(1.0);
    const int early = view->slotGlows[0]->getOpacity();
    EXPECT_GT(early, 0);
    seconds(2.0);
    EXPECT_GT(view->slotGlows[0]->getOpacity(), early) << "the glow grows while toasting";
    EXPECT_EQ(view->slotGlows[1]->getOpacity(), view->slotGlows[0]->getOpacity());
    // The seconds already run are subtracted, which puts the check at the brightest point, just as
    // the fade begins.
    runner->step(static_cast<int>(in + 240 - runner->frames()));  // 4.0 s: the bread pops up
    EXPECT_GT(view->slotGlows[0]->getOpacity(), 200);
    frames(30);  // 4.5 s: the bread is up
    for (auto& glow : view->slotGlows) EXPECT_EQ(glow->getOpacity(), 0);
    EXPECT_EQ(view->breadSlices[0]->getPosition(), kBackSlice);
}

TEST_F(Toaster, ClicksSoundAtMostEveryThreeTenthsOfASecond) {
    start(1);
    untilTouchable();
    holdLever(kRest + Vec2(0, -300));
    // The first click sounds with the first step, inside holdLever, so it is entered here by hand.
    std::vector<uint64_t> clickFrames{runner->frames()};
    ASSERT_EQ(plays("Tap Button3.mp3"), 1);
    for (int i = 0; i < 200 && view->leverSteps < 34; ++i) {
        const int before = plays("Tap Button3.mp3");
        frames(1);
        if (plays("Tap Button3.mp3") > before) clickFrames.push_back(runner->frames());
    }
    ASSERT_EQ(view->leverSteps, 34);
    // 34 steps at 6 frames apart over 198 frames: a click on every third step.
    EXPECT_EQ(clickFrames.size(), 12u);
    // Steps come 6 frames apart, so the third step after a click is the first that is 18 frames,
    // or 0.3 s, later. Steps 1, 4, 7 and so on to 34 click, which makes 12.
    for (size_t i = 1; i < clickFrames.size(); ++i) EXPECT_GE(clickFrames[i] - clickFrames[i - 1], 18u) << i;
    // Each click cuts the one before it short.
    int stops = 0;
    // Each of the 11 clicks after the first has an earlier one to stop.
    for (const eng::AudioCall& c : audio().calls()) stops += c.op == "stopEffect" ? 1 : 0;
    EXPECT_GE(stops, 11);
    EXPECT_NE(view->clickSoundId, 0u);
}

struct ControlCase {
    int level;
    const char* control;  // "menu", "prev" or "next"
    int code;
};
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.control << " in level " << c.level; }

class ToasterControl : public Toaster, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ToasterControl, LeadsToItsStationAfterThePulse) {
    const ControlCase& c = GetParam();
    start(c.level);
    untilTouchable();
    eng::Sprite* control = view->menuButton;
    if (std::string(c.control) == "prev") control = view->prevButton;
    if (std::string(c.control) == "next") {
        // The next button appears only after the bread is done: 4.5 s until it is up, and the rest
        // of the 5 s for the button to grow. The finger is lifted first so that it can tap again.
        pullAllTheWay();
        upAt(kRest);
        seconds(5.0);
        control = view->nextButton;
    }
    tapOn(control);
    // The menu button's opacity is the sign that a control was taken, whichever of the three was
    // tapped.
    EXPECT_EQ(view->menuButton->getOpacity(), 254);
    EXPECT_EQ(plays(std::string(c.control) == "next" ? "nextClick.mp3" : "Tap Button.mp3"), 1);
    tapOn(view->prevButton);  // busy: ignored
    // For "next" the count stays 0, because that button has its own sound and the ignored tap
    // plays none. For the others it stays at the one from the first tap.
    EXPECT_EQ(plays("Tap Button.mp3"), std::string(c.control) == "next" ? 0 : 1);
    const uint64_t touched = runner->frames();
    EXPECT_EQ(codeLeftTo(), c.code);
    // The pulse lasts 36 frames, but counting starts after both taps, which have used a few of
    // them; hence 34 with 2 to spare. codeLeftTo has to come first, as it runs the game until it
    // leaves.
    EXPECT_NEAR(static_cast<double>(runner->frames() - touched), 36 - 2, 2);  // the 0.6 s pulse
}

// The way back depends on the level: 6 from levels 1 and 2, 5 from level 3 and 4 from level 4. The
// next button leads to 8 from all four.
const ControlCase kControlCases[] = {
    {1, "menu", 2}, {1, "prev", 6}, {2, "prev", 6}, {3, "prev", 5}, {4, "prev", 4},
    {1, "next", 8}, {2, "next", 8}, {3, "next", 8}, {4, "next", 8},
};
// GoogleTest wants unique names of letters and digits, so a case is called, for example,
// prevLevel3. A control may therefore appear once per level in the table.
INSTANTIATE_TEST_SUITE_P(Controls, ToasterControl, ::testing::ValuesIn(kControlCases), [](const auto& info) {
    return std::string(info.param.control) + "Level" + std::to_string(info.param.level);
});

TEST_F(Toaster, TheBackKeyLeadsToLevelSelectionEvenWhileTheBreadToasts) {
    start(1);
    untilTouchable();
    pullAllTheWay();
    // The finger is still down and the lever locked at this point; neither holds the back key up.
    runner->back();
    EXPECT_EQ(codeLeftTo(0.1), 2);
}

}  // namespace
}  // namespace serving_test
