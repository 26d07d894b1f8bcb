/*
 * Gives a screen layer its layout squeeze, input listeners, side bands and ways out to another
 * scene. A finger passes gestures_ first, then reaches the touch handlers, which leave its
 * position in touchPoint. No input arrives until setTouchRegister has run, directly or through
 * scheduleTouchRegister. The ways out end in goTo, which replaces the scene with the loading
 * screen for the given code.
 */
#include "game/shell/ScreenFrame.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/diagnostics/Trace.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/PaintedBands.h"
#include "engine/scene/SceneManager.h"
#include "game/screens/LoadingScreen.h"
#include "game/shell/Feedback.h"
#include "game/shell/GameState.h"

namespace game {

namespace {

constexpr float kTallOffsetY = 130.0f;
constexpr float kTallSqueeze = 0.8f;
constexpr double kBackGuardSeconds = 2.0;
constexpr double kPulseHalfSeconds = 0.3;
constexpr float kPulseScale = 1.1f;
const char* const kRegisterKey = "setTouchRegister";
// The strips tools/art/bands.py paints beside each full-screen picture: three of 384 units on each
// side reach a 64:27 window, one of 272 above and below a 27:64 one.
constexpr eng::BandLayout kBands{384, 3, 272};

}  // namespace

// The squeeze goes on the window's longer axis: 1000 by 600 gets a scaleX of 0.8, while an upright
// or square window gets the scaleY. If the base layer fails, nothing is laid out.
bool ScreenFrame::initHead() {
    if (!eng::Layer::init()) return false;
    layoutOffsetY = 0.0f;
    if (isIphone5) {
        layoutOffsetY = kTallOffsetY;
        eng::Size win = winSize();
        if (win.width > win.height) {
            setScaleX(kTallSqueeze);
        } else {
            setScaleY(kTallSqueeze);
        }
    }
    return true;
}

void ScreenFrame::scheduleTouchRegister(float delay) {
    scheduleOnce([this](float) { setTouchRegister(); }, delay, kRegisterKey);
}

void ScreenFrame::setTouchRegister() {
    registerTouchListener();
    registerKeyListener();
}

void ScreenFrame::registerTouchListener() {
    eng::EventDispatcher& dispatcher = eng::SceneManager::instance().eventDispatcher();
    touchListener = eng::EventListenerTouch::create();
    // Other listeners still get a touch that this one has taken.
    touchListener->setSwallowTouches(false);
    // Every finger passes the gesture's owner first: bystanders reach none of the handlers.
    touchListener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return touchBeganRouted(t, e); };
    touchListener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) {
        if (gestures_.reaches(t->getId())) onTouchMoved(t, e);
    };
    // Asking lifted also lets the finger go, so it is called once per finger, here or on cancel,
    // before the handler runs.
    touchListener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) {
        if (gestures_.lifted(t->getId())) onTouchEnded(t, e);
    };
    touchListener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) {
        if (gestures_.lifted(t->getId())) onTouchCancelled(t, e);
    };
    dispatcher.addEventListenerWithSceneGraphPriority(touchListener, this);
}

void ScreenFrame::registerKeyListener() {
    eng::EventDispatcher& dispatcher = eng::SceneManager::instance().eventDispatcher();
    keyListener = eng::EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](eng::KeyCode k, eng::Event* e) { onKeyReleased(k, e); };
    dispatcher.addEventListenerWithSceneGraphPriority(keyListener, this);
}

bool ScreenFrame::touchBeganRouted(eng::Touch* touch, eng::Event* event) {
    const int id = touch->getId();
    if (!gestures_.landed(id)) {
        onBystanderTouch(touch);
        return false;  // its moves and lift never come
    }
    // Set only while onTouchBegan runs, so that claimGesture knows which finger is asking.
    landing_ = id;
    const bool taken = onTouchBegan(touch, event);
    landing_ = GestureOwner::kNone;
    // A refused touch gets no end event, so the finger has to be let go here or gestures_ would go
    // on counting it.
    if (!taken) gestures_.lifted(id);
    return taken;
}

// Works only when called from within onTouchBegan; at other times landing_ is kNone and the call
// does nothing.
void ScreenFrame::claimGesture() {
    if (landing_ != GestureOwner::kNone) gestures_.start(landing_);
}

void ScreenFrame::onBystanderTouch(eng::Touch*) {}

bool ScreenFrame::onTouchBegan(eng::Touch* touch, eng::Event*) {
    convertTouch(touch);
    return true;
}

void ScreenFrame::onTouchMoved(eng::Touch* touch, eng::Event*) { convertTouch(touch); }

// Converts first, so the logged position is where the finger lifted and not its last move.
void ScreenFrame::onTouchEnded(eng::Touch* touch, eng::Event*) {
    convertTouch(touch);
    logTouchUp();
}

void ScreenFrame::onTouchCancelled(eng::Touch* touch, eng::Event* event) { onTouchEnded(touch, event); }

