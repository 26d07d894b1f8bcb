#include "engine/render/DrawPlanner.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/ImageMesh.h"

namespace eng {

namespace {

// Meshes are in whole-image texel coordinates: quads showing part of an image draw whole.
bool coversWholeImage(const Quad& q) {
    auto unit = [](float a, float b) { return (a == 0 && b == 1) || (a == 1 && b == 0); };
    return unit(q.u0, q.u1) && unit(q.v0, q.v1);
}

DrawVertex::Colour premultipliedColour(Color4B c) {
    const unsigned a = c.a;
    return {static_cast<uint8_t>((c.r * a + 127) / 255), static_cast<uint8_t>((c.g * a + 127) / 255),
            static_cast<uint8_t>((c.b * a + 127) / 255), static_cast<uint8_t>(a)};
}

}  // namespace

uint32_t levelOfDepth(float z) {
    return 65535u - static_cast<uint32_t>(std::lround((z + 1.0f) * 0.5f * 65535.0f)) - 1u;
}

// ---- The target ---------------------------------------------------------------------------------

PixelRect DrawTarget::toPixels(const Rect& rect) const {
    const float pw = canvasW > 0 ? static_cast<float>(canvasW) : static_cast<float>(viewportW);
    const float ph = canvasH > 0 ? static_cast<float>(canvasH) : static_cast<float>(viewportH);
    const float sx = pw / projW, sy = ph / projH;
    const int x0 = static_cast<int>(std::lround(rect.minX() * sx));
    const int y0 = static_cast<int>(std::lround(rect.minY() * sy));
    const int x1 = static_cast<int>(std::lround(rect.maxX() * sx));
    const int y1 = static_cast<int>(std::lround(rect.maxY() * sy));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

PixelClip DrawTarget::pixelClip() const {
    const int pw = canvasW > 0 ? canvasW : viewportW, ph = canvasH > 0 ? canvasH : viewportH;
    PixelClip c{0, 0, pw, ph};
    if (!scissors.empty()) {
        const PixelRect& r = scissors.back();
        c = {std::max(0, r.x), std::max(0, r.y), std::min(pw, r.x + r.w), std::min(ph, r.y + r.h)};
    }
    return c;
}

PixelRect intersectPixelRects(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void Bounds::add(Vec2 p) {
    if (empty) {
        x0 = x1 = p.x;
        y0 = y1 = p.y;
        empty = false;
        return;
    }
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
}

// ---- The planner --------------------------------------------------------------------------------

DrawPlanner::DrawPlanner(const DrawTarget& target, std::function<void()> flush, std::function<void()> restartDepth)
    : target_(target), flush_(std::move(flush)), restartDepth_(std::move(restartDepth)) {
    vertices_.reserve(kMaxVertices);
    indices_.reserve(static_cast<size_t>(kMaxQuads) * 6);
}

void DrawPlanner::beginFrame() {
    clearPending_ = true;
    firstDrawSeen_ = false;
    firstDrawCovers_ = false;
    level_ = 0;
}

void DrawPlanner::queueImage(const ImageToDraw& image, const Quad& quad, BlendFunc blend) {
    noteFirstDraw(image.opaque, quad, blend);
    if (savings_ && image.plainWhite) {
        pushQuad(white_, quad, blend, drawsOpaque(blend, quad.color.a));  // its colour, nothing to read
        return;
    }
    if (savings_ && image.canvas) {
        // A canvas: only the part of it drawn into.
        if (auto it = canvasDrawn_.find(image.texture);
            it != canvasDrawn_.end() && coversWholeImage(quad) && blendKeepsTargetUnderTransparent(blend)) {
            Quad part;
            if (!drawnPart(quad, it->second, image.width, image.height, part)) return;
            pushQuad(image.texture, part, blend, false);
            return;
        }
    }
    const ImageMesh* mesh = image.mesh;
    // Whether the savings draw this quad as its mesh; decided the same way with them off, for what
    // follows.
    const bool asMesh = mesh != nullptr && coversWholeImage(quad) && blendKeepsTargetUnderTransparent(blend) &&
                        meshPays(*mesh, quad, blend);
    if (savings_ && asMesh) {
        pushMesh(image.texture, *mesh, quad, blend);
        return;
    }
    // Drawn whole where the savings would draw the mesh, the image samples from pixel positions, so
    // that with and without the savings every pixel samples the same point.
    if (pixelMapped_ && asMesh) {
        const UvMap map = uvMap(quad);
        pushQuad(image.texture, quad, blend, false, &map);
    } else {
        pushQuad(image.texture, quad, blend, false);
    }
}

void DrawPlanner::queueColour(const Quad& quad, BlendFunc blend) {
    noteFirstDraw(true, quad, blend);
    pushQuad(white_, quad, blend, savings_ && drawsOpaque(blend, quad.color.a));
}

bool DrawPlanner::takeClear(bool covered) {
    if (!clearPending_) return false;
    clearPending_ = false;
    return !covered;
}

bool DrawPlanner::drawsOpaque(BlendFunc blend, uint8_t alpha) {
    return alpha == 255 && blend.dst == BlendFactor::OneMinusSrcAlpha &&
           (blend.src == BlendFactor::One || blend.src == BlendFactor::SrcAlpha);
}

// Every triangle costs its setup (about kTrianglePixels pixels' worth on a software rasterizer),
// while the mesh spares the pixels outside the hull and, drawn opaque, some of the cost of those
// under it.
bool DrawPlanner::meshPays(const ImageMesh& mesh, const Quad& q, BlendFunc blend) const {
    constexpr float kTrianglePixels = 200;
    constexpr float kOpaqueGain = 0.5f;
    const float area = target_.pixelArea(q);
    const float opaque = drawsOpaque(blend, q.color.a) ? mesh.opaqueShare : 0.0f;
    const float saved = area * ((1.0f - mesh.hullShare) + kOpaqueGain * opaque);
    const auto triangles = static_cast<float>(mesh.opaque.size() + mesh.rim.size()) / 3.0f;
    return saved > kTrianglePixels * (triangles - 2.0f);
}

// Whether the frame's first draw (`opaqueImage`: a picture without a translucent pixel, or plain
// colour) covers the whole frame opaque, unclipped: then the clear would be painted over unseen.
void DrawPlanner::noteFirstDraw(bool opaqueImage, const Quad& q, BlendFunc blend) {
    if (firstDrawSeen_ || !clearPending_) return;
    firstDrawSeen_ = true;
    firstDrawCovers_ = savings_ && !target_.canvasActive && target_.scissors.empty() && opaqueImage &&
                       drawsOpaque(blend, q.color.a) && coversTarget(q);
}

// Every corner of the target inside the quad (either winding): then so is every pixel's centre.
bool DrawPlanner::coversTarget(const Quad& q) const {
    const float w = target_.projW, h = target_.projH;
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(w, 0), Vec2(w, h), Vec2(0, h)};
    float sign = 0;
    for (int e = 0; e < 4; ++e) {
        const Vec2 a = q.corners[e], b = q.corners[(e + 1) % 4];
        for (const Vec2& c : corners) {
            const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (cross == 0) continue;
            if (sign == 0) sign = cross;
            if ((cross > 0) != (sign > 0)) return false;
        }
    }
    return sign != 0;
}

// Every pixel shaded with the depth test pays a depth read (opaque ones a write too), about 6 % of
// its cost on a software rasterizer, while a pixel an opaque piece hides costs only its test. The
// opaque pieces queued after others bound what can be hidden, and they mostly lie over a background;
// below 6 % of the queue's pixels (measured on the game's screens: the frying station, at 7 to 8 %,
// gains a little) the test costs more than it spares.
bool DrawPlanner::depthPays() const {
    constexpr float kShareThatPays = 0.06f;
    return opaqueOverQueued_ > 0 && opaqueOverQueued_ >= kShareThatPays * queuedPixels_;
}

// Room for n more vertices in this batch, and the depth level of the draw about to be queued.
float DrawPlanner::beginDraw(size_t n) {
    if (vertices_.size() + n > kMaxVertices) flush_();
    if (!savings_) return 0.0f;
    if (level_ >= kDepthLevels) {
        flush_();
        restartDepth_();
        level_ = 0;
    }
    return depthOfLevel(level_++);
}

// The shader for a draw, with savings on: plain colour without reading the white texture, and
// untinted images without the colour (the same results: a texel times one is the texel, white times a
// colour the colour).
uint8_t DrawPlanner::programFor(bool mapped, Color4B c, uint32_t texture) const {
    if (savings_ && texture == white_) return kUntextured;
    const bool untinted = savings_ && c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    return static_cast<uint8_t>((mapped ? kPixelMapped : 0) | (untinted ? kUntinted : 0));
}

// `pixels`: about how many the piece covers, for depthPays().
void DrawPlanner::addPiece(uint32_t texture, BlendFunc blend, bool opaque, uint8_t program, const uint16_t* idx,
                           size_t n, uint32_t base, float pixels) {
    if (n == 0) return;
    if (opaque && !pieces_.empty()) opaqueOverQueued_ += pixels;
    queuedPixels_ += pixels;
    if (pieces_.empty() || pieces_.back().texture != texture || pieces_.back().opaque != opaque ||
        pieces_.back().program != program || (!opaque && !(pieces_.back().blend == blend))) {
        pieces_.push_back(DrawPiece{texture, blend, opaque, program, static_cast<uint32_t>(indices_.size()), 0});
    }
    for (size_t i = 0; i < n; ++i) indices_.push_back(static_cast<uint16_t>(base + idx[i]));
    pieces_.back().count += static_cast<uint32_t>(n);
}

// Two pixels wider all round for filtering.
bool DrawPlanner::drawnPart(const Quad& q, const Bounds& drawn, int w, int h, Quad& part) {
    if (drawn.empty) return false;
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float s0 = std::clamp(std::floor(drawn.x0) - 2, 0.0f, fw) / fw;
    const float s1 = std::clamp(std::ceil(drawn.x1) + 2, 0.0f, fw) / fw;
    const float t0 = std::clamp(std::floor(drawn.y0) - 2, 0.0f, fh) / fh;
    const float t1 = std::clamp(std::ceil(drawn.y1) + 2, 0.0f, fh) / fh;
    if (s1 <= s0 || t1 <= t0) return false;
    // Fractions s across (bottom-left to bottom-right) and t up (bottom-left to top-left).
    const Vec2 o = q.corners[0];
    const Vec2 across(q.corners[1].x - o.x, q.corners[1].y - o.y), up(q.corners[3].x - o.x, q.corners[3].y - o.y);
    auto at = [&](float s, float t) { return Vec2(o.x + across.x * s + up.x * t, o.y + across.y * s + up.y * t); };
    part = q;
    part.corners[0] = at(s0, t0);
    part.corners[1] = at(s1, t0);
    part.corners[2] = at(s1, t1);
    part.corners[3] = at(s0, t1);
    part.u0 = q.u0 + (q.u1 - q.u0) * s0;
    part.u1 = q.u0 + (q.u1 - q.u0) * s1;
    part.v1 = q.v1 + (q.v0 - q.v1) * t0;
    part.v0 = q.v1 + (q.v0 - q.v1) * t1;
    return true;
}

void DrawPlanner::noteDrawnIntoCanvas(const Quad& q) {
    if (!target_.canvasActive) return;
    Bounds& drawn = canvasDrawn_[target_.activeCanvas];
    for (const Vec2& c : q.corners) drawn.add(c);
}

void DrawPlanner::canvasCleared(bool painted) {
    Bounds& drawn = canvasDrawn_[target_.activeCanvas];
    drawn = Bounds{};
    if (painted) {
        drawn.add(Vec2(0, 0));
        drawn.add(Vec2(static_cast<float>(target_.canvasW), static_cast<float>(target_.canvasH)));
    }
}

// Zero for a quad without area, which covers no pixel.
UvMap DrawPlanner::uvMap(const Quad& q) const {
    const Vec2 p0 = target_.toPixel(q.corners[0]), p1 = target_.toPixel(q.corners[1]),
               p3 = target_.toPixel(q.corners[3]);
    const double ax = p1.x - p0.x, ay = p1.y - p0.y, bx = p3.x - p0.x, by = p3.y - p0.y;
    const double det = ax * by - ay * bx;
    if (std::fabs(det) < 1e-12) return {};
    // s across (corner 0 to 1), t up (corner 0 to 3); u runs u0 to u1 with s, v runs v1 to v0 with t.
    const double du = static_cast<double>(q.u1) - q.u0, dv = static_cast<double>(q.v0) - q.v1;
    const double sa = by / det, sb = -bx / det, ta = -ay / det, tb = ax / det;
    UvMap m;
    m.a = static_cast<float>(du * sa);
    m.b = static_cast<float>(du * sb);
    m.c = static_cast<float>(q.u0 - du * (sa * p0.x + sb * p0.y));
    m.d = static_cast<float>(dv * ta);
    m.e = static_cast<float>(dv * tb);
    m.f = static_cast<float>(q.v1 - dv * (ta * p0.x + tb * p0.y));
    return m;
}

// The pixel mappings of the vertices from `base` on (only draws that sample by pixel position have
// them; the rest of the list is padding).
void DrawPlanner::addMaps(size_t base, size_t n, const UvMap& map) {
    maps_.resize(base, UvMap{});
    maps_.insert(maps_.end(), n, map);
}

const std::vector<UvMap>& DrawPlanner::maps() {
    if (!maps_.empty()) maps_.resize(vertices_.size(), UvMap{});
    return maps_;
}

void DrawPlanner::pushQuad(uint32_t texture, const Quad& q, BlendFunc blend, bool opaque, const UvMap* map) {
    noteDrawnIntoCanvas(q);
    const float z = beginDraw(4);
    const DrawVertex::Colour c = premultipliedColour(q.color);
    const auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.resize(base + 4);
    DrawVertex* v = &vertices_[base];
    v[0] = {q.corners[0].x, q.corners[0].y, z, q.u0, q.v1, c};
    v[1] = {q.corners[1].x, q.corners[1].y, z, q.u1, q.v1, c};
    v[2] = {q.corners[2].x, q.corners[2].y, z, q.u1, q.v0, c};
    v[3] = {q.corners[3].x, q.corners[3].y, z, q.u0, q.v0, c};
    if (map != nullptr) addMaps(base, 4, *map);
    static constexpr uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};
    addPiece(texture, blend, opaque, programFor(map != nullptr, q.color, texture), kQuad, 6, base,
             target_.pixelArea(q));
}

void DrawPlanner::pushMesh(uint32_t texture, const ImageMesh& mesh, const Quad& q, BlendFunc blend) {
    if (mesh.vertices.empty()) return;  // an image with nothing visible
    noteDrawnIntoCanvas(q);
    const float z = beginDraw(mesh.vertices.size());
    const DrawVertex::Colour c = premultipliedColour(q.color);
    // Texel (x, y) lies at fractions s across and t down the quad from its top-left corner.
    const Vec2 origin = q.corners[3];
    const Vec2 across(q.corners[2].x - origin.x, q.corners[2].y - origin.y);
    const Vec2 down(q.corners[0].x - origin.x, q.corners[0].y - origin.y);
    const float du = q.u1 - q.u0, dv = q.v1 - q.v0;
    const float iw = 1.0f / static_cast<float>(mesh.width), ih = 1.0f / static_cast<float>(mesh.height);
    const auto base = static_cast<uint32_t>(vertices_.size());
    for (const Vec2& t : mesh.vertices) {
        const float u = t.x * iw, v = t.y * ih;
        const float fs = (u - q.u0) / du, ft = (v - q.v0) / dv;
        vertices_.push_back(
            {origin.x + across.x * fs + down.x * ft, origin.y + across.y * fs + down.y * ft, z, u, v, c});
    }
    if (pixelMapped_) addMaps(base, mesh.vertices.size(), uvMap(q));
    const bool opaque = drawsOpaque(blend, q.color.a);
    const uint8_t program = programFor(pixelMapped_, q.color, texture);
    // The interior drawn opaque takes its texture coordinates from the vertices (cheaper): a pixel
    // there is the texel's colour alone, so sampling it at a point a rounding apart changes it by at
    // most 1/255, while under a rim's blend the same slip could count twice.
    const uint8_t interiorProgram = opaque ? programFor(false, q.color, texture) : program;
    const float area = target_.pixelArea(q);
    addPiece(texture, blend, opaque, interiorProgram, mesh.opaque.data(), mesh.opaque.size(), base,
             area * mesh.opaqueShare);
    addPiece(texture, blend, false, program, mesh.rim.data(), mesh.rim.size(), base,
             area * (mesh.hullShare - mesh.opaqueShare));
    allQuads_ = false;
}

void DrawPlanner::planRuns(bool depth) {
    runs_.clear();
    auto append = [&](const DrawPiece& p) {
        if (!runs_.empty()) {
            DrawPiece& last = runs_.back();
            if (last.texture == p.texture && last.opaque == p.opaque && last.program == p.program &&
                (p.opaque || last.blend == p.blend) && last.first + last.count == p.first) {
                last.count += p.count;
                return;
            }
        }
        runs_.push_back(p);
    };
    if (!depth && allQuads_) {
        // In order and all quads: the indices are the quads' own.
        quadIndices_ = true;
        for (const DrawPiece& p : pieces_) append(p);
        return;
    }
    quadIndices_ = false;
    ordered_.clear();
    if (depth) {
        for (auto p = pieces_.rbegin(); p != pieces_.rend(); ++p) {
            if (!p->opaque) continue;
            DrawPiece out = *p;
            out.first = static_cast<uint32_t>(ordered_.size());
            for (uint32_t t = p->count; t >= 3; t -= 3) {
                const uint16_t* tri = &indices_[p->first + t - 3];
                ordered_.insert(ordered_.end(), tri, tri + 3);
            }
            append(out);
        }
    }
    for (const DrawPiece& p : pieces_) {
        if (depth && p.opaque) continue;
        DrawPiece out = p;
        out.first = static_cast<uint32_t>(ordered_.size());
        ordered_.insert(ordered_.end(), indices_.begin() + p.first, indices_.begin() + p.first + p.count);
        append(out);
    }
}

const uint16_t* DrawPlanner::runIndices(const DrawPiece& run) const {
    return quadIndices_ ? &indices_[run.first] : &ordered_[run.first];
}

void DrawPlanner::clearQueue() {
    vertices_.clear();
    maps_.clear();
    indices_.clear();
    pieces_.clear();
    allQuads_ = true;
    opaqueOverQueued_ = 0;
    queuedPixels_ = 0;
}

}  // namespace eng
