/*
 * Changes a node's position, scale, rotation or opacity over time, calls functions, and combines
 * such steps into longer runs. A tween's startWithTarget() records the node's values at that
 * moment, and update() computes each new value from them and a progress, so starting must come
 * before updating. Composites pass elapsed seconds down through stepTo(), start and stop their
 * children themselves, and leave the time past their own end in leftover_. A call-back can stop a
 * composite in the middle of its step, so target_ is tested again after each child step.
 */
#include "engine/actions/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

template <class T>
T* autoreleased(T* obj) {
    obj->autorelease();
    return obj;
}

// At progress 1 the end value is returned untouched, because from + (to - from) can round: from
// 100000000 to 0.1 the sum would give 0.
float lerp(float from, float to, float p) { return p == 1.0f ? to : from + (to - from) * p; }

Vec2 lerp(Vec2 from, Vec2 to, float p) { return p == 1.0f ? to : from + (to - from) * p; }

// Into (-180, 180].
float normalizeAngle(float degrees) {
    // fmod keeps the sign and leaves a value strictly between -360 and 360, so one correction by a
    // full turn is enough: 540 gives 180, and -180 also gives 180.
    float a = std::fmod(degrees, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

// Works on its own copy of the list, so the caller's vector keeps its nulls. The constructors of
// Sequence and Spawn dereference each entry and rely on this having run first.
std::vector<FiniteTimeAction*> withoutNulls(std::vector<FiniteTimeAction*> actions, const char* what) {
    const auto n = actions.size();
    std::erase(actions, nullptr);
    if (actions.size() != n) log("%s: %zu missing actions left out", what, n - actions.size());
    return actions;
}

}  // namespace

// ---- Interval actions ----------------------------------------------------------------------------

MoveTo* MoveTo::create(double seconds, Vec2 to) { return autoreleased(new MoveTo(seconds, to)); }
void MoveTo::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    // Read at the start and not at creation, so a move placed later in a sequence begins wherever
    // the earlier actions left the node.
    from_ = t->getPosition();
}
void MoveTo::update(float p) { target_->setPosition(lerp(from_, to_, p)); }
MoveTo* MoveTo::clone() const { return create(duration_, to_); }

MoveBy* MoveBy::create(double seconds, Vec2 delta) { return autoreleased(new MoveBy(seconds, delta)); }
void MoveBy::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    from_ = t->getPosition();
}
// The position is computed from from_ and not added to the current one, so rounding does not build
// up over frames. Two moves running on one node therefore overwrite each other instead of adding
// up.
void MoveBy::update(float p) { target_->setPosition(lerp(from_, from_ + delta_, p)); }
MoveBy* MoveBy::clone() const { return create(duration_, delta_); }

ScaleTo* ScaleTo::create(double seconds, float s) { return autoreleased(new ScaleTo(seconds, s, s)); }
ScaleTo* ScaleTo::create(double seconds, float sx, float sy) { return autoreleased(new ScaleTo(seconds, sx, sy)); }
void ScaleTo::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    fromX_ = t->getScaleX();
    fromY_ = t->getScaleY();
}
void ScaleTo::update(float p) { target_->setScale(lerp(fromX_, toX_, p), lerp(fromY_, toY_, p)); }
ScaleTo* ScaleTo::clone() const { return create(duration_, toX_, toY_); }

RotateTo* RotateTo::create(double seconds, float degrees) {
    return autoreleased(new RotateTo(seconds, degrees, degrees));
}
RotateTo* RotateTo::create(double seconds, float degreesX, float degreesY) {
    return autoreleased(new RotateTo(seconds, degreesX, degreesY));
}
void RotateTo::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    // Start from the current angle brought into (-180, 180] and turn at most half a turn.
    startX_ = normalizeAngle(t->getRotationX());
    startY_ = normalizeAngle(t->getRotationY());
    // The difference is normalized as well, which picks the short way: from 350 to 10 the start
    // becomes -10 and the difference 20, not -340.
    diffX_ = normalizeAngle(toX_ - startX_);
    diffY_ = normalizeAngle(toY_ - startY_);
}
void RotateTo::update(float p) {
    // The end reads back exactly as asked (the same direction as start + diff).
    if (p == 1.0f) {
        // From 0 to 270 the difference is -90, so the node passes -45 halfway and then reads 270
        // at the end, not -90.
        target_->setRotationX(toX_);
        target_->setRotationY(toY_);
        return;
    }
    target_->setRotationX(startX_ + diffX_ * p);
    target_->setRotationY(startY_ + diffY_ * p);
}
RotateTo* RotateTo::clone() const { return create(duration_, toX_, toY_); }

