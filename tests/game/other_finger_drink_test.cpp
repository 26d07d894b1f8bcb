// Another finger while a child holds a gesture at the drink station (other_finger_test.cpp plays them).
#include "game/stations/ColdDrinkView.h"
#include "tests/game/other_finger_support.h"

namespace other_finger {
namespace {

const std::vector<Gesture> kGestures = {
    {"pouring at a nozzle",
     [](Play& p) { p.start<game::ColdDrinkView>(1); },
     [](Play& p) { return pointOn(p.as<game::ColdDrinkView>()->nozzles[1].get()); },
     [](Play&, Vec2 from) { return around(from, 150); },
     [](Play& p) { return pointOn(p.as<game::ColdDrinkView>()->nozzles[2].get()); },
     {40, 60},
     [](Play& p) {
         auto* v = p.as<game::ColdDrinkView>();
         return std::to_string(v->pouringIndex) + " " + num(v->liquidBar->getPercentage());
     },
     [](Play& p) { return p.as<game::ColdDrinkView>()->liquidBar->getPercentage() > 10; }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(ColdDrinkView, OtherFinger, ::testing::ValuesIn(casesOf(kGestures)));

}  // namespace other_finger
