#include "game/stations/HotDogView.h"

namespace game {

namespace {

constexpr AssemblyDesign kHotDog{
    "HotDog_3.png",  // food
    {386, 276},      // snap place
    {430, 267},      // ketchup
    {309, 271},      // mustard
    3,               // canvas z: under the upper bun
    false,           // the sausage passes in front of the upper bun while it snaps in
    true,            // mustard mirrored top to bottom
};
constexpr uint32_t kZUpperBun = 4;

}  // namespace

HotDogView::HotDogView() : AssemblyStation(kHotDog) {}

eng::Scene* HotDogView::createScene() { return createSceneWith<HotDogView>(); }

HotDogView* HotDogView::create() { return createScreen<HotDogView>(); }

bool HotDogView::init() {
    if (!initHead()) return false;
    if (!initStation()) return false;
    sausage = food;
    return true;
}

eng::Sprite* HotDogView::addBread() {
    lowerBun = addBreadPiece("HD_Bread_1.png", 0);
    upperBun = addBreadPiece("HD_Bread_2.png", kZUpperBun);
    return lowerBun;
}

void HotDogView::afterMustard() { showNext(); }

}  // namespace game
