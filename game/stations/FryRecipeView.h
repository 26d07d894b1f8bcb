// The frying station, where every level begins: pour oil into the pan, put the level's food in,
// switch the stove on until the progress bar is full; salt and pepper may be shaken over the pan
// once the food is in. The next control then leads to the level's next station.
#pragma once

#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Ref.h"
#include "game/shell/Hints.h"
#include "game/shell/ScreenFrame.h"

namespace eng {
class ParticleSystem;
class ProgressBar;
}  // namespace eng

namespace game {

class FryRecipeView : public ScreenFrame, public HintSource {
public:
    FryRecipeView() = default;

    static eng::Scene* createScene();
    static FryRecipeView* create();
    bool init() override;
    std::string describeClass() const override { return "FryRecipeView"; }

    // ---- Input ----------------------------------------------------------------------------------
    // The dispatcher: menu, next, oil bottle, food, stove knob, salt, pepper; always takes the touch.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    // Carries the held item and drops it when its box covers the middle of the pan.
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    // Lets the held item go (back to where it was picked up), then the position log line.
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    // Another finger, while one carries an item, may still switch the stove on or off.
    void onBystanderTouch(eng::Touch* touch) override;
    // The back key leads to level selection (guarded by the background's 2 s delay).
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;
    // Stops the looping frying sound this station started, so it never outlives the station.
    void onExit() override;

    // ---- Station steps ----------------------------------------------------------------------------
    // Knob touched: switches the stove on (start sound, frying loop, smoke and bubbles) or off.
    void toggleStove();
    // Every 0.1 s on progressBack: +1 % while the stove is on; the food is fried at 99 %.
    void fryTick();
    // The food has landed in the pan: knob and shakers enabled, progress bar shown, step sparkle.
    void enterFryingStep();

    // ---- Hints ------------------------------------------------------------------------------------
    // Oil to the pan, then the food to the pan, the knob, salt or pepper over the pan while it fries
    // (taking turns), the next control once fried.
    HintStep nextHint(int showing) const override;
    // The food, the knob and the shakers before their step; the pan until the food is in.
    std::vector<eng::Node*> lockedItemAt(eng::Vec2 point) const override;

    // ---- Ingredients ------------------------------------------------------------------------------
    // The first carryable item with the held tag in the order oil bottle, food, salt, pepper.
    eng::Sprite* heldItem() const;
    void pickUp(eng::Sprite* item);
    void letGo(eng::Sprite* item);
    void dropOil();
    void dropFood();
    void dropSeasoning(eng::Sprite* shaker);

    // ---- Fields -----------------------------------------------------------------------------------
    eng::Vec2 dragStart;
    eng::Sprite* menuButton = nullptr;
    eng::Sprite* nextButton = nullptr;
    eng::Sprite* stoveBody = nullptr;
    eng::Sprite* stoveKnob = nullptr;
    eng::Sprite* pan = nullptr;
    eng::Sprite* panFront = nullptr;
    eng::Sprite* panContent = nullptr;
    eng::Sprite* oilBottle = nullptr;
    eng::Sprite* oilCap = nullptr;
    std::vector<eng::RefPtr<eng::Sprite>> oilLayers;  // index 0 to 2
    eng::Sprite* plate = nullptr;
    eng::Sprite* food = nullptr;
    eng::Sprite* saltShaker = nullptr;
    eng::Sprite* pepperShaker = nullptr;
    eng::ParticleSystem* smokeEffect = nullptr;
    eng::ParticleSystem* bubbleEffect = nullptr;
    eng::ParticleSystem* bubbleBlastEffect = nullptr;
    eng::Sprite* progressBack = nullptr;
    eng::ProgressBar* fryProgress = nullptr;
    eng::SoundHandle fryingSoundId = 0;

private:
    void buildLayout();
    void startEntryAnimations();
    // An item under touchPoint (or `at`) that is enabled (opacity 255) and has no running action.
    bool canPick(eng::Sprite* item) const { return canPickAt(item, touchPoint); }
    bool canPickAt(eng::Sprite* item, eng::Vec2 at) const;
    void setStoveEffects(bool on);
};

}  // namespace game
