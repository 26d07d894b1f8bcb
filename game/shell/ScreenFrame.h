// The skeleton every screen shares: factories, the initialiser head (layoutOffsetY and the 0.8
// squeeze along the longer axis), the delayed listener registration, the gesture's finger (only the
// finger that started a gesture reaches the handlers while it is down), touch conversion into
// touchPoint, the touch-up log line, the guarded back key, and the busy mark / held tag / control
// pulse conventions.
#pragma once

#include <functional>
#include <new>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/shell/GestureOwner.h"
#include "game/shell/SceneCodes.h"

namespace game {

// Opacity values and tags the screens use as input state.
inline constexpr uint8_t kEnabled = 255;
inline constexpr uint8_t kBusy = 254;   // looks the same, blocks input
inline constexpr int kTagHeld = 10;     // held by the finger, or a switch that is on
inline constexpr int kTagReleased = 1;  // let go, or off

class ScreenFrame : public eng::Layer {
public:
    // The instance factory: constructs T (value-initialised, so plain fields start at zero), runs its
    // init(); returns the autoreleased screen, or null when init() fails or memory runs out.
    template <class T>
    static T* createScreen() {
        T* screen = new (std::nothrow) T();
        if (!screen) return nullptr;
        if (!screen->init()) {
            delete screen;
            return nullptr;
        }
        screen->autorelease();
        return screen;
    }
    // The scene factory: a new scene with the screen as its only child (z 0). A screen that fails to
    // build leaves the scene empty rather than adding nothing-at-all.
    template <class T>
    static eng::Scene* createSceneWith() {
        eng::Scene* scene = eng::Scene::create();
        T* screen = T::create();
        if (screen) scene->addChild(screen, 0);
        return scene;
    }

    // Touch handlers; touch-down returns whether this screen takes the touch's moves and end. While
    // a finger holds a gesture (see claimGesture) they see that finger only.
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void onTouchMoved(eng::Touch* touch, eng::Event* event);
    virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);
    // Calls onTouchEnded with the same arguments.
    virtual void onTouchCancelled(eng::Touch* touch, eng::Event* event);
    virtual void onKeyReleased(eng::KeyCode key, eng::Event* event);
    // A finger that lands while another finger holds a gesture. It reaches no other handler, ever;
    // a screen may give it an independent action here (the stove knob while an item is carried).
    virtual void onBystanderTouch(eng::Touch* touch);
    // The finger holding the gesture, GestureOwner::kNone when none.
    int gestureFinger() const { return gestures_.owner(); }

    // Registers the touch and key listeners (scheduled by the initialiser after the screen's delay).
    // The touch listener does not swallow, so an overlay and the screen under it see every touch.
    virtual void setTouchRegister();

    // A frame layer shown over a running screen (the exit popup) writes a trace "layer" line with
    // its class name and shown true / false when it is added to or removed from the screen. On the
    // first entry, `background` (when set) is continued into the bands beside the design.
    void onEnter() override;
    void onExit() override;
    // Fills the bands beside the design with the pictures painted for them around `picture` (a
    // full-screen picture of tools/art/bands.py).
    static void continueIntoBands(eng::Sprite* picture);

    // ---- Frame members ----------------------------------------------------------------------------
    eng::EventListenerTouch* touchListener = nullptr;
    eng::EventListenerKeyboard* keyListener = nullptr;
    eng::Vec2 touchPoint;
    float layoutOffsetY = 0.0f;
    int32_t logCounter = 0;
    eng::Sprite* background = nullptr;

protected:
    ScreenFrame() = default;

    // The initialiser head: layer init, layoutOffsetY = 130 and the 0.8 scale along the longer axis.
    bool initHead();
    // Schedules setTouchRegister() once after `delay` seconds (0: the next frame).
    void scheduleTouchRegister(float delay);
    // The two halves of setTouchRegister(), for screens that do something in between.
    void registerTouchListener();
    void registerKeyListener();
    // Called from onTouchBegan: the touch being handled starts a gesture, and it alone moves,
    // lifts or cancels it; other fingers down or landing until it lifts are bystanders.
    void claimGesture();
    // Converts the touch into the layer's coordinates and stores it in touchPoint.
    eng::Vec2 convertTouch(eng::Touch* touch);
    // A point of a touch (view coordinates) in this layer's coordinates.
    eng::Vec2 toLayer(eng::Vec2 viewPoint) const;
    // The touch-up development log line "pos[%d]=Vec2(%0.2f,%0.2f);".
    void logTouchUp();
    // The guarded back key of the stations and menus: ignored while `background` runs an action,
    // else a 2 s delay on it and an immediate switch to LoadingScreen::createScene(code).
    void backKeyTo(SceneCode code);
    // Replaces the running scene with the loading screen that leads to `code`.
    static void goTo(SceneCode code);
    // The control pulse: scale to 1.1 in 0.3 s, back to 1.0 in 0.3 s, then `then` (if any).
    static void pulse(eng::Node* control, std::function<void()> then);
    // Whether `p` (in the node's parent's coordinates) lies in the node's box. A box with no area,
    // such as a control still at scale 0, is never hit.
    static bool hits(const eng::Node* node, eng::Vec2 p);
    // A control that leaves the screen: "Tap Button.mp3", the busy mark on `busyMark` for good, the
    // control's pulse, then the loading screen toward `code`.
    static void leaveBy(eng::Node* control, eng::Node* busyMark, SceneCode code);
    // The next control: "nextClick.mp3", its endless pulse stopped so the touch's own pulse shows
    // cleanly, the busy mark, the pulse, then the loading screen toward `code`.
    static void leaveByNext(eng::Node* next, eng::Node* busyMark, SceneCode code);

    // Design size and centre.
    static eng::Size winSize();
    static eng::Vec2 centre();

private:
    bool touchBeganRouted(eng::Touch* touch, eng::Event* event);

    bool tracedAsLayer_ = false;
    GestureOwner gestures_;
    int landing_ = GestureOwner::kNone;  // the finger whose touch-down is being handled
    bool bandsFilled_ = false;
};

}  // namespace game
