// What the sandwich and hot-dog stations share: the food dragged from its plate onto the bread, the
// two sauce bottles, the sauce painting, the menu / previous / next controls and the back key.
//
// The sauce painting is a reveal: the finished sauce image lies under a full-screen canvas that holds
// a snapshot of the food without that sauce. The bottle's nozzle (30 left of and 80 below the finger)
// erases the canvas where it passes; every move event with the finger inside the sauce's box counts
// once, and the 101st completes the sauce (the count starts at -1) and clears the canvas.
#pragma once

#include <initializer_list>

#include "engine/audio/AudioEngine.h"
#include "engine/scene/RenderCanvas.h"
#include "game/shell/Hints.h"
#include "game/shell/ScreenFrame.h"

namespace game {

// What tells one assembly station from the other. Positions are in the station layer's coordinates.
struct AssemblyDesign {
    const char* foodImage;       // the food on its plate ("SW_Tikki_2.png", "HotDog_3.png")
    eng::Vec2 snapPlace;         // where the placed food settles on the bread
    eng::Vec2 redSaucePlace;     // the finished ketchup image
    eng::Vec2 yellowSaucePlace;  // the finished mustard image
    int canvasZ;                 // the canvas's z-order in the station layer
    bool foodBackAtDrop;         // true: the placed food goes to z 1 at the drop; false: when it has settled
    bool mirrorMustard;          // the mustard image is shown mirrored top to bottom once armed
};

class AssemblyStation : public ScreenFrame, public HintSource {
public:
    // ---- Fixed points of play (layer coordinates, 768 x 1024 design) -------------------------------
    static constexpr eng::Vec2 kDropPoint{395, 309};     // the food's box must contain it
    static constexpr eng::Vec2 kNozzleOffset{-30, -80};  // from the finger to where the sauce goes
    static constexpr int kRubsToComplete = 100;          // counted up from -1
    static constexpr double kRubHoldOff = 4.0;           // no new rub sound for this long
    static constexpr const char* kBrushImage = "brush.png";
    static constexpr const char* kRubSound = "Rub Sound5.mp3";

    // ---- Input ----------------------------------------------------------------------------------
    // The dispatcher: menu, previous, next, the food, the ketchup bottle, the mustard bottle, then
    // the station's own items; always takes the touch.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    // Carries the held food (placing it when its box covers the drop point) or the held bottle
    // (painting and counting).
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    // Stops the rub sound, sends a held item back to where it was picked up, then the log line.
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    // The back key leads to level selection (guarded by the background's 2 s delay).
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;
    // Stops the rub sound, so that leaving with a bottle in hand does not carry it onto the next screen.
    void onExit() override;

    // ---- Hints ------------------------------------------------------------------------------------
    // The food to the bread, ketchup and then mustard rubbed over it, the station's own steps, the
    // next control once the station is done.
    HintStep nextHint(int showing) const override;

    // ---- Sauce painting -------------------------------------------------------------------------
    // Arms `sauce`: the canvas is cleared and gets a snapshot of `cover` (in this order, as they are
    // now), rubCount = -1 and the sauce is made opaque under the canvas.
    void armSauce(eng::Sprite* sauce, std::initializer_list<eng::Node*> cover);
    // One stroke of the nozzle: brush stamps erase the canvas along the finger's last move, shifted
    // by `offset`, about one per design unit; a move of 1 unit or less does nothing. The first stroke
    // after the hold-off also starts the rub sound.
    void drawTexture(eng::Touch* touch, eng::Vec2 offset);

    // ---- Fields -----------------------------------------------------------------------------------
    eng::Vec2 dragStart;
    eng::Sprite* menuButton = nullptr;  // carries the busy mark
    eng::Sprite* prevButton = nullptr;
    eng::Sprite* nextButton = nullptr;  // scale 0 until the station is done
    eng::Sprite* servingPlate = nullptr;
    eng::Sprite* plate = nullptr;
    eng::Sprite* food = nullptr;  // the patty or the sausage
    eng::Sprite* redBottle = nullptr;
    eng::Sprite* yellowBottle = nullptr;
    eng::Sprite* redSauce = nullptr;
    eng::Sprite* yellowSauce = nullptr;
    eng::RenderCanvas* canvas = nullptr;
    int32_t rubCount = 0;
    eng::SoundHandle rubSoundId = 0;

protected:
    explicit AssemblyStation(const AssemblyDesign& design) : design_(design) {}

    // The initialiser after the head: layout, slide-ins, log counter, touches after 2 s.
    bool initStation();

    // ---- Station hooks ----------------------------------------------------------------------------
    // The bread under the food, made with addBreadPiece right after the serving plate; returns the
    // piece drawn into the sauce snapshots, where the step sparkles also play.
    virtual eng::Sprite* addBread() = 0;
    // Items created after the mustard image and before the canvas (the decoration panel).
    virtual void addExtras() {}
    // After the mustard bottle is back where it was picked up (it then slides out).
    virtual void afterMustard() = 0;
    // The station's own touch-down items, tried after the bottles.
    virtual void touchBeganMore() {}
    // The station's own touch-up step, when nothing was held.
    virtual void touchEndedMore() {}
    // The station's own next step once both sauces are on (none by default).
    virtual HintStep nextHintMore() const { return {}; }

    // ---- Shared steps -------------------------------------------------------------------------------
    // A sprite on the left, off screen at the bread's height, sliding to the middle in 1 s.
    eng::Sprite* addBreadPiece(const char* image, uint32_t z);
    // The station-complete effect at the centre and the next control growing in and pulsing.
    void showNext();
    // touchPoint in the coordinates of `node` (through world coordinates).
    eng::Vec2 touchIn(const eng::Node* node) const;
    // The bottles' rest place and the place they slide out to, on the left.
    eng::Vec2 restPlace() const;
    eng::Vec2 exitPlace() const;

    eng::Sprite* breadMark = nullptr;  // the bread under the food (what addBread returned)

private:
    void buildLayout();
    void pickUp(eng::Sprite* item);
    void placeFood();
    void foodSettled();
    // A held bottle: carried, painting and counting; completion starts its return.
    void rubWith(eng::Touch* touch, eng::Sprite* bottle, eng::Sprite* sauce);
    void completeSauce(eng::Sprite* bottle);
    void armMustard();
    // The bottle's image while resting ("...Sadow.png").
    const char* restImage(const eng::Sprite* bottle) const;

    AssemblyDesign design_;
};

}  // namespace game
