// The pixels a frame shades and blends, counted on the CPU from the planned draws (a figure of the
// geometry alone: no read-back from the GPU), and what drawing every visible quad whole would shade.
// Benchmarks and tests turn it on (Renderer::setPixelCounting); it costs a pass over the frame's
// pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/DrawPlanner.h"
#include "engine/render/Renderer.h"

namespace eng {

class PixelCounter {
public:
    void setOn(bool on) { on_ = on; }
    bool on() const { return on_; }

    // A new frame of `target`'s viewport, with nothing counted and no opaque pixel yet.
    void beginFrame(const DrawTarget& target);
    // The frame's counts become the last frame's.
    void endFrame() { last_ = counts_; }
    PixelCounts lastFrame() const { return last_; }
    PixelCounts frameSoFar() const { return counts_; }

    // The pixels the quad covers in the target, as drawing it whole would shade them.
    void countNaive(const Quad& q, const DrawTarget& target);
    // Replays the planned runs over the pixels, with the depth test where `depth` had it on: what the
    // GPU shaded.
    void countShaded(const DrawPlanner& planner, const DrawTarget& target, bool depth);
    // The depth buffer starts again (its levels ran out): no opaque pixel hides anything any more.
    void forgetDepth();

private:
    bool on_ = false;
    std::vector<uint32_t> owner_;  // per frame pixel: 1 + depth level of the opaque pixel there
    PixelCounts counts_, last_;
};

}  // namespace eng
