// Another finger while a child holds a gesture at the table (other_finger_test.cpp plays them).
#include "game/stations/EatingView.h"
#include "tests/game/other_finger_support.h"

namespace other_finger {
namespace {

// Only the drinking and bite gestures start from here. The plate gestures use the bare station,
// before the done button is tapped.
void tableServed(Play& p) {
    p.start<game::EatingView>(1);
    p.tapOn(p.as<game::EatingView>()->doneButton);
    p.seconds(1.5);
    // A failed assert only leaves this helper. playOut then sees the fatal failure and returns no
    // states, so the gesture never runs on a table that isn't ready.
    ASSERT_TRUE(p.as<game::EatingView>()->eatingEnabled);
}
// stateOf appends this text to each frame's state, so a plate chosen by the second finger shows as
// a difference in that frame, such as "1 1" against "0 0".
std::string plateChoice(Play& p) {
    auto* v = p.as<game::EatingView>();
    return std::to_string(v->chosenThumb) + " " + std::to_string(v->appliedPlate);
}

// Each path needs at least three points, because the same-item case puts the second finger at
// path[2].
const std::vector<Gesture> kGestures = {
    {"holding the glass to drink",
     tableServed,
     [](Play& p) { return pointOn(p.as<game::EatingView>()->glassFront); },
     [](Play&, Vec2 from) { return around(from, 150); },
     [](Play& p) { return p.design(p.as<game::EatingView>()->meal->getPosition()); },
     {40, 60},
     [](Play& p) { return num(p.as<game::EatingView>()->liquidBar->getPercentage()); },
     [](Play& p) { return p.as<game::EatingView>()->liquidBar->getPercentage() < 60; }},

    {"the bite tap",
     tableServed,
     [](Play& p) { return p.design(p.as<game::EatingView>()->meal->getPosition()); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(5, -4), 4, 8); },
     [](Play& p) { return pointOn(p.as<game::EatingView>()->glassFront); },
     {40, 60},
     [](Play& p) {
         auto* v = p.as<game::EatingView>();
         // tapStart is included because a second finger could overwrite it without moving any
         // node.
         return num(v->tapStart.x) + "," + num(v->tapStart.y) + " " + num(v->liquidBar->getPercentage());
     },
     [](Play& p) { return p.runner->audio().countPlays("eating.mp3") == 1; }},

    {"tapping a plate design",
     [](Play& p) { p.start<game::EatingView>(1); },
     [](Play& p) { return thumbPoint(p.as<game::EatingView>()->plateThumbs[1].get()); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(-4, 4), 4, 8); },
     [](Play& p) { return thumbPoint(p.as<game::EatingView>()->plateThumbs[0].get()); },
     {40, 60},
     plateChoice,
     [](Play& p) { return p.as<game::EatingView>()->appliedPlate == 1; }},

    {"scrolling the plate designs",
     [](Play& p) { p.start<game::EatingView>(1); },
     [](Play& p) { return thumbPoint(p.as<game::EatingView>()->plateThumbs[1].get()); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(-300, 0), 30, 5); },
     [](Play& p) { return thumbPoint(p.as<game::EatingView>()->plateThumbs[0].get()); },
     {40, 60},
     plateChoice,
     [](Play& p) {
         auto* v = p.as<game::EatingView>();
         // The drag starts on a thumb, so it must scroll without choosing that plate: an offset of
         // -250 with plate 1 applied fails.
         return v->plateList->getContentOffset().x < -100 && v->appliedPlate == game::EatingView::kPlainPlate;
     }},
};

}  // namespace

// The prefix must equal the station's screen name in the scene table, since the table test looks
// for "EatingView/OtherFinger".
INSTANTIATE_TEST_SUITE_P(EatingView, OtherFinger, ::testing::ValuesIn(casesOf(kGestures)));

}  // namespace other_finger