RotateBy* RotateBy::create(double seconds, float degrees) { return autoreleased(new RotateBy(seconds, degrees)); }
void RotateBy::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    startX_ = t->getRotationX();
    startY_ = t->getRotationY();
}
void RotateBy::update(float p) {
    // The angles are not normalized here, so a delta of 720 really makes two full turns.
    target_->setRotationX(startX_ + delta_ * p);
    target_->setRotationY(startY_ + delta_ * p);
}
RotateBy* RotateBy::clone() const { return create(duration_, delta_); }

FadeTo* FadeTo::create(double seconds, uint8_t opacity) { return autoreleased(new FadeTo(seconds, opacity)); }
void FadeTo::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    from_ = t->getOpacity();
}
void FadeTo::update(float p) {
    if (p == 1.0f) {
        target_->setOpacity(to_);
        return;
    }
    // The clamp below matters when an easing passes a progress above 1: a fade from 0 to 255 at
    // 1.088 gives 277, which would wrap to 21 in a uint8_t.
    const float value = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * p;
    // Truncated toward zero: a fade from 254 to 255 stays at 254 until its very end.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(static_cast<int>(value), 0, 255)));
}
FadeTo* FadeTo::clone() const { return create(duration_, to_); }

// Starts from the node's current opacity, not from 0, so an already opaque node shows no change.
FadeIn* FadeIn::create(double seconds) { return autoreleased(new FadeIn(seconds)); }
FadeIn* FadeIn::clone() const { return create(duration_); }

JumpBy* JumpBy::create(double seconds, Vec2 delta, float height, int jumps) {
    return autoreleased(new JumpBy(seconds, delta, height, jumps));
}
void JumpBy::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    from_ = t->getPosition();
}
void JumpBy::update(float p) {
    if (p == 1.0f) {
        target_->setPosition(from_ + delta_);
        return;
    }
    // With 2 jumps, progress 0.25 gives f = 0.5 and a lift of exactly height_, and progress 0.5
    // gives f = 0, the landing between the jumps.
    const float f = std::fmod(p * static_cast<float>(jumps_), 1.0f);
    const float lift = height_ * 4.0f * f * (1.0f - f);
    target_->setPosition(from_ + Vec2(delta_.x * p, delta_.y * p + lift));
}
JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }

JumpTo* JumpTo::create(double seconds, Vec2 to, float height, int jumps) {
    return autoreleased(new JumpTo(seconds, to, height, jumps));
}
void JumpTo::startWithTarget(Node* t) {
    JumpBy::startWithTarget(t);
    // Needs from_, so the base start has to run first. It is worked out anew at each start: from
    // (10, 0) to (50, 20) the delta is (40, 20), and a repeat from another place gets its own.
    delta_ = to_ - from_;
}
// Built from to_ and not from delta_, which fits just the current start position.
JumpTo* JumpTo::clone() const { return create(duration_, to_, height_, jumps_); }

DelayTime* DelayTime::create(double seconds) { return autoreleased(new DelayTime(seconds)); }
DelayTime* DelayTime::clone() const { return create(duration_); }

// ---- Composites ----------------------------------------------------------------------------------

