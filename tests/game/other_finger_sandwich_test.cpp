// Another finger while a child holds a gesture at the sandwich station (other_finger_test.cpp plays them).
#include "game/stations/SandwichView.h"
#include "tests/game/other_finger_support.h"

namespace other_finger {
namespace {

// Plays the station up to the topping list with one finger: the food first, then the red sauce,
// then the yellow one, each helper waiting before the next stroke starts. The last check wants the
// panel free of running actions, since the gestures read a thumbnail's position right afterwards
// and a moving panel would make that point stale.
void toppingPanelIn(Play& p) {
    p.start<game::SandwichView>(3);
    auto* v = p.as<game::SandwichView>();
    sandwichFoodPlaced(p, v);
    sauceRubbed(p, v->redBottle, v->redSauce);
    sauceRubbed(p, v->yellowBottle, v->yellowSauce);
    ASSERT_EQ(v->decorPanel->getNumberOfRunningActions(), 0u);
}
// Toppings thrown onto the sandwich (the station's sprites at z 10).
int toppingsOn(const game::SandwichView* v) {
    int n = 0;
    // Only direct children are counted, so a z 10 node nested deeper adds nothing.
    for (const eng::Node* child : v->getChildren()) n += child->getLocalZOrder() == 10 ? 1 : 0;
    return n;
}

// The tap and the scroll start on the same thumbnail and differ in travel: the tap drifts by (4,
// 3), 5 units in all, while the scroll goes 300 units left in 30 moves of 10 and must leave the
// offset below -100.
const std::vector<Gesture> kGestures = {
    {"carrying the patty onto the bread",
     [](Play& p) {
         p.start<game::SandwichView>(3);
         p.seconds(0.1);
     },
     [](Play& p) { return pointOn(p.as<game::SandwichView>()->food); },
     [](Play& p, Vec2 from) { return line(from, p.design(game::AssemblyStation::kDropPoint), 40, 10); },
     [](Play& p) { return pointOn(p.as<game::SandwichView>()->prevButton); },
     {40, 60},
     [](Play& p) { return std::to_string(p.as<game::SandwichView>()->rubCount); },
     [](Play& p) { return p.as<game::SandwichView>()->food->getOpacity() == 254; }},

    {"tapping a topping",
     toppingPanelIn,
     [](Play& p) { return thumbPoint(p.as<game::SandwichView>()->decorations[1].get()); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(4, 3), 3, 8); },
     [](Play& p) { return thumbPoint(p.as<game::SandwichView>()->decorations[0].get()); },
     {40, 60},
     [](Play& p) { return std::to_string(p.as<game::SandwichView>()->selectedDecoration); },
     [](Play& p) { return toppingsOn(p.as<game::SandwichView>()) == 1; }},

    {"scrolling the topping list",
     toppingPanelIn,
     [](Play& p) { return thumbPoint(p.as<game::SandwichView>()->decorations[1].get()); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(-300, 0), 30, 5); },
     [](Play& p) { return thumbPoint(p.as<game::SandwichView>()->decorations[0].get()); },
     {40, 60},
     [](Play& p) { return std::to_string(p.as<game::SandwichView>()->selectedDecoration); },
     [](Play& p) { return p.as<game::SandwichView>()->decorScroll()->getContentOffset().x < -100; }},
};

}  // namespace

// Three gestures with seven actions each give 21 cases.
INSTANTIATE_TEST_SUITE_P(SandwichView, OtherFinger, ::testing::ValuesIn(casesOf(kGestures)));

}  // namespace other_finger
