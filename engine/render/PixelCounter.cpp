/*
 * Counts a frame's pixels on the CPU by walking the pixel spans of its quads and planned
 * triangles. beginFrame clears the totals and sizes the per-pixel depth marks that countShaded
 * tests and raises, so it comes first in each frame.
 */
#include "engine/render/PixelCounter.h"

#include <algorithm>

#include "engine/render/PixelSpans.h"

namespace eng {

void PixelCounter::beginFrame(const DrawTarget& target) {
    counts_ = {};
    // Left alone while counting is off; with no marks at all, countShaded counts as if without
    // depth.
    if (on_) owner_.assign(static_cast<size_t>(target.viewportW) * static_cast<size_t>(target.viewportH), 0);
}

void PixelCounter::countNaive(const Quad& q, const DrawTarget& target) {
    Vec2 pts[4];
    for (int i = 0; i < 4; ++i) pts[i] = target.toPixel(q.corners[i]);
    forEachPixelSpan(pts, 4, target.pixelClip(),
                     [&](int, int b, int e) { counts_.naive += static_cast<uint64_t>(e - b); });
}

void PixelCounter::countShaded(const DrawPlanner& planner, const DrawTarget& target, bool depth) {
    const PixelClip clip = target.pixelClip();
    const size_t rowLength = static_cast<size_t>(target.viewportW);
    const std::vector<DrawVertex>& vertices = planner.vertices();
    auto pixel = [&](uint16_t i) { return target.toPixel(Vec2(vertices[i].x, vertices[i].y)); };
    for (const DrawPiece& run : planner.runs()) {
        const uint16_t* idx = planner.runIndices(run);
        for (uint32_t t = 0; t + 2 < run.count; t += 3) {
            Vec2 pts[3] = {pixel(idx[t]), pixel(idx[t + 1]), pixel(idx[t + 2])};
            // The first vertex gives the whole triangle's level. Adding 1 keeps 0 for "no opaque
            // pixel": level 0 marks 1, which passes on an untouched pixel.
            const uint32_t mark = levelOfDepth(vertices[idx[t]].z) + 1;
            forEachPixelSpan(pts, 3, clip, [&](int y, int b, int e) {
                if (!depth || owner_.empty()) {
                    counts_.shaded += static_cast<uint64_t>(e - b);
                    if (!run.opaque) counts_.blended += static_cast<uint64_t>(e - b);
                    return;
                }
                uint32_t* row = &owner_[static_cast<size_t>(y) * rowLength];
                for (int x = b; x < e; ++x) {
                    // Equal marks hide too: after an opaque pixel at level 4 (mark 5), another at
                    // level 4 is not counted.
                    if (row[x] >= mark) continue;  // a nearer opaque pixel hides it
                    ++counts_.shaded;
                    if (run.opaque) {
                        row[x] = mark;
                    } else {
                        // Blended pixels leave the mark alone, so overlapping layers each count.
                        ++counts_.blended;
                    }
                }
            });
        }
    }
}

// Zeroed, not emptied: an empty buffer would switch the depth test off.
void PixelCounter::forgetDepth() { std::fill(owner_.begin(), owner_.end(), 0); }

}  // namespace eng
