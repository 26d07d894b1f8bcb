// Timers on the frame clock. A timer due at time T fires in the first frame with t >= T (compared in
// whole frames); an interval timer's next due time is T + interval, so repeats never drift.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace eng {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu;

    // repeat: extra runs after the first (0 = once, kRepeatForever = without end). interval 0 =
    // every frame. The first run comes after `delay`. Timers of a node that is not running are
    // paused and their clock starts when it starts running.
    void schedule(Node* target, const std::string& key, Callback cb, float interval, unsigned repeat,
                  float delay);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Runs due timers and per-frame updates for the frame that has just begun (scene manager).
    void step(uint64_t frame);
    size_t timerCount() const;

    Scheduler();
    ~Scheduler();

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace eng