Sequence::Sequence(std::vector<FiniteTimeAction*> actions) : FiniteTimeAction(0) {
    // The total is fixed here from the children's durations, and stepTo() later uses it to work
    // out the leftover time.
    for (FiniteTimeAction* a : actions) {
        duration_ += a->getDuration();
        actions_.emplace_back(a);
    }
}
Sequence* Sequence::create(std::vector<FiniteTimeAction*> actions) {
    return autoreleased(new Sequence(withoutNulls(std::move(actions), "Sequence")));
}
void Sequence::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    current_ = 0;
    // An empty sequence has no running child, so its first step goes straight to the end with all
    // of the elapsed time left over.
    running_ = actions_.empty() ? nullptr : actions_[0].get();
    currentStarted_ = false;
    currentStart_ = 0.0;
}
void Sequence::stepTo(double elapsed) {
    if (done_ || !target_) return;
    while (running_) {
        FiniteTimeAction* a = running_;
        if (!currentStarted_) {
            // Started just before its first step, so the child reads the node's values after the
            // previous child has finished.
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        // Each action starts where the previous one was due, not at the frame it ended in.
        a->stepTo(elapsed - currentStart_);
        // Must come before the child is looked at further or the next one is started, since there
        // is no target left to start it with.
        if (!target_) return;  // stopped by a call-back
        if (!a->isDone()) return;
        a->stop();
        // With children of 1 s and 0.5 s, a step to 1.2 finishes the first, moves the start to 1.0
        // and gives the second 0.2 in the same frame.
        currentStart_ += a->getDuration();
        ++current_;
        // running_ has to change together with current_; null ends the loop.
        running_ = current_ < actions_.size() ? actions_[current_].get() : nullptr;
        currentStarted_ = false;
    }
    done_ = true;
    leftover_ = elapsed - duration_;
}
void Sequence::stop() {
    // Earlier children were stopped as they finished, and one not yet started has nothing to undo.
    if (running_ && currentStarted_) running_->stop();
    FiniteTimeAction::stop();
}
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    // The children are cloned too, because each holds the state of its own run and cannot serve
    // two sequences at once.
    for (const auto& a : actions_) copies.push_back(a->clone());
    return create(std::move(copies));
}

Spawn::Spawn(std::vector<FiniteTimeAction*> actions) : FiniteTimeAction(0) {
    for (FiniteTimeAction* a : actions) {
        // Lasts as long as its longest child; with no children the duration stays 0.
        duration_ = std::max(duration_, a->getDuration());
        actions_.emplace_back(a);
    }
}
Spawn* Spawn::create(std::vector<FiniteTimeAction*> actions) {
    return autoreleased(new Spawn(withoutNulls(std::move(actions), "Spawn")));
}
void Spawn::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    for (auto& a : actions_) a->startWithTarget(t);
}
void Spawn::stepTo(double elapsed) {
    if (done_ || !target_) return;
    bool all = true;
    for (auto& a : actions_) {
        // A finished child is not stepped again while the longer ones go on.
        if (!a->isDone()) {
            a->stepTo(elapsed);
            if (!target_) return;
            // Stopped in the step it finishes in, so stop() below can skip finished children and
            // none is stopped twice.
            if (a->isDone()) a->stop();
        }
        all = all && a->isDone();
    }
    if (all) {
        done_ = true;
        // Children of 1 s and 2 s stepped to 2.5 leave 0.5, counted from the end of the longest.
        leftover_ = elapsed - duration_;
    }
}
void Spawn::stop() {
    for (auto& a : actions_) {
        if (!a->isDone()) a->stop();
    }
    FiniteTimeAction::stop();
}
Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& a : actions_) copies.push_back(a->clone());
    return create(std::move(copies));
}

Repeat::Repeat(FiniteTimeAction* a, unsigned times)
    : FiniteTimeAction(a->getDuration() * static_cast<double>(times)), inner_(a), times_(times) {}
Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    // The constructor reads the action's duration, so null has to be turned away before it.
    if (!action) {
        log("Repeat: no action to repeat");
        return nullptr;
    }
    return autoreleased(new Repeat(action, times));
}
void Repeat::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    pass_ = 0;
    // With zero times the inner action is never started, and stop() makes the same test to leave
    // it alone.
    if (times_ > 0) inner_->startWithTarget(t);
}
void Repeat::stepTo(double elapsed) {
    if (done_ || !target_) return;
    // Zero passes take no time, so everything elapsed is left over for whatever follows.
    if (times_ == 0) {
        done_ = true;
        leftover_ = elapsed;
        return;
    }
    const double d = inner_->getDuration();
    for (unsigned passesNow = 0;;) {
        // With an inner duration of 0.5, a step to 1.2 hands 1.2 to pass 0, 0.7 to pass 1 and 0.2
        // to pass 2, so late frames lose no time.
        inner_->stepTo(elapsed - static_cast<double>(pass_) * d);
        if (!target_) return;
        if (!inner_->isDone()) return;
        inner_->stop();
        if (++pass_ >= times_) {
            done_ = true;
            leftover_ = elapsed - duration_;
            return;
        }
        // Restarted just when another pass is due, so once done_ is set the inner action is
        // already stopped.
        inner_->startWithTarget(target_);
        // Limits the work of one step after a long frame. The next pass is already started and
        // pass_ is kept, so later steps catch up from the same elapsed time.
        if (++passesNow >= kMaxPassesPerStep) return;
    }
}
void Repeat::stop() {
    if (!done_ && times_ > 0 && target_) inner_->stop();
    FiniteTimeAction::stop();
}
Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

