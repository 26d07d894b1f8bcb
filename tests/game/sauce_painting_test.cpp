// The sauce painting on both assembly stations: what counts, what paints, the rub sound and its
// hold-off, releasing and picking up again, completion. Pixel checks read the canvas back with
// headless GL and are skipped where it is missing.
#include "tests/game/sauce_fixture.h"

namespace sauce_test {
namespace {

// Each case runs once on the sandwich view and once on the hot-dog view, playing through the
// fixture's steps: arm the ketchup, hold a bottle, move the finger, lift it. Results are read from
// the view's rubCount, bottle tag and sauce opacity, from the audio plays and from the canvas
// alpha. An armed sauce starts at a count of -1, gains one per move inside its box and completes
// at 100. A held bottle has tag 10 and a released one tag 1. Cases that mix counts and pixels
// guard the pixel part with rendering(), so the counts are still checked without GL.
template <class T>
class SaucePainting : public Assembly<T> {};

using Stations = ::testing::Types<game::SandwichView, game::HotDogView>;
TYPED_TEST_SUITE(SaucePainting, Stations);

constexpr const char* kRub = "Rub Sound5.mp3";

TYPED_TEST(SaucePainting, ArmingTheKetchupCoversTheFoodAndShowsTheSauceUnderIt) {
    this->startPlayable();
    EXPECT_EQ(this->view->redSauce->getOpacity(), 0);
    this->dropFood();
    this->seconds(0.4);
    // 0.4 s is short of the 0.5 s snap, so the count still has its unarmed value 0. The next 0.2 s
    // passes the snap and the count becomes -1, the armed start value.
    EXPECT_EQ(this->view->rubCount, 0) << "armed only when the food has settled";
    this->seconds(0.2);
    EXPECT_EQ(this->view->rubCount, -1);
    EXPECT_EQ(this->view->redSauce->getOpacity(), 255);
    EXPECT_EQ(this->view->yellowSauce->getOpacity(), 0);
    EXPECT_EQ(this->plays("PutSound.mp3"), 1);
    EXPECT_EQ(this->plays("Sparkle4.mp3"), 1);
}

TYPED_TEST(SaucePainting, AStillFingerCountsButNeitherPaintsNorSounds) {
    this->untilKetchup(glOptions());
    auto* v = this->view;
    this->hold(v->redBottle);
    const Vec2 spot = this->inside(v->redSauce);
    this->moveTo(spot);  // the stroke from the bottle's rest place paints and sounds
    ASSERT_EQ(this->plays(kRub), 1);
    // The move into the box is itself counted, taking the count from -1 to 0.
    EXPECT_EQ(v->rubCount, 0);
    // With the 4 s hold-off over, silence in the next moves can only mean that nothing was
    // painted, not that the sound was held back.
    this->seconds(4.5);  // past the hold-off
    const long before = this->rendering() ? this->alphaSum() : 0;
    // Counting depends on where the finger is, not on how far it went: twenty moves to the same
    // point take the count from 0 to 20.
    for (int i = 0; i < 20; ++i) this->moveTo(spot);
    EXPECT_EQ(v->rubCount, 20);
    EXPECT_EQ(this->plays(kRub), 1);
    EXPECT_EQ(v->getNumberOfRunningActions(), size_t{0}) << "no hold-off started";
    if (this->rendering()) {
        EXPECT_EQ(this->alphaSum(), before);
    }
    // A move of exactly 1 unit is still too short to paint; 2 units paints.
    this->moveTo(spot + Vec2(1, 0));
    EXPECT_EQ(this->plays(kRub), 1);
    // The stroke is measured from the previous finger point, spot + 1, so this one is 2 units
    // long, not 3.
    this->moveTo(spot + Vec2(3, 0));
    EXPECT_EQ(this->plays(kRub), 2);
    // Both short moves count as well, whether or not they painted: 20 + 2 = 22.
    EXPECT_EQ(v->rubCount, 22);
}

TYPED_TEST(SaucePainting, RubbingOutsideTheBoxPaintsButNeverCompletes) {
    this->untilKetchup();
    auto* v = this->view;
    this->hold(v->redBottle);
    // Three times the moves that would complete the sauce, so the unchanged -1 shows that none of
    // them counted.
    this->rubAround(this->outside(v->redSauce), 300);
    EXPECT_EQ(v->rubCount, -1);
    EXPECT_EQ(v->redBottle->getTag(), 10);
    EXPECT_GE(this->plays(kRub), 1);
}

TYPED_TEST(SaucePainting, TheHundredAndFirstCountedMoveCompletesTheSauce) {
    this->untilKetchup(glOptions());
    auto* v = this->view;
    this->hold(v->redBottle);
    const Vec2 spot = this->inside(v->redSauce);
    this->rubAround(spot, 100);
    // A hundred moves from -1 give 99, one short of completion.
    EXPECT_EQ(v->rubCount, 99);
    EXPECT_EQ(v->redBottle->getTag(), 10);
    if (this->rendering()) {
        EXPECT_GT(this->alphaSum(), 0) << "the snapshot still covers";
    }
    this->moveTo(spot);
    EXPECT_EQ(v->rubCount, 100);
    EXPECT_EQ(v->redBottle->getTag(), 1);
    EXPECT_EQ(v->redBottle->getLocalZOrder(), 5);
    if (this->rendering()) {
        EXPECT_EQ(this->alphaSum(), 0) << "cleared in the same move";
    }
    // Further moves of the same finger neither count nor carry the bottle.
    const Vec2 bottleAt = v->redBottle->getPosition();
    // Moves go on after completion because the finger was never lifted. A bottle still held would
    // end up at the finger's point.
    this->rubAround(spot, 4);
    EXPECT_EQ(v->rubCount, 100);
    EXPECT_NE(v->redBottle->getPosition(), spot);
    EXPECT_NE(v->redBottle->getPosition(), bottleAt) << "it is on its way back";
}

TYPED_TEST(SaucePainting, CompletionStopsTheRubSoundAndReturnsTheBottle) {
    this->untilKetchup();
    auto* v = this->view;
    this->hold(v->redBottle);
    // Read before the first move, so this is still the rest place that the return has to reach.
    const Vec2 home = v->redBottle->getPosition();
    this->rubAround(this->inside(v->redSauce), 101);
    EXPECT_FALSE(this->playing(v->rubSoundId));
    this->seconds(0.5);
    EXPECT_TRUE(near(v->redBottle->getPosition(), home, 0.5f));
    EXPECT_FLOAT_EQ(v->redBottle->getRotation(), 0.0f);
    EXPECT_EQ(image(v->redBottle), "SauceRedSadow.png");
    // The mustard is armed at the end of the return and its bottle slides in while the ketchup's leaves.
    EXPECT_EQ(v->rubCount, -1);
    EXPECT_EQ(v->yellowSauce->getOpacity(), 255);
    // The slide takes 1 s. The ketchup bottle leaves by one design width of 768, from x 384 to
    // -384, while the mustard bottle takes over its rest place.
    this->seconds(1.05);
    EXPECT_TRUE(near(v->yellowBottle->getPosition(), Vec2(384, 677)));
    EXPECT_TRUE(near(v->redBottle->getPosition(), Vec2(-384, 677)));
}

TYPED_TEST(SaucePainting, TheRubSoundStartsAtMostOncePerFourSecondsAlsoAcrossATouchUp) {
    this->untilKetchup();
    auto* v = this->view;
    const Vec2 spot = this->inside(v->redSauce);
    this->hold(v->redBottle);
    this->moveTo(spot);
    ASSERT_EQ(this->plays(kRub), 1);
    // Kept so that the first sound can be checked after the touch-up and told apart from the one
    // that follows.
    const eng::SoundHandle first = v->rubSoundId;
    this->rubAround(spot, 30);
    EXPECT_EQ(this->plays(kRub), 1);
    this->upAt(spot);
    EXPECT_FALSE(this->playing(first)) << "a touch-up stops the rub sound";
    this->seconds(0.6);  // back at rest
    this->hold(v->redBottle);
    // Strokes outside the box paint without counting; the last one 3.6 s after the first sound.
    this->rubAround(this->outside(v->redSauce), 150);
    EXPECT_EQ(this->plays(kRub), 1) << "the hold-off outlives the touch-up";
    // 3.6 s + 0.5 s puts the next stroke about 4.1 s after the first sound, just past the
    // hold-off.
    this->seconds(0.5);
    // The finger comes from outside the box, so this is a long stroke that paints and may sound
    // again.
    this->moveTo(spot);
    EXPECT_EQ(this->plays(kRub), 2);
    EXPECT_NE(v->rubSoundId, first);
    EXPECT_TRUE(this->playing(v->rubSoundId));
}

TYPED_TEST(SaucePainting, LeavingWithTheBottleInHandStopsTheRubSound) {
    this->untilKetchup();
    auto* v = this->view;
    this->hold(v->redBottle);
    this->moveTo(this->inside(v->redSauce));
    // The handle is copied while the view is up, so the last check need not read the view after
    // the scene has changed.
    const eng::SoundHandle rub = v->rubSoundId;
    ASSERT_TRUE(this->playing(rub));
    this->runner->back();
    ASSERT_EQ(this->codeLeftTo(0.1), 2);
    EXPECT_FALSE(this->playing(rub));
}

TYPED_TEST(SaucePainting, ReleasingAndPickingUpAgainGoesOnWithTheSameCountAndCanvas) {
    this->untilKetchup(glOptions());
    auto* v = this->view;
    const Vec2 spot = this->inside(v->redSauce);
    this->hold(v->redBottle);
    const Vec2 home = v->redBottle->getPosition();
    // Fifty counted moves: -1 + 50 = 49, the value expected after the release.
    this->rubAround(spot, 50);
    const long painted = this->rendering() ? this->alphaSum() : 0;
    this->upAt(spot);
    EXPECT_EQ(v->redBottle->getTag(), 1);
    EXPECT_EQ(v->redBottle->getLocalZOrder(), 5);
    // Aims at the bottle where it is now, partway home, so a refusal is due to the return and not
    // to a missed touch.
    this->downAt(mid(v->redBottle));
    EXPECT_NE(v->redBottle->getTag(), 10) << "not taken while it returns";
    this->upAt(spot);
    this->seconds(0.5);
    EXPECT_TRUE(near(v->redBottle->getPosition(), home, 0.5f));
    EXPECT_EQ(image(v->redBottle), "SauceRedSadow.png");
    EXPECT_EQ(v->rubCount, 49);
    if (this->rendering()) {
        EXPECT_EQ(this->alphaSum(), painted);
    }

    this->hold(v->redBottle);
    EXPECT_EQ(image(v->redBottle), "SauceRedMove.png");
    EXPECT_FLOAT_EQ(v->redBottle->getRotation(), -160.0f);
    this->rubAround(spot, 50);
    // The count goes on from 49, not from -1: 49 + 50 = 99, and one more move completes the sauce.
    EXPECT_EQ(v->rubCount, 99);
    EXPECT_EQ(v->redBottle->getTag(), 10);
    this->moveTo(spot);
    EXPECT_EQ(v->redBottle->getTag(), 1) << "complete after 101 counted moves in all";
}

TYPED_TEST(SaucePainting, TheNozzlePaintsThirtyLeftAndEightyBelowTheFinger) {
    this->untilKetchup(glOptions());
    // Everything this case checks is in the pixels, so without GL it is skipped as a whole.
    if (!this->rendering()) GTEST_SKIP() << "no headless GL on this machine";
    auto* v = this->view;
    // A stroke whose nozzle line runs over the bread, left to right.
    const Vec2 bread = this->bottomBread()->getPosition();
    const Vec2 nozzleFrom = bread + Vec2(-60, 0), nozzleTo = bread + Vec2(60, 0);
    // Nozzle = finger + offset, so the finger for a wanted nozzle point is that point minus
    // offset, which is 30 to the right and 80 up.
    const Vec2 offset(-30, -80);
    const std::vector<Vec2> probes = {bread + Vec2(-30, 0), bread, bread + Vec2(30, 0)};
    for (const Vec2& p : probes)
        ASSERT_EQ(this->alphaAt(p), 255) << "the snapshot covers the bread at " << p.x << "," << p.y;
    std::vector<int> fingerBefore;
    // The points under the finger may lie off the snapshot, so their alpha is recorded here
    // instead of being taken as 255.
    for (const Vec2& p : probes) fingerBefore.push_back(this->alphaAt(p - offset));

    this->hold(v->redBottle);
    this->moveTo(nozzleFrom - offset);
    // Twelve steps of 10 units carry the nozzle over the 120 units from 60 left to 60 right of the
    // bread's centre, past all three probes.
    for (int i = 1; i <= 12; ++i) this->moveTo(nozzleFrom - offset + (nozzleTo - nozzleFrom) * (i / 12.0f));
    for (size_t i = 0; i < probes.size(); ++i) {
        EXPECT_LT(this->alphaAt(probes[i]), 16) << "erased under the nozzle at x " << probes[i].x;
        EXPECT_EQ(this->alphaAt(probes[i] - offset), fingerBefore[i]) << "untouched under the finger";
    }
    // Above and below the nozzle's line, beyond the brush's reach, the cover stays.
    EXPECT_EQ(this->alphaAt(bread + Vec2(0, 40)), 255);
    EXPECT_EQ(this->alphaAt(bread + Vec2(0, -40)), 255);
}

}  // namespace
}  // namespace sauce_test
