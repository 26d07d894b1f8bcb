// The helping hand: after a few seconds without a touch it shows the child the next thing to do on
// the screen (tap, drag to its place, pull down, press and hold, rub), and a touch on an item that
// is not usable yet gets an answer at once: the item wiggles, a soft sound plays, the hand shows.
//
// The hand is a node laid over the screen that only looks: its touch listener never claims a touch
// from anyone, it runs no action on the screen's items and changes none of their positions, tags or
// opacities. A wiggling item is hidden for the wiggle's length while a stand-in draws it turning.
// Each screen says what comes next from its own state (HintSource); the hand only mimes it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Node.h"

namespace eng {
class Sprite;
}

namespace game {

class ScreenFrame;

enum class HintGesture { Tap, Drag, PullDown, Hold, Rub };

// "tap", "drag", "pull down", "hold" or "rub" (the trace's names).
const char* gestureName(HintGesture g);

// One thing to do: the item the hand goes to and the gesture. The fingertip rests on the edge of the
// item's box, the hand beside it, so the item stays in sight. Drag and Rub carry the item's middle to
// `to`; PullDown takes the fingertip down to `to` (screen layer coordinates).
struct HintStep {
    eng::Node* item = nullptr;
    HintGesture gesture = HintGesture::Tap;
    eng::Vec2 to;
    explicit operator bool() const { return item != nullptr; }
};

// What a screen tells the hand. Both are read-only looks at the screen's own state.
class HintSource {
public:
    // The next usable item and its gesture, or an empty step while nothing waits for the child (an
    // item on its way, the screen leaving). `showing` counts the showings since the last touch, so a
    // screen with two things to do can take turns.
    virtual HintStep nextHint(int showing) const = 0;
    // The parts of the item under `point` (screen layer coordinates) that cannot be used yet, first
    // part first (its middle is the wiggle's pivot), in drawing order; empty when the point is on a
    // usable item or on nothing.
    virtual std::vector<eng::Node*> lockedItemAt(eng::Vec2 point) const {
        (void)point;
        return {};
    }

protected:
    ~HintSource() = default;
};

class Hints : public eng::Node {
public:
    // ---- Timing (seconds of the game's clock) and files -----------------------------------------
    static constexpr double kIdleSeconds = 5.0;    // first showing after this long without a touch
    static constexpr double kRepeatSeconds = 8.0;  // from one showing's start to the next
    static constexpr double kShowSeconds = 3.0;    // one showing: fade in, mime, fade out
    // Big enough to read at arm's length on a phone: swings of 15 degrees, settling by the end.
    static constexpr double kWiggleSeconds = 0.6;
    static constexpr float kWiggleDegrees = 15.0f;
    static constexpr double kSoundGap = 0.5;  // at most one wiggle sound this often
    static constexpr const char* kHandImage = "Hint_Hand.png";
    static constexpr const char* kRingImage = "Hint_Ring.png";
    static constexpr const char* kWiggleSound = "Wiggle.mp3";
    static constexpr int kZOrder = 5000;  // over everything the screens draw
    static constexpr int kTag = 2121;

    // Lays the hand over `screen`, which tells it what to show; does nothing while hints are off.
    // Idle time counts only once the screen takes touches (its touch listener is registered).
    static Hints* attach(ScreenFrame* screen, const HintSource* source);
    // The hand of a screen, if it has one.
    static Hints* of(const eng::Node* screen);

    // On by default; --no-hints switches them off for the screens made afterwards.
    static void setEnabled(bool on);
    static bool enabled();

    // ---- State (tests) ----------------------------------------------------------------------------
    bool showing() const { return showing_; }
    const HintStep& shownStep() const { return step_; }
    double idleSeconds() const { return idle_; }
    const std::vector<eng::RefPtr<eng::Node>>& wiggling() const { return wiggleParts_; }
    // The stand-in's turn now (degrees, clockwise), 0 when nothing wiggles.
    float wiggleDegrees() const;
    eng::Sprite* hand() const { return hand_; }
    // The hand's fingertip (screen layer coordinates).
    eng::Vec2 fingertip() const;

    void update(float dt) override;
    void onExit() override;
    std::string describeClass() const override { return "Hints"; }

protected:
    Hints() = default;
    ~Hints() override;

private:
    bool init(ScreenFrame* screen, const HintSource* source);
    // Whether the screen takes touches and nothing is laid over it (host overlay, exit popup).
    bool listening() const;
    bool blocked() const;
    bool touchBegan(eng::Touch* touch);
    void touchEnded(eng::Touch* touch);
    void startShowing(const HintStep& step);
    void stopShowing();
    void mime(double t);
    void dropGhost();
    void startWiggle(std::vector<eng::Node*> parts);
    void endWiggle();
    // A node's box, in the screen layer's coordinates.
    eng::Rect boxOf(const eng::Node* node) const;
    // Where the hand lies beside the item and which way it faces, from the gesture's path and the
    // room the screen leaves around the item; sets from_, to_, away_, turn_ and mirrored_.
    void placeHand(const HintStep& step);
    // The hand's unpressed pose at `tip` (its own scale cancels the screen layer's squeeze).
    void poseHand(eng::Vec2 tip, float press);

    ScreenFrame* screen_ = nullptr;
    const HintSource* source_ = nullptr;
    eng::EventListenerTouch* listener_ = nullptr;
    eng::Sprite* hand_ = nullptr;
    eng::Sprite* ring_ = nullptr;
    eng::Sprite* ghost_ = nullptr;  // a faint copy of a dragged item, carried by the hand
    eng::Node* standIn_ = nullptr;
    std::set<int> fingers_;
    double idle_ = 0;
    double nextShowAt_ = kIdleSeconds;
    int showings_ = 0;
    bool showing_ = false;
    bool mirrored_ = false;  // a left hand, for items near the right edge
    eng::Vec2 away_;         // unit: from the item's edge out to where the hand lies
    float turn_ = 0;         // the hand's rotation (degrees): 0 upright below the item
    double showT_ = 0;
    HintStep step_;
    eng::Vec2 from_, to_;
    eng::Vec2 ghostOffset_;  // from the fingertip to the ghost's position
    std::vector<eng::RefPtr<eng::Node>> wiggleParts_;
    std::vector<bool> wasVisible_;
    double wiggleT_ = 0;
    double sinceSound_ = kSoundGap;
};

}  // namespace game
