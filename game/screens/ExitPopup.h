// The exit confirmation popup the main menu lays over itself: No closes it, Yes ends the game.
#pragma once

#include "game/shell/ScreenFrame.h"

namespace game {

class ExitPopup : public ScreenFrame {
public:
    // The main menu adds the popup with this z-order and tag (and looks for the tag).
    static constexpr int kZOrder = 1000;
    static constexpr int kTag = 333;

    static ExitPopup* create();
    bool init() override;
    // Tests No, then Yes, each in the board's coordinates; always takes the touch.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    // No position log here: up and cancel only convert the touch.
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    std::string describeClass() const override { return "ExitPopup"; }

    eng::Sprite* popupBoard = nullptr;
    eng::Sprite* noButton = nullptr;
    eng::Sprite* yesButton = nullptr;
    // A dark veil over the whole menu, drawn behind the board (its child at z -1): the menu's pulsing
    // controls underneath plainly do nothing while the popup shows. It has no listener of its own.
    eng::Sprite* dimLayer = nullptr;
};

}  // namespace game