void ScreenFrame::onKeyReleased(eng::KeyCode, eng::Event*) {}

void ScreenFrame::onEnter() {
    eng::Layer::onEnter();
    // The screen's background runs on into the bands that a window of another shape shows.
    if (background && !bandsFilled_) {
        // Entering again must not attach the bands twice. The flag stays false while there is no
        // background, so one set later is still handled on the next entry.
        bandsFilled_ = true;
        continueIntoBands(background);
    }
    // Only layers placed over a screen (not a scene's own screen) are traced.
    eng::Node* parent = getParent();
    if (parent && dynamic_cast<eng::Scene*>(parent) == nullptr) {
        tracedAsLayer_ = true;
        eng::trace(eng::TraceEvent("layer").str("name", describeClass()).boolean("shown", true));
    }
}

// The flag set in onEnter, not the current parent, decides on the closing trace, so each "shown"
// true is paired with a false. Resetting gestures_ drops fingers still down as the screen leaves.
void ScreenFrame::onExit() {
    gestures_.reset();
    if (tracedAsLayer_) {
        tracedAsLayer_ = false;
        eng::trace(eng::TraceEvent("layer").str("name", describeClass()).boolean("shown", false));
    }
    eng::Layer::onExit();
}

void ScreenFrame::continueIntoBands(eng::Sprite* picture) { eng::PaintedBands::attachTo(picture, kBands); }

// Undoes the layer's own scale and position as well: under the 0.8 squeeze, 80 window units along
// that axis become 100 layer units.
eng::Vec2 ScreenFrame::toLayer(eng::Vec2 viewPoint) const {
    eng::Vec2 gl = eng::SceneManager::instance().convertToGL(viewPoint);
    return convertToNodeSpace(gl);
}

eng::Vec2 ScreenFrame::convertTouch(eng::Touch* touch) {
    touchPoint = toLayer(touch->getLocationInView());
    return touchPoint;
}

void ScreenFrame::logTouchUp() {
    eng::log("pos[%d]=Vec2(%0.2f,%0.2f);", logCounter, static_cast<double>(touchPoint.x),
             static_cast<double>(touchPoint.y));
    ++logCounter;
}

// The delay put on the guard node makes a second press within 2 seconds return early. Any other
// action running on that node blocks the key too, so an animated background holds Back off until
// it finishes.
void ScreenFrame::backKeyTo(SceneCode code) {
    // Without a background the layer itself carries the guard delay.
    eng::Node* guard = background ? static_cast<eng::Node*>(background) : this;
    if (guard->getNumberOfRunningActions() > 0) return;
    guard->runAction(eng::DelayTime::create(kBackGuardSeconds));
    goTo(code);
}

void ScreenFrame::goTo(SceneCode code) { eng::SceneManager::instance().replaceScene(LoadingScreen::createScene(code)); }

// Grows the control to 1.1 and back in 0.3 seconds each way, then calls `then`, 0.6 seconds after
// the start. The scales are absolute, so the control ends at 1.0 whatever it had before. With a
// null control `then` is never called.
void ScreenFrame::pulse(eng::Node* control, std::function<void()> then) {
    if (!control) return;
    std::vector<eng::FiniteTimeAction*> steps{eng::ScaleTo::create(kPulseHalfSeconds, kPulseScale),
                                              eng::ScaleTo::create(kPulseHalfSeconds, 1.0f)};
    if (then) steps.push_back(eng::CallFunc::create(std::move(then)));
    control->runAction(eng::Sequence::create(std::move(steps)));
}

// The box is in the coordinates of the node's parent, so `p` must be too. A box without width or
// height is never hit, not even at its own corner.
bool ScreenFrame::hits(const eng::Node* node, eng::Vec2 p) {
    const eng::Rect box = node->getBoundingBox();
    return box.size.width > 0 && box.size.height > 0 && box.containsPoint(p);
}

// The busy mark changes at once, but the scene only when the pulse is over. `busyMark` must not be
// null.
void ScreenFrame::leaveBy(eng::Node* control, eng::Node* busyMark, SceneCode code) {
    TapButton();
    busyMark->setOpacity(kBusy);
    pulse(control, [code] { goTo(code); });
}

void ScreenFrame::leaveByNext(eng::Node* next, eng::Node* busyMark, SceneCode code) {
    playSound("nextClick.mp3");
    busyMark->setOpacity(kBusy);
    // Ends any running animation that could fight the pulse over the scale. It has to come before
    // pulse, or it would cancel the scene change as well.
    next->stopAllActions();
    pulse(next, [code] { goTo(code); });
}

eng::Size ScreenFrame::winSize() { return eng::SceneManager::instance().getWinSize(); }

eng::Vec2 ScreenFrame::centre() {
    eng::Size win = winSize();
    return eng::Vec2(win.width / 2, win.height / 2);
}

}  // namespace game
