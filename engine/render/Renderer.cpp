#include "engine/render/Renderer.h"

#include "engine/render/Texture.h"

namespace eng {

namespace {
Renderer* gCurrent = nullptr;
unsigned gNextId = 1;
}  // namespace

Renderer::Renderer() : id_(gNextId++) {}

Renderer::~Renderer() {
    Texture::forgetBackendHandles(id_);
    if (gCurrent == this) gCurrent = nullptr;
}

Quad makeQuad(const AffineTransform& toTarget, const Rect& local, Color3B color, uint8_t opacity, float u0,
              float v0, float u1, float v1) {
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

Renderer* currentRenderer() { return gCurrent; }
void setCurrentRenderer(Renderer* renderer) { gCurrent = renderer; }

}  // namespace eng
