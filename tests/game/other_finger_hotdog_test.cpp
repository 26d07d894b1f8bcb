// Another finger while a child holds a gesture at the hot dog station (other_finger_test.cpp plays them).
#include "game/stations/HotDogView.h"
#include "tests/game/other_finger_support.h"

namespace other_finger {
namespace {

const std::vector<Gesture> kGestures = {
    {"rubbing ketchup onto the hot dog",
     [](Play& p) {
         p.start<game::HotDogView>(4);
         p.seconds(0.1);
         sandwichFoodPlaced(p, p.as<game::HotDogView>());
     },
     [](Play& p) { return pointOn(p.as<game::HotDogView>()->redBottle); },
     [](Play& p, Vec2) { return around(pointOn(p.as<game::HotDogView>()->redSauce), 110); },
     [](Play& p) { return pointOn(p.as<game::HotDogView>()->food); },
     {40, 60},
     [](Play& p) { return std::to_string(p.as<game::HotDogView>()->rubCount); },
     [](Play& p) { return p.as<game::HotDogView>()->rubCount == 100; }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(HotDogView, OtherFinger, ::testing::ValuesIn(casesOf(kGestures)));

}  // namespace other_finger
