/*
 * Lays a board with two answer buttons and a dark veil over the screen beneath, and turns a touch
 * into one of two delayed results. Buttons and veil are children of the board, so init() builds
 * the board first and touches are tested in its coordinates. Either answer runs as an action on
 * the popup itself, after a short wait.
 */
#include "game/screens/ExitPopup.h"

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "game/shell/Feedback.h"
#include "game/shell/GameState.h"

namespace game {

namespace {

constexpr float kListenDelay = 0.1f;
constexpr double kAnswerDelay = 0.2;
constexpr eng::Vec2 kNoPosition{147.5f, 81.69f};
constexpr eng::Vec2 kYesPosition{367.1f, 81.69f};

// The veil: a small flat texture stretched far past every edge of the window, whatever the layers'
// squeeze and the screen's shape.
constexpr int kDimPixels = 4;
constexpr float kDimReach = 1200.0f;  // scale of the 4-pixel texture: 4800 units across
constexpr eng::Color3B kDimColour{42, 20, 10};
constexpr uint8_t kDimOpacity = 120;

eng::Sprite* makeDimLayer() {
    // Sixteen pixels of four bytes, 64 in all, each 255: plain opaque white, so the veil's look
    // comes only from the colour and opacity set below.
    std::vector<uint8_t> white(kDimPixels * kDimPixels * 4, 255);
    eng::RefPtr<eng::Texture> texture(eng::Texture::createFromPixels(kDimPixels, kDimPixels, std::move(white)));
    eng::Sprite* dim = eng::Sprite::createWithTexture(texture.get());
    dim->setScale(kDimReach);
    dim->setColor(kDimColour);
    dim->setOpacity(kDimOpacity);
    dim->setDrawsInBands(true);  // it dims the whole window, the bands beside the design too
    return dim;
}

}  // namespace

ExitPopup* ExitPopup::create() { return createScreen<ExitPopup>(); }

bool ExitPopup::init() {
    if (!initHead()) return false;
    popupBoard = createSprite(this, "Exit_Popup.png", centre(), 0, 1.0f, 1.0f);
    noButton = createSprite(popupBoard, "Exit_Popup_No.png", kNoPosition, 0, 1.0f, 1.0f);
    yesButton = createSprite(popupBoard, "Exit_Popup_Yes.png", kYesPosition, 0, 1.0f, 1.0f);
    dimLayer = makeDimLayer();
    dimLayer->setPosition(popupBoard->getContentSize().width / 2, popupBoard->getContentSize().height / 2);
    popupBoard->addChild(dimLayer, -1);
    scheduleTouchRegister(kListenDelay);
    return true;
}

bool ExitPopup::onTouchBegan(eng::Touch* touch, eng::Event*) {
    convertTouch(touch);
    // The button boxes are relative to their parent, the board, so the point goes from this layer
    // to the world and from there into the board.
    eng::Vec2 onBoard = popupBoard->convertToNodeSpace(convertToWorldSpace(touchPoint));
    if (noButton->getBoundingBox().containsPoint(onBoard)) {
        TapButton();
        // The wait leaves the popup up for 0.2 s after the tap; removing it takes board, buttons
        // and veil along.
        runAction(eng::Sequence::create(eng::DelayTime::create(kAnswerDelay), eng::RemoveSelf::create()));
    }
    if (yesButton->getBoundingBox().containsPoint(onBoard)) {
        TapButton();
        runAction(
            eng::Sequence::create(eng::DelayTime::create(kAnswerDelay), eng::CallFunc::create([] { endGame(); })));
    }
    return true;
}

void ExitPopup::onTouchEnded(eng::Touch* touch, eng::Event*) { convertTouch(touch); }

}  // namespace game
