// Another finger while a child holds a gesture at the frying station (other_finger_test.cpp plays them).
#include "game/stations/FryLayout.h"
#include "game/stations/FryRecipeView.h"
#include "tests/game/other_finger_support.h"

namespace other_finger {
namespace {

// Joins the drag start point and the fry progress into one string, so two runs at the same stage
// can be compared by text. std::to_string prints six decimals, so a smaller difference does not
// show.
std::string fryCounts(Play& p) {
    auto* v = p.as<game::FryRecipeView>();
    return num(v->dragStart.x) + "," + num(v->dragStart.y) + " " + num(v->fryProgress->getPercentage());
}

// casesOf stores the address of each element, so this list has to outlive the tests and must not
// be changed once the cases are made.
const std::vector<Gesture> kGestures = {
    {"carrying the oil bottle to the pan",
     [](Play& p) {
         p.start<game::FryRecipeView>(1);
         p.seconds(0.4);
     },
     [](Play& p) { return pointOn(p.as<game::FryRecipeView>()->oilBottle); },
     [](Play& p, Vec2 from) { return line(from, p.design(game::fry::kDropPoint), 40, 20); },
     [](Play& p) { return pointOn(p.as<game::FryRecipeView>()->plate); },
     {40, 60},
     fryCounts,
     [](Play& p) { return p.as<game::FryRecipeView>()->oilBottle->getNumberOfRunningActions() > 0; }},

    {"carrying the salt shaker about",
     [](Play& p) {
         p.start<game::FryRecipeView>(2);
         p.seconds(0.4);
         auto* v = p.as<game::FryRecipeView>();
         // The bottle's point is read once, before the stroke, because it is both where the finger
         // lands and where its path of ten even moves begins.
         const Vec2 bottle = pointOn(v->oilBottle);
         p.stroke(bottle, line(bottle, p.design(game::fry::kDropPoint), 10));
         p.seconds(5.0);
         const Vec2 food = pointOn(v->food);
         p.stroke(food, line(food, p.design(game::fry::kDropPoint), 10));
         p.seconds(1.0);
         // Both strokes must have worked for the shaker to be fully opaque here. A failed
         // assertion leaves only this lambda, not its caller.
         ASSERT_EQ(v->saltShaker->getOpacity(), 255);
     },
     [](Play& p) { return pointOn(p.as<game::FryRecipeView>()->saltShaker); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(-150, 120), 30, 10); },
     [](Play& p) { return pointOn(p.as<game::FryRecipeView>()->pepperShaker); },
     {40, 60},
     fryCounts,
     [](Play& p) { return p.as<game::FryRecipeView>()->saltShaker->getNumberOfRunningActions() > 0; }},
};

}  // namespace

// Two gestures with seven actions of the other finger give 14 cases.
INSTANTIATE_TEST_SUITE_P(FryRecipeView, OtherFinger, ::testing::ValuesIn(casesOf(kGestures)));

}  // namespace other_finger
