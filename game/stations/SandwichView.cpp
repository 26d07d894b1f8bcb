#include "game/stations/SandwichView.h"

#include "game/shell/Feedback.h"

namespace game {

eng::Scene* SandwichView::createScene() { return createSceneWith<SandwichView>(); }

SandwichView* SandwichView::create() { return createScreen<SandwichView>(); }

bool SandwichView::init() {
    if (!initHead()) return false;
    background = createSprite(this, "CommonBG.png", centre(), 0, 1.0f, 1.0f);
    scheduleTouchRegister(2.0f);
    return true;
}

void SandwichView::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key == eng::KeyCode::Back) backKeyTo(2);
}

}  // namespace game
