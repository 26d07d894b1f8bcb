// Turns real time into whole 60 Hz frames for the runners that follow a wall clock (the window, the
// browser): the leftover below one frame carries to the next call, a stall is not replayed, and a
// refresh runs at most kMaxFramesPerRefresh frames. FramePacer decides, pass by pass of a runner's
// loop, whether the picture is drawn and how long to wait when it is not: a screen refreshing at
// 120 Hz, or a swap that does not block, costs what 60 Hz costs.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneManager.h"

namespace eng {

class RealTimeFrames {
public:
    static constexpr int kMaxFramesPerRefresh = 4;
    static constexpr double kMaxStepSeconds = 0.25;  // a stall (a debugger, a dragged window)

    // The frames due after `seconds` of real time since the last call.
    int due(double seconds) {
        pending_ += std::clamp(seconds, 0.0, kMaxStepSeconds);
        const double frame = 1.0 / SceneManager::kFramesPerSecond;
        // A hair of tolerance: a runner that slept exactly until the frame was due must find it due,
        // not a rounding error short of it.
        int frames = static_cast<int>(std::floor(pending_ / frame + 1e-9));
        if (frames > kMaxFramesPerRefresh) {
            frames = kMaxFramesPerRefresh;
            pending_ = 0;
        } else {
            pending_ -= frames * frame;
        }
        return frames;
    }
    // Forgets the leftover (the clock was held still).
    void reset() { pending_ = 0; }
    // Real time still to pass before the next frame is due.
    double untilNextFrame() const { return std::max(0.0, 1.0 / SceneManager::kFramesPerSecond - pending_); }

private:
    double pending_ = 0;  // seconds of real time not yet run as frames
};

// One pass of a real-time runner's loop: run `frames`, then draw and present if `draw`, else sleep
// `waitMs` (nothing changed on the glass, and no swap will block to pace the loop).
struct FramePace {
    int frames = 0;
    bool draw = false;
    int waitMs = 0;
};

class FramePacer {
public:
    // The pass at `nowSeconds` on the runner's clock. `mustShow`: the picture has to be drawn even
    // if no frame ran (the frame size changed, the window was uncovered or shown again).
    FramePace pass(double nowSeconds, bool mustShow) {
        FramePace p;
        if (!started_) {
            started_ = true;
            p.frames = 1;  // the first picture as soon as the loop runs
        } else {
            p.frames = frames_.due(nowSeconds - lastSeconds_);
        }
        lastSeconds_ = nowSeconds;
        p.draw = p.frames > 0 || mustShow;
        // A sleep is whole milliseconds; rounding up wakes just after the frame is due, not just
        // before it (which would cost a pass for nothing). The time overslept carries.
        if (!p.draw) p.waitMs = std::max(1, static_cast<int>(std::ceil(frames_.untilNextFrame() * 1000.0)));
        return p;
    }
    // The clock held still (the page waited for relayed input): no leftover, and the next pass
    // counts from `nowSeconds`.
    void hold(double nowSeconds) {
        frames_.reset();
        lastSeconds_ = nowSeconds;
    }
    // The time away is not played (a page shown again): the next pass starts afresh.
    void restart() {
        started_ = false;
        frames_.reset();
    }

private:
    RealTimeFrames frames_;
    double lastSeconds_ = 0;
    bool started_ = false;
};

}  // namespace eng
