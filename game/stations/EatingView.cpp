#include "game/stations/EatingView.h"

#include "game/shell/Feedback.h"

namespace game {

eng::Scene* EatingView::createScene() { return createSceneWith<EatingView>(); }

EatingView* EatingView::create() { return createScreen<EatingView>(); }

bool EatingView::init() {
    if (!initHead()) return false;
    background = createSprite(this, "CommonBG.png", centre(), 0, 1.0f, 1.0f);
    scheduleTouchRegister(2.0f);
    return true;
}

void EatingView::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key == eng::KeyCode::Back) backKeyTo(2);
}

}  // namespace game
