// The renderer: batched textured quads in design coordinates. Backends (gl, null) derive from it;
// the scene graph only talks to this interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/BlendFunc.h"

namespace eng {

class Texture;
struct RenderTarget;

struct Quad {
    Vec2 corners[4];                       // bottom-left, bottom-right, top-right, top-left, in target coordinates
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // texture rectangle (v0 top row)
    Color4B color;                         // tint and opacity; multiplied in premultiplied form
};

// The quad of the rectangle `local` (node coordinates) through `toTarget`, with the texture
// rectangle (u0, v0) top left to (u1, v1) bottom right, tinted by `color` at `opacity`.
Quad makeQuad(const AffineTransform& toTarget, const Rect& local, Color3B color, uint8_t opacity, float u0 = 0,
              float v0 = 0, float u1 = 1, float v1 = 1);

// Pixels of a frame, counted when the renderer is asked to (setPixelCounting): those shaded, those of
// them blended (a read of the target each), and those that drawing every visible quad whole and
// blended would shade (a figure of the geometry alone, whatever the savings).
struct PixelCounts {
    uint64_t shaded = 0;
    uint64_t blended = 0;
    uint64_t naive = 0;
};

// A quad that cannot change the target: fully transparent under a blend that leaves the target as it
// is for a transparent source, or wholly outside `visible` (target coordinates).
bool quadDrawsNothing(const Quad& quad, BlendFunc blend, const Rect& visible);
// Whether a source pixel of zero (premultiplied: colour and alpha 0) leaves the target unchanged.
bool blendKeepsTargetUnderTransparent(BlendFunc blend);

class Renderer {
public:
    Renderer();
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Unique for the life of the process: backend handles kept in textures and canvases name the
    // renderer that made them, so a handle of a renderer that is gone is never used by another.
    unsigned id() const { return id_; }

    // Queue a quad; consecutive quads with the same texture and blend share a draw call.
    virtual void drawQuad(const Texture* texture, const Quad& quad, BlendFunc blend) = 0;
    // Solid colour quad (no texture).
    virtual void drawColor(const Quad& quad, BlendFunc blend) = 0;
    // Scissor in design coordinates of the current target; pushes nest by intersection.
    virtual void pushScissor(const Rect& rect) = 0;
    virtual void popScissor() = 0;
    // Draw everything queued now.
    virtual void flush() = 0;

    // A frame on screen: clear, then the scene manager visits the tree.
    virtual void beginFrame(Size design, Color4F clear) = 0;
    virtual void endFrame() = 0;
    // Window pixels changed.
    virtual void setViewport(int pixelWidth, int pixelHeight) = 0;

    // Offscreen targets (render canvases): creation, begin/end (nested targets are not supported),
    // clear.
    virtual void createCanvasTarget(RenderTarget& target) = 0;
    virtual void destroyCanvasTarget(RenderTarget& target) = 0;
    virtual void beginCanvas(RenderTarget& target, const Color4F* clear) = 0;
    virtual void endCanvas(RenderTarget& target) = 0;
    // RGBA rows of a target, bottom row first (tests); empty for the null renderer.
    virtual std::vector<uint8_t> readCanvas(const RenderTarget& target) = 0;
    // The last frame's pixels, top row first (screenshots); empty for the null renderer.
    virtual std::vector<uint8_t> readFrame(int& width, int& height) = 0;

    // Frees the backend's copy of a texture (the GL backend uploads textures lazily on first use).
    virtual void releaseTexture(Texture& texture) = 0;
    // Uploads a texture now rather than when first drawn (one of a screen's pictures not shown yet,
    // whose pixels would otherwise wait in memory until it is); nothing for a backend without copies.
    virtual void prepareTexture(const Texture& texture) { (void)texture; }

    virtual bool isNull() const = 0;
    // Draw calls of the last frame (benchmarks, batching tests).
    virtual unsigned drawCallsLastFrame() const = 0;

    // Savings (on by default): images with a mesh draw their opaque interior unblended (front to back
    // against a depth buffer where that hides pixels) and their rim blended, and quads that draw
    // nothing are skipped. Off draws every quad whole and blended; benchmarks compare the two.
    virtual void setPixelSavings(bool on) { (void)on; }
    // Counting costs a pass over the frame's pixels on the CPU: benchmarks and tests turn it on.
    virtual void setPixelCounting(bool on) { (void)on; }
    virtual PixelCounts pixelCountsLastFrame() const { return {}; }

private:
    unsigned id_;
};

// The renderer in use (null until the runner sets one).
Renderer* currentRenderer();
void setCurrentRenderer(Renderer* renderer);

}  // namespace eng
