// Turns real time into whole 60 Hz frames for the runners that follow a wall clock (the window, the
// browser): the leftover below one frame carries to the next call, a stall is not replayed, and a
// refresh runs at most kMaxFramesPerRefresh frames.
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
        int frames = static_cast<int>(std::floor(pending_ / frame));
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

private:
    double pending_ = 0;  // seconds of real time not yet run as frames
};

}  // namespace eng
