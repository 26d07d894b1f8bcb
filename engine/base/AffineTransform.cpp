/*
 * Boxes transformed rectangles, and composes and inverts transforms, treating each as a 2x2 linear
 * part plus a translation.
 */
#include "engine/base/AffineTransform.h"

#include <algorithm>

namespace eng {

Rect AffineTransform::apply(const Rect& r) const {
    // A turn can make any corner the extreme one: x' = -y, y' = x takes Rect(0, 0, 4, 2) to
    // Rect(-2, 0, 2, 4).
    const Vec2 p0 = apply(Vec2(r.minX(), r.minY()));
    const Vec2 p1 = apply(Vec2(r.maxX(), r.minY()));
    const Vec2 p2 = apply(Vec2(r.maxX(), r.maxY()));
    const Vec2 p3 = apply(Vec2(r.minX(), r.maxY()));
    const float minX = std::min({p0.x, p1.x, p2.x, p3.x});
    const float maxX = std::max({p0.x, p1.x, p2.x, p3.x});
    const float minY = std::min({p0.y, p1.y, p2.y, p3.y});
    const float maxY = std::max({p0.y, p1.y, p2.y, p3.y});
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::operator*(const AffineTransform& o) const {
    AffineTransform r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    // The inner translation passes through the outer linear part: scaling by 2 after a shift of 5
    // shifts by 10.
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

AffineTransform AffineTransform::inverse() const {
    const float det = a * d - b * c;
    if (det == 0.0f) {
        // A node scaled to zero has no inverse; mapping everything to its origin keeps callers safe.
        AffineTransform r;
        r.a = r.b = r.c = r.d = 0.0f;
        r.tx = r.ty = 0.0f;
        return r;
    }
    const float inv = 1.0f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The negated translation goes through the inverted linear part: scale 2 with tx 10 inverts to
    // scale 0.5 with tx -5.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

}  // namespace eng
