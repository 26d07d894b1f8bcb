// The action library. Each create() returns an autoreleased action to hand to Node::runAction.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace eng {

class ProgressBar;
class Texture;

// ---- Interval actions ----------------------------------------------------------------------------

class MoveTo : public FiniteTimeAction {
public:
    // Takes the destination in the same coordinates as Node::getPosition(); the starting point is
    // left open until the action starts.
    static MoveTo* create(double seconds, Vec2 to);
    void startWithTarget(Node* t) override;
    void update(float p) override;
    // Copies the settings, not the progress: the clone reads its own start position when it is
    // started.
    MoveTo* clone() const override;

protected:
    MoveTo(double d, Vec2 to) : FiniteTimeAction(d), to_(to) {}
    // from_ has meaning only after startWithTarget(); to_ is fixed at creation.
    Vec2 from_, to_;
};

// Moves by an offset from wherever the node is at the start, so running it again moves the node on
// by the same offset.
class MoveBy : public FiniteTimeAction {
public:
    static MoveBy* create(double seconds, Vec2 delta);
    void startWithTarget(Node* t) override;
    void update(float p) override;
    MoveBy* clone() const override;

protected:
    MoveBy(double d, Vec2 delta) : FiniteTimeAction(d), delta_(delta) {}
    // from_ is rewritten at each start and delta_ stays as given, so the end is their sum for that
    // start.
    Vec2 from_, delta_;
};

class ScaleTo : public FiniteTimeAction {
public:
    // Uses the one factor for both axes, through the same constructor as the pair form.
    static ScaleTo* create(double seconds, float s);
    static ScaleTo* create(double seconds, float sx, float sy);
    void startWithTarget(Node* t) override;
    void update(float p) override;
    ScaleTo* clone() const override;

protected:
    ScaleTo(double d, float sx, float sy) : FiniteTimeAction(d), toX_(sx), toY_(sy) {}
    // The start scales are replaced when the action starts; the 1s are just initial values.
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

// Turns the shortest way to the angle (degrees, clockwise); the x/y pair form turns each skew angle.
class RotateTo : public FiniteTimeAction {
public:
    static RotateTo* create(double seconds, float degrees);
    // Each axis takes its own shortest way, so the two can turn in opposite directions.
    static RotateTo* create(double seconds, float degreesX, float degreesY);
    void startWithTarget(Node* t) override;
    void update(float p) override;
    RotateTo* clone() const override;

protected:
    RotateTo(double d, float x, float y) : FiniteTimeAction(d), toX_(x), toY_(y) {}
    // start and diff are normalized angles used on the way; to keeps the angle as it was asked
    // for, to be set at the end.
    float startX_ = 0, startY_ = 0, diffX_ = 0, diffY_ = 0, toX_, toY_;
};

// Turns both rotation axes by the same signed amount, however many full turns that makes, and
// keeps any difference there was between them.
class RotateBy : public FiniteTimeAction {
public:
    static RotateBy* create(double seconds, float degrees);
    void startWithTarget(Node* t) override;
    void update(float p) override;
    RotateBy* clone() const override;

protected:
    RotateBy(double d, float delta) : FiniteTimeAction(d), delta_(delta) {}
    // Start angles are kept per axis as read, without bringing them into a range.
    float startX_ = 0, startY_ = 0, delta_;
};

// Opacity tweens truncate toward zero and reach the end value exactly at the end.
class FadeTo : public FiniteTimeAction {
public:
    static FadeTo* create(double seconds, uint8_t opacity);
    void startWithTarget(Node* t) override;
    void update(float p) override;
    FadeTo* clone() const override;

protected:
    FadeTo(double d, uint8_t to) : FiniteTimeAction(d), to_(to) {}
    // from_ is the opacity found at the start; to_ spans the full uint8_t range, with 255 as
    // opaque.
    uint8_t from_ = 0, to_;
};

// A fade to 255 that reuses the start and update of FadeTo; only creation and cloning differ.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(double seconds);
    FadeIn* clone() const override;

protected:
    explicit FadeIn(double d) : FadeTo(d, 255) {}
};

// Adds height * 4f(1 - f) with f the fractional part of jumps * progress.
class JumpBy : public FiniteTimeAction {
public:
    // The path is a straight line by delta with the arcs added to y. The count splits the duration
    // into equal hops; 0 gives no lift at all.
    static JumpBy* create(double seconds, Vec2 delta, float height, int jumps);
    void startWithTarget(Node* t) override;
    void update(float p) override;
    JumpBy* clone() const override;

protected:
    JumpBy(double d, Vec2 delta, float h, int j) : FiniteTimeAction(d), delta_(delta), height_(h), jumps_(j) {}
    // delta_ is not constant for derived classes: JumpTo sets it again at each start.
    Vec2 from_, delta_;
    float height_;
    int jumps_;
};

