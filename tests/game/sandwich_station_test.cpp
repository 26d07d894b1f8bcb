// The sandwich station's own steps: the patty behind the sauces at once, the topping panel (moving,
// its visible window, scrolling, taps), toppings thrown onto their spots, done, the top slice and
// the next control.
#include <algorithm>

#include "engine/base/Random.h"
#include "engine/scene/ScrollView.h"
#include "tests/game/sauce_fixture.h"

namespace sauce_test {
namespace {

// Plays the sandwich station from the sauces to the finished sandwich, mostly around the topping
// panel. untilPanel brings the station to the point where the panel takes touches; thumbAt then
// turns a thumbnail's scrolled place into a point to press, and toppings reads back what was
// thrown. A press selects a thumbnail, and the release decides between a throw and a scroll.
// Selection, scroll offset and thrown toppings carry over from one step of a test to the next, so
// the order of its steps matters.
class Sandwich : public Assembly<game::SandwichView> {
protected:
    // The panel in place, after both sauces.
    void untilPanel() {
        // The order is fixed: the mustard bottle comes only after the ketchup is done, and the
        // panel only after the mustard. 1.6 s covers the panel's way down, which is still under
        // way after 1.0 s.
        untilKetchup();
        finishKetchup();
        finishMustard();
        seconds(1.6);
        ASSERT_TRUE(near(view->decorPanel->getPosition(), Vec2(384, 808)));
    }
    // The middle of thumbnail `i` in the station layer's coordinates, wherever it is scrolled.
    Vec2 thumbAt(int i) const {
        const eng::Sprite* thumb = view->decorations[i].get();
        // Scrolling moves the layer and not the thumbnails inside it, so the point goes through
        // the layer's world position. The result is a snapshot: ask again after each scroll.
        return view->convertToNodeSpace(view->decorLayer()->convertToWorldSpace(thumb->getPosition()));
    }
    // Sets the offset without a touch, so no thumbnail gets selected. The content is 1225 wide in
    // a 600 window, so useful offsets run from 0 down to -625.
    void scrollTo(float offsetX) { view->decorScroll()->setContentOffset(Vec2(offsetX, 0)); }
    // Toppings thrown so far (the screen's sprites at z 10).
    std::vector<eng::Sprite*> toppings() const {
        // Children come in the view's order, and callers take the last one as the newest. The top
        // slice, at z 11, is not counted.
        std::vector<eng::Sprite*> out;
        for (eng::Node* n : view->getChildren())
            if (n->getLocalZOrder() == 10)
                if (auto* s = dynamic_cast<eng::Sprite*>(n)) out.push_back(s);
        return out;
    }
};

TEST_F(Sandwich, BuildsThePanelWithSixThumbnailsInAScrollView) {
    start(3);
    auto* v = view;
    EXPECT_TRUE(near(v->decorPanel->getPosition(), Vec2(384, 1832)));
    EXPECT_EQ(v->selectedDecoration, -1);
    ASSERT_NE(v->decorScroll(), nullptr);
    EXPECT_EQ(v->decorScroll()->getViewSize(), eng::Size(600, 135));
    EXPECT_EQ(v->decorScroll()->getInnerSize(), eng::Size(1225, 135));
    EXPECT_TRUE(near(v->decorScroll()->getPosition(), Vec2(49, 14.5f)));
    EXPECT_TRUE(near(v->doneButton->getPosition(), Vec2(668, 159.5f)));
    ASSERT_EQ(v->decorations.size(), size_t{6});
    const float scales[6] = {1, 1, 1, 0.8f, 0.3f, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(image(v->decorations[i].get()), "SW_Decoration_" + std::to_string(i + 1) + ".png");
        // The centres run from 115 to 1115, so from index 3 on (115 + 600 = 715) they lie beyond
        // the 600 wide window.
        EXPECT_TRUE(near(v->decorations[i]->getPosition(), Vec2(115 + 200.0f * i, 67.5f))) << i;
        EXPECT_FLOAT_EQ(v->decorations[i]->getScaleX(), scales[i]) << i;
    }
}

TEST_F(Sandwich, ThePattyGoesBehindAtTheDropAndTheMustardWaitsForTheKetchup) {
    startPlayable();
    dropFood();
    // No time has passed since the drop, so the order must change with the release and not at the
    // end of the snap.
    EXPECT_EQ(view->patty->getLocalZOrder(), 1) << "at the drop";
    seconds(1.1);
    EXPECT_TRUE(near(view->yellowBottle->getPosition(), Vec2(1152, 677)));
    finishKetchup();
    EXPECT_TRUE(near(view->yellowBottle->getPosition(), Vec2(384, 677)));
    EXPECT_TRUE(near(view->decorPanel->getPosition(), Vec2(384, 1832))) << "the panel waits for the mustard";
    finishMustard();
    EXPECT_FLOAT_EQ(view->yellowSauce->getScaleY(), 1.0f) << "not mirrored here";
    seconds(0.5);
    EXPECT_EQ(view->selectedDecoration, -1);
    EXPECT_EQ(plays("Sparkle4.mp3"), 3);  // ketchup armed, mustard armed, panel sent
    seconds(1.0);
    EXPECT_TRUE(near(view->decorPanel->getPosition(), Vec2(384, 808)));
}

TEST_F(Sandwich, ThePanelRefusesTouchesWhileItMoves) {
    untilKetchup();
    finishKetchup();
    finishMustard();
    seconds(1.0);  // half way down
    ASSERT_GT(view->decorPanel->getNumberOfRunningActions(), size_t{0});
    tapAt(thumbAt(0));
    EXPECT_EQ(view->selectedDecoration, -1);
    EXPECT_TRUE(toppings().empty());
    // The done button's middle is in the panel's coordinates; adding the corner of the panel's
    // box, read while it moves, gives the point in the station.
    tapAt(mid(view->doneButton) + view->decorPanel->getBoundingBox().origin);
    EXPECT_EQ(plays("Tap Button.mp3"), 0);
    seconds(0.6);
    tapAt(thumbAt(0));
    EXPECT_EQ(toppings().size(), size_t{1}) << "in place it takes taps";
}

TEST_F(Sandwich, TheThumbnailsNudgeOnceAsThePanelDropsInAndSettleBeforeItTakesTouches) {
    untilKetchup();
    finishKetchup();
    finishMustard();
    // Goes frame by frame to catch the nudge from its start. The limit of 120 frames keeps a panel
    // that is never sent from hanging the test; the assertion after it reports that case.
    for (int i = 0; i < 120 && plays("Sparkle4.mp3") < 3; ++i) frames(1);  // the panel is sent
    ASSERT_GT(view->decorPanel->getNumberOfRunningActions(), size_t{0});
    eng::Node* layer = view->decorLayer();
    ASSERT_NE(layer, nullptr);
    float leftmost = 0;
    int frame = 0;
    for (; frame < 120 && view->decorPanel->getNumberOfRunningActions() > 0; ++frame) {
        // Sampled before each frame, the minimum keeps the furthest shift to the left, however
        // short it was.
        leftmost = std::min(leftmost, layer->getPositionX());
        frames(1);
    }
    ASSERT_EQ(view->decorPanel->getNumberOfRunningActions(), size_t{0}) << "the panel never arrived";
    // A shift of 100 brings the fourth thumbnail's centre from 715 to 615, 15 units outside the
    // window's right edge.
    EXPECT_LE(leftmost, -100.0f) << "the fourth thumbnail never showed at the edge";
    // The first frame the panel takes touches, the thumbnails are back where they belong.
    EXPECT_EQ(layer->getPosition(), Vec2(0, 0));
    EXPECT_EQ(layer->getNumberOfRunningActions(), size_t{0});
    // The layer's own position and the scroll view's offset must agree again, or the first touch
    // would meet thumbnails in the wrong place.
    EXPECT_EQ(view->decorScroll()->getContentOffset(), Vec2(0, 0));
    tapAt(thumbAt(0));
    EXPECT_EQ(toppings().size(), size_t{1});
}

TEST_F(Sandwich, ThumbnailsOutsideTheVisibleWindowCannotBeChosen) {
    untilPanel();
    // Thumbnail 3 lies beyond the window's right edge until the panel is scrolled.
    const Vec2 p = thumbAt(3);
    // The window starts at x 49 in the panel and is 600 wide, so it ends at 649. Thumbnail 3 is at
    // 49 + 715 = 764; the scroll by -300 brings it to 464.
    ASSERT_GT(view->decorPanel->convertToNodeSpace(view->convertToWorldSpace(p)).x, 649);
    tapAt(p);
    EXPECT_EQ(view->selectedDecoration, -1);
    EXPECT_TRUE(toppings().empty());
    scrollTo(-300);
    tapAt(thumbAt(3));
    EXPECT_EQ(toppings().size(), size_t{1});
    EXPECT_EQ(image(toppings()[0]), "SW_Decoration_4.png");
}

TEST_F(Sandwich, AScrollPlacesNothingAndLeavesTheThumbnailSelected) {
    untilPanel();
    const Vec2 from = thumbAt(1);
    slide(from, from + Vec2(-40, 0), 8);
    EXPECT_TRUE(toppings().empty());
    // The press made the selection and the scroll does not undo it; only the later throw returns
    // the index to -1 and the tags to 1.
    EXPECT_EQ(view->selectedDecoration, 1);
    EXPECT_EQ(view->decorations[1]->getTag(), 10);
    EXPECT_LT(view->decorScroll()->getContentOffset().x, -30.0f) << "the panel scrolled";
    // A tap that is not on a thumbnail, far from where the scroll began, changes nothing.
    tapAt(Vec2(384, 500));
    EXPECT_EQ(view->selectedDecoration, 1);
    // A 9-unit wobble is still a tap.
    seconds(1.0);
    const Vec2 on = thumbAt(2);
    slide(on, on + Vec2(9, 0), 3);
    ASSERT_EQ(toppings().size(), size_t{1});
    EXPECT_EQ(image(toppings()[0]), "SW_Decoration_3.png");
    EXPECT_EQ(view->selectedDecoration, -1);
    for (const auto& thumb : view->decorations) EXPECT_EQ(thumb->getTag(), 1);
}

TEST_F(Sandwich, ToppingsFlyToTheirSpotsWithASmallRandomTurn) {
    untilPanel();
    struct Case {
        int index;
        float offset;  // the scroll that brings the thumbnail into the window
        std::vector<Vec2> spots;
    };
    // The order of the spots counts, because a random draw picks one by index. The offsets bring
    // the later centres into the window: 715 - 300 = 415, 915 - 500 = 415 and 1115 - 625 = 490.
    const std::vector<Case> cases = {
        {0, 0, {{296, 304}, {394, 364}, {491, 325}, {403, 263}, {346, 336}, {428, 352}, {439, 290}, {357, 280}}},
        {1,
         0,
         {{387, 389},
          {538, 328},
          {234, 304},
          {404, 232},
          {449, 358},
          {332, 355},
          {287, 330},
          {400, 330},
          {483, 295},
          {382, 300},
          {311, 276},
          {440, 262},
          {363, 261},
          {467, 329},
          {304, 303}}},
        {2, 0, {{406, 379}, {318, 346}, {483, 348}, {493, 310}, {395, 316}, {264, 309}, {425, 256}, {336, 271}}},
        {3,
         -300,
         {{390, 359}, {514, 317}, {282, 323}, {424, 251}, {367, 262}, {434, 342}, {336, 350}, {314, 293}, {458, 288}}},
        {4, -500, {{386, 313}}},
        {5,
         -625,
         {{384, 384}, {513, 330}, {254, 306}, {406, 238}, {316, 349}, {453, 361}, {345, 273}, {473, 285}, {384, 321}}},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("thumbnail " + std::to_string(c.index) + " round " + std::to_string(round));
            scrollTo(c.offset);
            const Vec2 at = thumbAt(c.index);
            // A copy, so looking ahead does not advance the game's own generator. It must be taken
            // before the touch, which uses up the draws.
            eng::Random probe = eng::gameRandom();  // the draws the topping will make, in order
            const uint32_t r1 = probe.next();
            const uint32_t r2 = probe.next();
            // Toppings and sounds pile up over all the rounds, so each throw is measured against
            // the counts just before it.
            const size_t before = toppings().size();
            const int putSounds = plays("PutSound.mp3");
            downAt(at);
            upAt(at);
            ASSERT_EQ(toppings().size(), before + 1);
            eng::Sprite* t = toppings().back();
            EXPECT_TRUE(near(t->getPosition(), at, 0.5f)) << "starts under the finger";
            EXPECT_FLOAT_EQ(t->getScaleX(), view->decorations[c.index]->getScaleX());
            seconds(1.0);
            // The first draw modulo the number of spots: with 8 spots a draw of 10 gives index 2,
            // {491, 325}. Thumbnail 4 has a single spot, yet its turn must still come from the
            // second draw.
            EXPECT_TRUE(near(t->getPosition(), c.spots[r1 % c.spots.size()], 0.01f));
            // Maps the 32-bit draw onto -5 up to just under 5 degrees: 0 gives -5 and 2147483648,
            // half the range, gives 0.
            const double angle = static_cast<double>(r2) * 10.0 / 4294967296.0 - 5.0;
            EXPECT_NEAR(t->getRotation(), angle, 1e-3);
            EXPECT_FLOAT_EQ(t->getScaleX(), 1.0f);
            EXPECT_EQ(plays("PutSound.mp3"), putSounds + 1);
        }
    }
}

TEST_F(Sandwich, DoneWithNoToppingSendsThePanelOffAndTheTopSliceDown) {
    untilPanel();
    tapOn(view->doneButton);
    EXPECT_EQ(plays("Tap Button.mp3"), 1);
    EXPECT_EQ(view->topSlice, nullptr);
    seconds(0.3);
    EXPECT_FLOAT_EQ(view->nextButton->getScaleX(), 0.0f);
    // Before the call-back the next control has no area: a touch on its place does nothing.
    tapAt(view->nextButton->getPosition());
    EXPECT_EQ(plays("nextClick.mp3"), 0);
    EXPECT_EQ(view->menuButton->getOpacity(), 255);
    // The slice is absent right after the tap and present about 0.4 s later, so the call-back runs
    // in between.
    seconds(0.1);
    ASSERT_NE(view->topSlice, nullptr);
    EXPECT_EQ(image(view->topSlice), "SW_Bread.png");
    // One above the toppings' z of 10, so the slice covers them.
    EXPECT_EQ(view->topSlice->getLocalZOrder(), 11);
    // The wide tolerance of 40 allows for the distance already covered since the call-back.
    EXPECT_TRUE(near(view->topSlice->getPosition(), Vec2(384, 1496), 40.0f)) << "just set off from above the screen";
    EXPECT_EQ(plays("Sparkle9.mp3"), 1);
    seconds(2.0);
    EXPECT_TRUE(near(view->topSlice->getPosition(), Vec2(384, 342)));
    EXPECT_TRUE(near(view->decorPanel->getPosition(), Vec2(384, 1832))) << view->decorPanel->getPosition().y;
    EXPECT_TRUE(toppings().empty());
    EXPECT_EQ(codeAfter(view->nextButton), 7);
}

}  // namespace
}  // namespace sauce_test
