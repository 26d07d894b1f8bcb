// Actions change a node over time on the frame clock. Durations are seconds. An action due at time T
// ends in the first frame with t >= T (compared in whole frames) and the leftover time carries on to
// the next action of a sequence or the next pass of a repeat.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Called once when the action starts on `target`.
    virtual void startWithTarget(Node* target);
    // Advances to `elapsed` seconds since the start (the manager passes exact frame times plus any
    // carried leftover).
    virtual void stepTo(double elapsed) = 0;
    virtual void stop();
    virtual bool isDone() const = 0;
    // Seconds of the last step beyond the action's end (carried on by sequences and repeats).
    virtual double leftover() const { return 0.0; }
    virtual Action* clone() const = 0;
    // Asks the cache for the parts the next step will read (composites: the running child).
    virtual void prefetchParts() const {}

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

protected:
    Action() = default;
    Node* target_ = nullptr;  // not retained: actions die with their node; null once stopped
    int tag_ = kInvalidTag;

private:
    // Bookkeeping of the action manager (clock in whole frames).
    friend class ActionManager;
    size_t slot_ = 0;
    Node* managedTarget_ = nullptr;
    int64_t clockStart_ = 0;    // frame at which the action's elapsed time was 0
    uint64_t firstStep_ = 0;    // first frame it may be stepped in
    int64_t pausedFrames_ = 0;  // elapsed frames kept while paused
    bool managed_ = false;
    bool paused_ = false;
};

// An action with a duration (instant actions have duration 0).
class FiniteTimeAction : public Action {
public:
    double getDuration() const { return duration_; }
    bool isDone() const override { return done_; }
    double leftover() const override { return leftover_; }
    void startWithTarget(Node* target) override;
    // Steps to `elapsed`; calls update(progress) with progress in [0, 1] and marks done at the end.
    void stepTo(double elapsed) override;
    // Sets the state for progress t in [0, 1].
    virtual void update(float t) { (void)t; }
    FiniteTimeAction* clone() const override = 0;

protected:
    explicit FiniteTimeAction(double duration) : duration_(duration) {}
    double duration_ = 0.0;
    bool done_ = false;
    bool started_ = false;
    double leftover_ = 0.0;
};

// True when a time `elapsed` has reached `due` in whole frames (with a tolerance for float
// durations such as 0.1f, so 6 frames complete 0.1 s).
bool timeReached(double elapsed, double due);

// A repeat whose passes are shorter than a frame runs at most this many passes in one frame (and
// catches up in the next ones), so a huge count of tiny passes never stalls a frame.
inline constexpr unsigned kMaxPassesPerStep = 1024;

}  // namespace eng
