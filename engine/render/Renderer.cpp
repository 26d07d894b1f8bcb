/*
 * Holds what the backends share: the renderer in use, the ids that tie texture handles to their
 * maker, and the geometry and blend tests that tell whether a quad can be skipped. A renderer's
 * destructor uses its id to clear the handles it left in textures.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/render/Texture.h"

namespace eng {

namespace {
Renderer* gCurrent = nullptr;
// Starts at 1 because an owner of 0 means that no renderer made the handle.
unsigned gNextId = 1;
}  // namespace

Renderer::Renderer() : id_(gNextId++) {}

Renderer::~Renderer() {
    Texture::forgetBackendHandles(id_);
    if (gCurrent == this) gCurrent = nullptr;
}

Quad makeQuad(const AffineTransform& toTarget, const Rect& local, Color3B color, uint8_t opacity, float u0, float v0,
              float u1, float v1) {
    Quad q;
    q.corners[0] = toTarget.apply(Vec2(local.minX(), local.minY()));
    q.corners[1] = toTarget.apply(Vec2(local.maxX(), local.minY()));
    q.corners[2] = toTarget.apply(Vec2(local.maxX(), local.maxY()));
    q.corners[3] = toTarget.apply(Vec2(local.minX(), local.maxY()));
    q.u0 = u0;
    q.v0 = v0;
    q.u1 = u1;
    q.v1 = v1;
    q.color = Color4B{color.r, color.g, color.b, opacity};
    return q;
}

bool blendKeepsTargetUnderTransparent(BlendFunc blend) {
    // The source is zero, so only the destination factor matters: it must be one for a zero source.
    return blend.dst == BlendFactor::One || blend.dst == BlendFactor::OneMinusSrcAlpha ||
           blend.dst == BlendFactor::OneMinusSrcColor;
}

bool quadDrawsNothing(const Quad& quad, BlendFunc blend, const Rect& visible) {
    // The tint is multiplied in premultiplied form, so opacity 0 makes the colour zero as well as
    // the alpha.
    if (quad.color.a == 0 && blendKeepsTargetUnderTransparent(blend)) return true;
    float x0 = quad.corners[0].x, x1 = x0, y0 = quad.corners[0].y, y1 = y0;
    for (const Vec2& c : quad.corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    // Compares the corners' bounding box, so a rotated quad may be kept although it misses the
    // area. Touching an edge counts as outside: x1 = 0 against minX 0 covers nothing.
    return x1 <= visible.minX() || x0 >= visible.maxX() || y1 <= visible.minY() || y0 >= visible.maxY();
}

Renderer* currentRenderer() { return gCurrent; }
void setCurrentRenderer(Renderer* renderer) { gCurrent = renderer; }

}  // namespace eng
