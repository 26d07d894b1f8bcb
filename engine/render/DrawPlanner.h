// What the GL renderer draws and in which order, decided without a single GL call: which pixel
// savings apply to each quad (its mesh instead of its rectangle, plain colour instead of a white
// picture, only the drawn part of a canvas, nothing at all for a quad that cannot change the
// target), the shader variant of every piece, whether the frame's clear can be left out, and
// whether a flush is drawn front to back against the depth buffer. The GL renderer resolves
// textures, uploads what is queued here and issues the runs planned here.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/PixelSpans.h"
#include "engine/render/Renderer.h"

namespace eng {

struct ImageMesh;

// Target pixel (x, y) to texture coordinates: u = a x + b y + c, v = d x + e y + f.
struct UvMap {
    float a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

// A vertex as the GL renderer uploads it: target coordinates, depth, texture coordinates and the
// premultiplied colour.
struct DrawVertex {
    struct Colour {
        uint8_t r, g, b, a;
    };
    float x, y, z, u, v;
    Colour colour;
};
static_assert(sizeof(DrawVertex) == 24);

// The shader variants, as bits of a program's index: texture coordinates from the pixel position
// (see the GL renderer's shaders), and no multiplication by the vertex colour (a draw in plain
// white, most of them: a multiplication fewer for every pixel). The last program stands alone:
// plain colour, no texture read at all (veils and fades; a texture read is most of a pixel's cost
// on a software rasterizer).
enum ShaderVariant : uint8_t { kPixelMapped = 1, kUntinted = 2, kUntextured = 4, kShaderVariants = 5 };

// A run of triangles of one texture, blend and program (opaque pieces are drawn without blending):
// a range of the queue's indices.
struct DrawPiece {
    uint32_t texture = 0;
    BlendFunc blend;
    bool opaque = false;
    uint8_t program = 0;            // ShaderVariant bits
    uint32_t first = 0, count = 0;  // in the queued (or the planned) indices
};

// Quads in one batch: 16-bit indices reach 65536 vertices.
constexpr int kMaxQuads = 16384;
constexpr size_t kMaxVertices = static_cast<size_t>(kMaxQuads) * 4;

// Depth levels per clear of the depth buffer; 16 bits tell this many apart.
constexpr uint32_t kDepthLevels = 65000;
// Window depth of a level: later draws nearer (smaller), one step of a 16-bit depth buffer apart.
inline float depthOfLevel(uint32_t level) { return 2.0f * static_cast<float>(65535u - (level + 1)) / 65535.0f - 1.0f; }
uint32_t levelOfDepth(float z);

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The target being drawn into, as the renderer keeps it; the planner and the pixel counter read it.
struct DrawTarget {
    float projW = 1, projH = 1;        // target coordinates across and up (the projection)
    int viewportW = 1, viewportH = 1;  // the frame's pixels
    int canvasW = 0, canvasH = 0;      // canvas pixels while a canvas is the target
    bool canvasActive = false;
    uint32_t activeCanvas = 0;  // texture of the canvas drawn into
    bool frameHasDepth = false;
    std::vector<PixelRect> scissors;  // nested, intersected, in pixels of the target
    std::vector<Rect> clipRects;      // the same in target coordinates

    bool hasDepth() const { return frameHasDepth && !canvasActive; }
    // Target coordinates to pixels of the target (GL's origin is bottom left too). Inline, as the
    // few below: every queued quad asks them.
    Vec2 toPixel(Vec2 p) const {
        const float pw = canvasW > 0 ? static_cast<float>(canvasW) : static_cast<float>(viewportW);
        const float ph = canvasH > 0 ? static_cast<float>(canvasH) : static_cast<float>(viewportH);
        return Vec2(p.x * pw / projW, p.y * ph / projH);
    }
    PixelRect toPixels(const Rect& rect) const;
    // The quad's area in pixels (a parallelogram's: quads are).
    float pixelArea(const Quad& q) const {
        const Vec2 p0 = toPixel(q.corners[0]), p1 = toPixel(q.corners[1]), p3 = toPixel(q.corners[3]);
        return std::fabs((p1.x - p0.x) * (p3.y - p0.y) - (p1.y - p0.y) * (p3.x - p0.x));
    }
    // The part of the target a draw can reach: all of it, or the innermost scissor.
    Rect visibleRect() const;
    PixelClip pixelClip() const;
};

PixelRect intersectPixelRects(const PixelRect& a, const PixelRect& b);
inline Rect intersectRects(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}
inline Rect DrawTarget::visibleRect() const {
    const Rect target(0, 0, projW, projH);
    return clipRects.empty() ? target : intersectRects(target, clipRects.back());
}

// An axis-aligned box that grows to hold points; empty until the first.
struct Bounds {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;
    void add(Vec2 p);
};

// An image about to be drawn, as the planner needs to know it.
struct ImageToDraw {
    uint32_t texture = 0;     // the backend's handle
    bool opaque = false;      // no translucent pixel
    bool plainWhite = false;  // every pixel white and opaque
    bool canvas = false;      // a canvas's target (its pixels live on the GPU only)
    const ImageMesh* mesh = nullptr;
    int width = 0, height = 0;
};

// What becomes of a quad offered to the planner.
enum class QuadFate {
    Skipped,    // draws nothing and the savings leave it out
    Invisible,  // draws nothing, but is drawn all the same (savings off)
    Drawn,
};

class DrawPlanner {
public:
    // `flush` draws and empties the queue (called when the batch is full); `restartDepth` follows
    // a flush when the depth levels run out, before the depth buffer is used again.
    DrawPlanner(const DrawTarget& target, std::function<void()> flush, std::function<void()> restartDepth);

