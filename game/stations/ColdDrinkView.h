// The drink machine: a finger held on one of four nozzles slides the glass under it and lets drops of
// that flavour fall into it; each landing drop fills the glass by 0.5 %. Nearly full, the next control
// grows in and hands the flavour and the fill level to the eating table.
#pragma once

#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Ref.h"
#include "game/shell/Hints.h"
#include "game/shell/ScreenFrame.h"

namespace eng {
class ProgressBar;
}

namespace game {

class ColdDrinkView : public ScreenFrame, public HintSource {
public:
    static constexpr int kFlavours = 4;

    ColdDrinkView() = default;

    static eng::Scene* createScene();
    static ColdDrinkView* create();
    bool init() override;
    std::string describeClass() const override { return "ColdDrinkView"; }

    // ---- Input ------------------------------------------------------------------------------------
    // Menu, previous and next controls, then the nozzles: a touched nozzle starts pouring.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    // Sliding off the pouring nozzle stops the pour (sliding back on does not restart it).
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    // Stops pouring, then the position log line.
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    // The back key leads to level selection (guarded by the background's 2 s delay).
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;

    // Hold the nozzle of the flavour in the glass, then the next control once it is nearly full.
    HintStep nextHint(int showing) const override;

    // ---- Pouring ----------------------------------------------------------------------------------
    // Stops the pouring sound and the drop generator; with `on`, starts the generator again, one drop
    // a frame.
    void enableLiquidParticle(bool on);
    // One drop from the pouring nozzle to the drink's surface; it fills the glass when it lands.
    void generateLiquidParticle();

    // A touch point of the layer in the machine's coordinates.
    eng::Vec2 inMachine(eng::Vec2 layerPoint) const;
    // Where the drops of nozzle `index` start, in the machine's coordinates.
    static eng::Vec2 dropStart(int index);

    // ---- Fields -----------------------------------------------------------------------------------
    eng::Sprite* menuButton = nullptr;  // carries the busy mark
    eng::Sprite* prevButton = nullptr;
    eng::Sprite* nextButton = nullptr;  // scale 0 until the glass is nearly full
    eng::Sprite* machine = nullptr;
    eng::Sprite* machineTop = nullptr;
    std::vector<eng::RefPtr<eng::Sprite>> flavourSigns;  // flavour k at index k - 1
    std::vector<eng::RefPtr<eng::Sprite>> nozzles;       // flavour k at index k - 1
    eng::Sprite* glassFront = nullptr;
    eng::Sprite* glassBack = nullptr;
    eng::ProgressBar* liquidBar = nullptr;  // 0 to 100: the fill level
    int32_t pouringIndex = -1;
    int32_t chosenIndex = 0;
    eng::SoundHandle fillSoundId = 0;

private:
    void buildLayout();
    void touchNozzle(int index);
    void dropLanded();
};

}  // namespace game
