// The toaster: a finger below the lever pulls it down in small clicking steps, the bread sinking with
// it; once it is down the bread toasts for 4 s, pops up with the lever and the next control grows in.
#pragma once

#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Ref.h"
#include "game/shell/Hints.h"
#include "game/shell/ScreenFrame.h"

namespace game {

class TosterView : public ScreenFrame, public HintSource {
public:
    TosterView() = default;

    static eng::Scene* createScene();
    static TosterView* create();
    bool init() override;
    std::string describeClass() const override { return "TosterView"; }

    // ---- Input ------------------------------------------------------------------------------------
    // Menu, previous and next controls, then the lever (held while the finger stays down).
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    // Only follows the finger; the lever moves in update().
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    // Parks touchPoint far away and lets the lever go, then the position log line.
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    // The back key leads to level selection (guarded by the background's 2 s delay).
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;

    // Every frame: one 5-unit step of the held lever while the finger is below it and close to its
    // line, at most one step per 0.1 s; the 34th step puts the bread in.
    void update(float dt) override;

    // The lever to pull down, then the next control once the toast is done.
    HintStep nextHint(int showing) const override;

    // Lever steps until the bread goes in.
    static constexpr int kStepsToFinish = 34;

    // The previous station of a level: frying for levels 1 and 2, sandwich for 3, hot dog for 4.
    static SceneCode previousCode(int32_t level);

    // ---- Fields -----------------------------------------------------------------------------------
    eng::Sprite* menuButton = nullptr;  // carries the busy mark
    eng::Sprite* prevButton = nullptr;
    eng::Sprite* nextButton = nullptr;  // scale 0 until the toast is done
    int32_t leverSteps = 0;
    eng::Sprite* lever = nullptr;
    std::vector<eng::RefPtr<eng::Sprite>> toasterParts;  // back, middle, front
    std::vector<eng::RefPtr<eng::Sprite>> breadSlices;   // back slot, front slot
    eng::SoundHandle clickSoundId = 0;
    // A warm glow over each slot (back, front) that grows while the bread toasts and fades as it pops
    // up; only looks, opacity 0 otherwise.
    std::vector<eng::RefPtr<eng::Sprite>> slotGlows;

private:
    void buildLayout();
    void leverStep();
    void breadIn();
    void glowWhileToasting();
};

}  // namespace game