    // The white texture plain colour is drawn with, and whether pixels may sample by position.
    void setWhiteTexture(uint32_t texture) { white_ = texture; }
    void setPixelMapped(bool on) { pixelMapped_ = on; }
    bool pixelMapped() const { return pixelMapped_; }
    void setSavings(bool on) { savings_ = on; }
    bool savings() const { return savings_; }

    // A new frame with its clear pending and the depth levels from the start.
    void beginFrame();
    // Whether the quad is drawn at all; `counting`: whether anyone asks if it draws nothing.
    QuadFate admit(const Quad& quad, BlendFunc blend, bool counting) const {
        const bool nothing = (savings_ || counting) && quadDrawsNothing(quad, blend, target_.visibleRect());
        if (!nothing) return QuadFate::Drawn;
        return savings_ ? QuadFate::Skipped : QuadFate::Invisible;
    }
    void queueImage(const ImageToDraw& image, const Quad& quad, BlendFunc blend);
    void queueColour(const Quad& quad, BlendFunc blend);

    // The frame's colour clear, due before anything else is drawn into the frame or read from it:
    // true the first time it is asked for, unless `covered` (the first draw paints every pixel).
    bool takeClear(bool covered);
    bool clearPending() const { return clearPending_; }
    // Whether the frame's first draw covers the whole frame opaque, unclipped.
    bool firstDrawCovers() const { return firstDrawCovers_; }

    bool empty() const { return pieces_.empty(); }
    // Whether this flush draws with the depth test (savings on, a depth buffer, and it pays).
    bool drawsWithDepth() const { return savings_ && target_.hasDepth() && depthPays(); }
    // Whether the opaque pieces queued after others could hide enough to pay for the depth test.
    bool depthPays() const;
    // Orders the queue into runs: as queued, or with `depth` the opaque pieces first, nearest first.
    void planRuns(bool depth);
    const std::vector<DrawPiece>& runs() const { return runs_; }
    // Whether the runs index the queue as whole quads in order (the renderer's static index buffer);
    // else they index plannedIndices().
    bool runsUseQuadIndices() const { return quadIndices_; }
    const std::vector<uint16_t>& plannedIndices() const { return ordered_; }
    const uint16_t* runIndices(const DrawPiece& run) const;
    const std::vector<DrawVertex>& vertices() const { return vertices_; }
    // Pixel mappings beside the vertices, empty when no queued draw samples by position.
    const std::vector<UvMap>& maps();
    // Empties the queue after a flush.
    void clearQueue();

    // Where each canvas has been drawn into since it was last cleared to transparent.
    void canvasCreated(uint32_t texture) { canvasDrawn_[texture] = Bounds{}; }
    void canvasDestroyed(uint32_t texture) { canvasDrawn_.erase(texture); }
    // The active canvas cleared; `painted`: to a colour that is not transparent.
    void canvasCleared(bool painted);

    // Whether drawing the mesh instead of the quad saves more than its triangles cost.
    bool meshPays(const ImageMesh& mesh, const Quad& q, BlendFunc blend) const;
    // Over a fully opaque source these give the source itself: blending changes nothing.
    static bool drawsOpaque(BlendFunc blend, uint8_t alpha);
    // The quad's texture coordinates as a function of target pixels.
    UvMap uvMap(const Quad& q) const;
    // The part of a whole-canvas quad over `drawn`; false when nothing was drawn.
    static bool drawnPart(const Quad& q, const Bounds& drawn, int w, int h, Quad& part);

private:
    void noteFirstDraw(bool opaqueImage, const Quad& q, BlendFunc blend);
    bool coversTarget(const Quad& q) const;
    float beginDraw(size_t n);
    uint8_t programFor(bool mapped, Color4B c, uint32_t texture) const;
    void addPiece(uint32_t texture, BlendFunc blend, bool opaque, uint8_t program, const uint16_t* idx, size_t n,
                  uint32_t base, float pixels);
    void addMaps(size_t base, size_t n, const UvMap& map);
    void noteDrawnIntoCanvas(const Quad& q);
    void pushQuad(uint32_t texture, const Quad& q, BlendFunc blend, bool opaque, const UvMap* map = nullptr);
    void pushMesh(uint32_t texture, const ImageMesh& mesh, const Quad& q, BlendFunc blend);

    const DrawTarget& target_;
    std::function<void()> flush_, restartDepth_;
    uint32_t white_ = 0;
    bool pixelMapped_ = false;  // texture coordinates from the pixel position (see the shaders)
    bool savings_ = true;
    // The frame's clear waits for its first draw (see takeClear()).
    bool clearPending_ = false, firstDrawSeen_ = false, firstDrawCovers_ = false;
    uint32_t level_ = 0;  // depth level of the next draw
    std::vector<DrawVertex> vertices_;
    std::vector<UvMap> maps_;        // beside vertices_, while the batch has pixel-mapped draws
    std::vector<uint16_t> indices_;  // in the order queued
    std::vector<DrawPiece> pieces_;  // the queue, in draw order
    std::vector<uint16_t> ordered_;  // indices in the order drawn, when that is not the quads' own
    std::vector<DrawPiece> runs_;    // draw calls of the flush
    bool quadIndices_ = true;        // the runs index the queue as whole quads
    bool allQuads_ = true;           // every queued piece is whole quads
    // Of the queue: the pixels of opaque pieces queued after something (the most they can hide), and
    // of all pieces.
    float opaqueOverQueued_ = 0, queuedPixels_ = 0;
    // Per canvas texture: where anything was drawn since it was last cleared to transparent. The rest
    // of it is transparent, so drawing the canvas draws only that part.
    std::unordered_map<uint32_t, Bounds> canvasDrawn_;
};

}  // namespace eng
