// Another finger while a child holds a gesture at the toaster (other_finger_test.cpp plays them).
#include "game/stations/TosterView.h"
#include "tests/game/other_finger_support.h"

namespace other_finger {
namespace {

const std::vector<Gesture> kGestures = {
    {"pulling the toaster's lever halfway",
     [](Play& p) { p.start<game::TosterView>(1); },
     [](Play& p) { return pointOn(p.as<game::TosterView>()->lever); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(0, -100), 20, 150); },
     [](Play& p) { return p.design(Vec2(614, 250)); },  // below the lever, not on it
     {600, 120},                                        // a palm below the lever
     [](Play& p) { return std::to_string(p.as<game::TosterView>()->leverSteps); },
     [](Play& p) {
         const int steps = p.as<game::TosterView>()->leverSteps;
         return steps > 10 && steps < 34;  // stopped at the finger's height
     }},

    {"pulling the toaster's lever all the way",
     [](Play& p) { p.start<game::TosterView>(1); },
     [](Play& p) { return pointOn(p.as<game::TosterView>()->lever); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(0, -200), 20, 200); },
     [](Play& p) { return p.design(Vec2(614, 250)); },
     {600, 120},
     [](Play& p) { return std::to_string(p.as<game::TosterView>()->leverSteps); },
     [](Play& p) { return p.as<game::TosterView>()->leverSteps == 34; }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(TosterView, OtherFinger, ::testing::ValuesIn(casesOf(kGestures)));

}  // namespace other_finger
