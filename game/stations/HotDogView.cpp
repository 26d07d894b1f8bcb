#include "game/stations/HotDogView.h"

#include "game/shell/Feedback.h"

namespace game {

eng::Scene* HotDogView::createScene() { return createSceneWith<HotDogView>(); }

HotDogView* HotDogView::create() { return createScreen<HotDogView>(); }

bool HotDogView::init() {
    if (!initHead()) return false;
    background = createSprite(this, "CommonBG.png", centre(), 0, 1.0f, 1.0f);
    scheduleTouchRegister(2.0f);
    return true;
}

void HotDogView::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key == eng::KeyCode::Back) backKeyTo(2);
}

}  // namespace game
