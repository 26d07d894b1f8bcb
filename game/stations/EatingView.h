// The eating table, the last station of every level: the level's meal with two toasts on a plate and
// the glass from the drink machine. A panel of plate designs comes first; after its done control every
// tap on the plate bites a hole out of the meal and holding the glass drinks it. An empty glass brings
// the replay control, which serves the meal and a full glass again.
#pragma once

#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Ref.h"
#include "game/shell/Hints.h"
#include "game/shell/ScreenFrame.h"

namespace eng {
class Layer;
class ProgressBar;
class RenderCanvas;
class ScrollView;
}  // namespace eng

namespace game {

class EatingView : public ScreenFrame, public HintSource {
public:
    static constexpr int kPlateDesigns = 8;
    static constexpr int kPlainPlate = 100;  // appliedPlate while the plain plate is shown

    EatingView() = default;

    static eng::Scene* createScene();
    static EatingView* create();
    bool init() override;
    std::string describeClass() const override { return "EatingView"; }

    // ---- Input ------------------------------------------------------------------------------------
    // Menu, replay and done controls and the plate designs; once eating, the glass and the plate.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    // Leaving the glass pauses drinking; leaving the plate spoils the bite.
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    // Pauses drinking, bites, applies a tapped plate design, then the position log line.
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    // The back key leads to level selection (guarded by the background's 2 s delay).
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;
    // Stops the drinking loop, so it never outlives the table.
    void onExit() override;

    // A plate design, then done; then bites on the plate and the glass taking turns; the replay
    // control once the glass is empty.
    HintStep nextHint(int showing) const override;
    // The plate with the meal and the glass while the panel is still down.
    std::vector<eng::Node*> lockedItemAt(eng::Vec2 point) const override;

    // Serves the meal afresh: its picture redrawn whole into the bite canvas, a full glass, the
    // replay control hidden.
    void reSetEating();

    // ---- Fields -----------------------------------------------------------------------------------
    eng::Vec2 tapStart;                   // (0, 0) when no tap is open
    eng::Sprite* menuButton = nullptr;    // carries the busy mark
    eng::Sprite* replayButton = nullptr;  // scale 0 until the glass is empty
    eng::Sprite* servingPlate = nullptr;
    eng::Sprite* meal = nullptr;
    std::vector<eng::RefPtr<eng::Sprite>> toasts;
    eng::Sprite* glassFront = nullptr;
    eng::Sprite* glassBack = nullptr;
    eng::ProgressBar* liquidBar = nullptr;
    eng::Sprite* panel = nullptr;
    eng::Sprite* doneButton = nullptr;
    eng::ScrollView* plateList = nullptr;
    eng::Layer* plateListLayer = nullptr;               // the scrolled content holding the thumbnails
    std::vector<eng::RefPtr<eng::Sprite>> plateThumbs;  // design k at index k - 1
    int32_t chosenThumb = -1;
    int32_t appliedPlate = kPlainPlate;
    bool eatingEnabled = false;
    eng::RenderCanvas* biteCanvas = nullptr;
    eng::SoundHandle drinkSoundId = 0;

private:
    void buildLayout();
    void buildPanel();
    // The controls and the plate designs of a touch-down, the first match acting.
    void touchControls();
    void startDrinking();
    void stopDrinking();
    void bite();
    void applyPlate();
    void showReplay();
};

}  // namespace game
