// A bot's plan: a queue of steps run one frame at a time. A step either acts at once (queues input,
// notes something), waits a number of frames, or waits until a condition holds, failing with a
// message naming what it waited for when its limit runs out. Input queued by a step is delivered in
// the next frame, so "act, wait 1, act" gives two events in two frames.
#pragma once

#include <deque>
#include <functional>
#include <string>

namespace bot {

class Plan {
public:
    using Action = std::function<void()>;
    using Check = std::function<bool()>;

    void act(Action a);
    void wait(int frames);
    // Waits until `done` holds (tested once a frame, the first time in the frame the step is reached).
    void waitUntil(const std::string& what, Check done, int limitFrames);

    bool empty() const { return steps_.empty(); }
    void clear() { steps_.clear(); }
    // Runs this frame's share of the plan. False once a waitUntil ran out of time (see failure()).
    bool runFrame();
    const std::string& failure() const { return failure_; }

private:
    struct Step {
        enum class Kind { Act, Wait, Until } kind;
        Action action;
        Check check;
        int frames = 0;
        std::string what;
    };
    std::deque<Step> steps_;
    std::string failure_;
};

}  // namespace bot