// Turns a fixed destination into an offset when it starts, then lets JumpBy::update() do the
// moving.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(double seconds, Vec2 to, float height, int jumps);
    void startWithTarget(Node* t) override;
    JumpTo* clone() const override;

protected:
    // The empty offset is a placeholder until startWithTarget() knows where the node stands.
    JumpTo(double d, Vec2 to, float h, int j) : JumpBy(d, Vec2(), h, j), to_(to) {}
    Vec2 to_;
};

// Takes up time without touching the node, which makes it a gap between the children of a
// sequence.
class DelayTime : public FiniteTimeAction {
public:
    static DelayTime* create(double seconds);
    DelayTime* clone() const override;

protected:
    explicit DelayTime(double d) : FiniteTimeAction(d) {}
};

// Percentage tween of a progress bar (on any other node it does nothing, logged once).
class ProgressFromTo : public FiniteTimeAction {
public:
    // Both ends are given, so the bar's percentage before the start is not read and the first
    // update may make it jump.
    static ProgressFromTo* create(double seconds, float fromPercent, float toPercent);
    void update(float p) override;
    ProgressFromTo* clone() const override;

protected:
    ProgressFromTo(double d, float f, float t) : FiniteTimeAction(d), from_(f), to_(t) {}
    float from_, to_;
};

// Frames of a sprite animation; the sprite shows frame k during [k * delay, (k + 1) * delay).
// loops 0 counts as 1.
class Animation : public Ref {
public:
    // A negative delay is taken as 0. The list of names is copied, so the caller's vector may
    // change afterwards.
    static Animation* create(const std::vector<std::string>& frameFiles, float delayPerFrame, unsigned loops = 1);
    const std::vector<std::string>& frames() const { return frames_; }
    float delayPerFrame() const { return delay_; }
    unsigned loops() const { return loops_; }
    // Covers all loops: 4 frames of 0.25 s played twice last 2 s. Animate reads this once, when it
    // is created.
    double duration() const { return static_cast<double>(delay_) * frames_.size() * loops_; }
    // When set, Animate::stop() puts back the texture the sprite had at the start. Clones of an
    // Animate share one Animation, so the flag applies to all of them.
    bool restoreOriginalFrame = false;

protected:
    Animation() = default;
    std::vector<std::string> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
};

// Picks the frame from elapsed seconds and not from the progress alone, so stepTo() stores the
// time before the base class goes on to update().
class Animate : public FiniteTimeAction {
public:
    static Animate* create(Animation* animation);
    void startWithTarget(Node* t) override;
    void stepTo(double elapsed) override;
    void update(float p) override;
    void stop() override;
    Animate* clone() const override;

protected:
    explicit Animate(Animation* a);
    RefPtr<Animation> animation_;
    // Empty when the target is not a sprite, and stop() then restores nothing.
    std::string originalFrame_;
    double elapsed_ = 0.0;
    // Counts over all loops and not within one. The texture is set only when this changes, and -1
    // matches no frame, so the first update always sets one.
    long long lastFrame_ = -1;
};

// ---- Composites ----------------------------------------------------------------------------------

