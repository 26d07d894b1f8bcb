// Timers on the frame clock. A timer due at time T fires in the first frame with t >= T (compared in
// whole frames); an interval timer's next due time is T + interval, so repeats never drift.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace eng {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu;

    // The call-back gets the seconds since its previous run (or since it was scheduled).
    // repeat: extra runs after the first (0 = once, kRepeatForever = without end). interval 0 =
    // every frame. The first run comes after `delay`. Timers of a node that is not running are
    // paused and their clock starts when it starts running.
    void schedule(Node* target, const std::string& key, Callback cb, float interval, unsigned repeat, float delay);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // The frame being built (the scene manager's game clock): timers scheduled from now on count
    // their delay from it.
    void setClock(uint64_t frame);
    // Runs due timers, then per-frame updates, for `frame` (scene manager). Timers and updates added
    // while it runs start in the next frame. A timer whose interval is shorter than a frame catches
    // up, at most kMaxRunsPerStep runs in one frame.
    void step(uint64_t frame);
    static constexpr unsigned kMaxRunsPerStep = 1024;
    size_t timerCount() const;

    Scheduler();
    ~Scheduler();
    // It owns its timers and updates, so it is neither copied nor moved.
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
