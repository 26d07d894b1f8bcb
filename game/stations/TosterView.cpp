#include "game/stations/TosterView.h"

#include "game/shell/Feedback.h"

namespace game {

eng::Scene* TosterView::createScene() { return createSceneWith<TosterView>(); }

TosterView* TosterView::create() { return createScreen<TosterView>(); }

bool TosterView::init() {
    if (!initHead()) return false;
    background = createSprite(this, "CommonBG.png", centre(), 0, 1.0f, 1.0f);
    scheduleTouchRegister(2.0f);
    return true;
}

void TosterView::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key == eng::KeyCode::Back) backKeyTo(2);
}

}  // namespace game