class Sequence : public FiniteTimeAction {
public:
    static Sequence* create(std::vector<FiniteTimeAction*> actions);
    // Takes pointers that convert to FiniteTimeAction*. RepeatForever does not derive from it, so
    // an endless action inside a sequence fails to compile.
    template <class... A>
    static Sequence* create(A*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    void startWithTarget(Node* t) override;
    void stepTo(double elapsed) override;
    // Progress form, for easing around a sequence.
    void update(float p) override { stepTo(static_cast<double>(p) * duration_); }
    void stop() override;
    // Just a hint to the processor cache; prefetching a null running_ after the last child does
    // not fault.
    void prefetchParts() const override { __builtin_prefetch(running_); }
    Sequence* clone() const override;

protected:
    explicit Sequence(std::vector<FiniteTimeAction*> actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // Equals actions_.size() once the last child has finished.
    size_t current_ = 0;
    FiniteTimeAction* running_ = nullptr;  // actions_[current_], kept at hand for stepping
    // Tells whether running_ has been started, so that stop() leaves an untouched child alone.
    bool currentStarted_ = false;
    // Sum of the durations of the finished children, in seconds from the start of the sequence.
    double currentStart_ = 0.0;
};

// Runs its children side by side on one target, all with the same elapsed time, and ends when the
// last of them does.
class Spawn : public FiniteTimeAction {
public:
    static Spawn* create(std::vector<FiniteTimeAction*> actions);
    template <class... A>
    static Spawn* create(A*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    void startWithTarget(Node* t) override;
    void stepTo(double elapsed) override;
    // Turns progress back into seconds, so under an easing the shorter children still end before
    // the longer ones.
    void update(float p) override { stepTo(static_cast<double>(p) * duration_); }
    void stop() override;
    Spawn* clone() const override;

protected:
    explicit Spawn(std::vector<FiniteTimeAction*> actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
};

// Runs the inner action `times` times (up to 4294967295, counted without overflow or long loops).
class Repeat : public FiniteTimeAction {
public:
    // Returns null for a null action. Zero times is allowed and gives an action that ends on its
    // first step.
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* t) override;
    void stepTo(double elapsed) override;
    // Progress spans all passes together, so an easing around a repeat shapes the whole run and
    // not each pass.
    void update(float p) override { stepTo(static_cast<double>(p) * duration_); }
    void stop() override;
    void prefetchParts() const override { __builtin_prefetch(inner_.get()); }
    Repeat* clone() const override;
    // Passes completed so far.
    uint64_t passesDone() const { return pass_; }

protected:
    Repeat(FiniteTimeAction* a, unsigned times);
    // One inner action serves every pass: it is stopped and started again, not cloned.
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    uint64_t pass_ = 0;  // a pass k starts at k * inner duration: multiplied, never summed
};

// Repeats without end; an inner action of no duration runs once per frame.
class RepeatForever : public Action {
public:
    // Returns null for a null action. The result has no duration, so it is run on a node by itself
    // and not inside a sequence or spawn.
    static RepeatForever* create(FiniteTimeAction* action);
    void startWithTarget(Node* t) override;
    void stepTo(double elapsed) override;
    void stop() override;
    // It ends only by being stopped, from outside or by a call-back within a pass.
    bool isDone() const override { return false; }
    void prefetchParts() const override { __builtin_prefetch(inner_.get()); }
    RepeatForever* clone() const override;

protected:
    explicit RepeatForever(FiniteTimeAction* a);
    RefPtr<FiniteTimeAction> inner_;
    // Counted in 64 bits; the start of a pass is this count times the inner duration, so rounding
    // does not add up over a long run.
    uint64_t pass_ = 0;
};

// Back-out easing (overshoot 1.70158) around an inner action.
class EaseBackOut : public FiniteTimeAction {
public:
    // Lasts as long as the inner action. The inner update() must cope with progress above 1, since
    // the curve goes past the end before it returns.
    static EaseBackOut* create(FiniteTimeAction* action);
    void startWithTarget(Node* t) override;
    void update(float p) override;
    void stop() override;
    EaseBackOut* clone() const override;

protected:
    // Reads the duration from its argument, so it must not be given null; create() tests for that.
    explicit EaseBackOut(FiniteTimeAction* a);
    RefPtr<FiniteTimeAction> inner_;
};

// ---- Instant actions -----------------------------------------------------------------------------

class Place : public FiniteTimeAction {
public:
    // Has zero duration, so in a sequence the next action starts at the same moment, from the new
    // position.
    static Place* create(Vec2 p);
    void update(float p) override;
    Place* clone() const override;

protected:
    explicit Place(Vec2 p) : FiniteTimeAction(0), pos_(p) {}
    Vec2 pos_;
};

// The call-back may stop, remove or replace anything, its own node included.
class CallFunc : public FiniteTimeAction {
public:
    // An empty function is accepted and does nothing.
    static CallFunc* create(std::function<void()> fn);
    void startWithTarget(Node* t) override;
    void update(float p) override;
    CallFunc* clone() const override;

protected:
    explicit CallFunc(std::function<void()> fn) : FiniteTimeAction(0), fn_(std::move(fn)) {}
    std::function<void()> fn_;
    // Limits the call to one per start, however many updates arrive.
    bool called_ = false;
};

// Removes the target from its parent with clean-up.
class RemoveSelf : public FiniteTimeAction {
public:
    // Place it last in a sequence, since the clean-up may stop the actions that would follow it.
    static RemoveSelf* create();
    void update(float p) override;
    RemoveSelf* clone() const override;

protected:
    RemoveSelf() : FiniteTimeAction(0) {}
};

}  // namespace eng