RepeatForever::RepeatForever(FiniteTimeAction* a) : inner_(a) {}
RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) {
        log("RepeatForever: no action to repeat");
        return nullptr;
    }
    return autoreleased(new RepeatForever(action));
}
void RepeatForever::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    pass_ = 0;
    inner_->startWithTarget(t);
}
void RepeatForever::stepTo(double elapsed) {
    if (!target_) return;
    const double d = inner_->getDuration();
    for (unsigned passesNow = 0;;) {
        inner_->stepTo(elapsed - static_cast<double>(pass_) * d);
        // Without this return the inner action would be restarted with a null target after a
        // call-back stopped the repeat.
        if (!target_) return;
        if (!inner_->isDone()) return;
        inner_->stop();
        ++pass_;
        inner_->startWithTarget(target_);
        // A pass of no duration would repeat without end within one frame: once per frame.
        if (d <= 0.0 || ++passesNow >= kMaxPassesPerStep) return;
    }
}
void RepeatForever::stop() {
    // No started or done test is needed: each finished pass is followed by a restart within the
    // same step, so the inner action is running between steps.
    inner_->stop();
    Action::stop();
}
RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

EaseBackOut::EaseBackOut(FiniteTimeAction* a) : FiniteTimeAction(a->getDuration()), inner_(a) {}
EaseBackOut* EaseBackOut::create(FiniteTimeAction* action) {
    if (!action) {
        log("EaseBackOut: no action to ease");
        return nullptr;
    }
    return autoreleased(new EaseBackOut(action));
}
void EaseBackOut::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    // The inner action is started but not stepped; its update() gets the eased progress directly.
    inner_->startWithTarget(t);
}
void EaseBackOut::update(float p) {
    constexpr float kOvershoot = 1.70158f;
    const float t = p - 1.0f;
    // Progress 0 gives 0, and 0.5 gives about 1.088, past the end, before it settles back. From 1
    // on the value is exactly 1, so inner tweens take their exact end branch.
    inner_->update(p >= 1.0f ? 1.0f : t * t * ((kOvershoot + 1.0f) * t + kOvershoot) + 1.0f);
}
void EaseBackOut::stop() {
    inner_->stop();
    FiniteTimeAction::stop();
}
EaseBackOut* EaseBackOut::clone() const { return create(inner_->clone()); }

// ---- Instant actions -----------------------------------------------------------------------------

Place* Place::create(Vec2 p) { return autoreleased(new Place(p)); }
void Place::update(float p) {
    (void)p;
    // Progress has no influence; the position is set in full on each update.
    target_->setPosition(pos_);
}
Place* Place::clone() const { return create(pos_); }

CallFunc* CallFunc::create(std::function<void()> fn) { return autoreleased(new CallFunc(std::move(fn))); }
void CallFunc::startWithTarget(Node* t) {
    FiniteTimeAction::startWithTarget(t);
    // Cleared on every start, so each pass of a repeat calls the function again.
    called_ = false;
}
void CallFunc::update(float p) {
    (void)p;
    if (called_ || !fn_) return;
    // Set before the call, so an update that arrives while the function runs does not call it a
    // second time.
    called_ = true;
    // Kept as the last statement, since the function may stop this action and no member should be
    // used after it.
    fn_();
}
// Copies the function object, so values captured by copy are separate in the clone, while captured
// pointers and references still lead to the same objects.
CallFunc* CallFunc::clone() const { return create(fn_); }

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }
void RemoveSelf::update(float p) {
    (void)p;
    // Keeps the node alive through its own removal, as the parent may hold the last other
    // reference to it.
    RefPtr<Node> keep(target_);
    target_->removeFromParentAndCleanup(true);
}
RemoveSelf* RemoveSelf::clone() const { return create(); }

}  // namespace eng
