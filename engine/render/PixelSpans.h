// Which pixel centres a convex polygon covers, row by row: the renderer's pixel counts come from
// here, a figure of the geometry alone that needs no read-back from the GPU.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/base/Geometry.h"

namespace eng {

struct PixelClip {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels [x0, x1) x [y0, y1)
};

// Calls span(y, xBegin, xEnd) for each pixel row y whose centres x + 0.5 in [xBegin, xEnd) lie in the
// polygon (pixel coordinates, n >= 3 points in order) and in `clip`. Edges are evaluated from their
// lower end, so two polygons sharing an edge split its pixels without gap or overlap.
template <class Span>
void forEachPixelSpan(const Vec2* points, int n, const PixelClip& clip, Span&& span) {
    float ymin = points[0].y, ymax = ymin;
    for (int i = 1; i < n; ++i) {
        ymin = std::min(ymin, points[i].y);
        ymax = std::max(ymax, points[i].y);
    }
    const int rowBegin = std::max(clip.y0, static_cast<int>(std::ceil(ymin - 0.5f)));
    const int rowEnd = std::min(clip.y1, static_cast<int>(std::ceil(ymax - 0.5f)));
    for (int y = rowBegin; y < rowEnd; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        float xl = 0, xr = 0;
        bool any = false;
        for (int i = 0; i < n; ++i) {
            Vec2 a = points[i], b = points[(i + 1) % n];
            if (a.y > b.y) std::swap(a, b);
            if (!(yc >= a.y && yc < b.y)) continue;
            const float x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
            if (!any) {
                xl = xr = x;
                any = true;
            } else {
                xl = std::min(xl, x);
                xr = std::max(xr, x);
            }
        }
        if (!any) continue;
        const int begin = std::max(clip.x0, static_cast<int>(std::ceil(xl - 0.5f)));
        const int end = std::min(clip.x1, static_cast<int>(std::ceil(xr - 0.5f)));
        if (begin < end) span(y, begin, end);
    }
}

}  // namespace eng
