#include "game/stations/ColdDrinkView.h"

#include "game/shell/Feedback.h"

namespace game {

eng::Scene* ColdDrinkView::createScene() { return createSceneWith<ColdDrinkView>(); }

ColdDrinkView* ColdDrinkView::create() { return createScreen<ColdDrinkView>(); }

bool ColdDrinkView::init() {
    if (!initHead()) return false;
    background = createSprite(this, "CommonBG.png", centre(), 0, 1.0f, 1.0f);
    scheduleTouchRegister(2.0f);
    return true;
}

void ColdDrinkView::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key == eng::KeyCode::Back) backKeyTo(2);
}

}  // namespace game
