#include "game/screens/ExitPopup.h"

#include "engine/actions/Actions.h"
#include "game/shell/Feedback.h"
#include "game/shell/GameState.h"

namespace game {

namespace {

constexpr float kListenDelay = 0.1f;
constexpr double kAnswerDelay = 0.2;
constexpr eng::Vec2 kNoPosition{147.5f, 81.69f};
constexpr eng::Vec2 kYesPosition{367.1f, 81.69f};

}  // namespace

ExitPopup* ExitPopup::create() { return createScreen<ExitPopup>(); }

bool ExitPopup::init() {
    if (!initHead()) return false;
    popupBoard = createSprite(this, "Exit_Popup.png", centre(), 0, 1.0f, 1.0f);
    noButton = createSprite(popupBoard, "Exit_Popup_No.png", kNoPosition, 0, 1.0f, 1.0f);
    yesButton = createSprite(popupBoard, "Exit_Popup_Yes.png", kYesPosition, 0, 1.0f, 1.0f);
    scheduleTouchRegister(kListenDelay);
    return true;
}

bool ExitPopup::onTouchBegan(eng::Touch* touch, eng::Event*) {
    convertTouch(touch);
    eng::Vec2 onBoard = popupBoard->convertToNodeSpace(convertToWorldSpace(touchPoint));
    if (noButton->getBoundingBox().containsPoint(onBoard)) {
        TapButton();
        runAction(eng::Sequence::create(eng::DelayTime::create(kAnswerDelay), eng::RemoveSelf::create()));
    }
    if (yesButton->getBoundingBox().containsPoint(onBoard)) {
        TapButton();
        runAction(eng::Sequence::create(eng::DelayTime::create(kAnswerDelay),
                                        eng::CallFunc::create([] { endGame(); })));
    }
    return true;
}

void ExitPopup::onTouchEnded(eng::Touch* touch, eng::Event*) { convertTouch(touch); }

}  // namespace game
