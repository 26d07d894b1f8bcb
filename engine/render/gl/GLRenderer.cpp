// The GL ES 2 renderer. Quads are transformed on the CPU and collected in one vertex array; a
// draw call is issued only when the texture, the blend factors, the scissor or the target change,
// or when the batch is full. Written against the ES 2.0 subset so the same code serves desktop GL ES,
// headless EGL and WebGL.
//
// Savings (on unless a benchmark turns them off): an image with a mesh draws its opaque interior
// without blending and only its rim blended, and nothing outside its hull. Where the target has a
// depth buffer and opaque pieces queued after others could hide enough of them (depthPays()), the
// queued pieces are drawn in two passes: opaque pieces front to back writing depth, then blended ones
// in their order testing it. Every piece has its own depth (later pieces nearer), so a blended piece
// is hidden exactly where a later opaque one covers it, and the result is the draw order's, pixel for
// pixel. Pixels cost less too: draws in plain white skip the colour, plain colour (veils, also those
// stretched from a white picture) reads no texture, and the frame's clear is skipped when its first
// draw paints every pixel opaque.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/PixelSpans.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {

constexpr int kMaxQuads = 16384;  // 16-bit indices: 65536 vertices
constexpr size_t kMaxVertices = static_cast<size_t>(kMaxQuads) * 4;
// Depth levels per clear of the depth buffer; 16 bits tell this many apart.
constexpr uint32_t kDepthLevels = 65000;

// Where fragments have high precision, the texture coordinate comes from the pixel's own position
// through its quad's mapping (the same for every vertex of a draw, so it reaches the fragment exactly):
// a quad and the mesh that stands for it then sample each pixel at the very same point, whatever
// triangles cover it. Elsewhere it is interpolated from the vertices.
const char* kVertexShader = R"(
attribute vec3 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
attribute vec3 a_mapU;
attribute vec3 a_mapV;
uniform vec4 u_proj;
varying vec2 v_uv;
varying vec4 v_color;
#ifdef PIXEL_MAPPED
varying highp vec3 v_mapU;
varying highp vec3 v_mapV;
#endif
void main() {
    v_uv = a_uv;
    v_color = a_color;
#ifdef PIXEL_MAPPED
    v_mapU = a_mapU;
    v_mapV = a_mapV;
#endif
    gl_Position = vec4(a_pos.xy * u_proj.xy + u_proj.zw, a_pos.z, 1.0);
}
)";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
varying vec4 v_color;
#ifdef PIXEL_MAPPED
varying highp vec3 v_mapU;
varying highp vec3 v_mapV;
#endif
void main() {
#if defined(UNTEXTURED)
#elif defined(PIXEL_MAPPED)
    highp vec3 p = vec3(gl_FragCoord.xy, 1.0);
    vec4 texel = texture2D(u_tex, vec2(dot(v_mapU, p), dot(v_mapV, p)));
#else
    vec4 texel = texture2D(u_tex, v_uv);
#endif
#if defined(UNTEXTURED)
    gl_FragColor = v_color;
#elif defined(UNTINTED)
    gl_FragColor = texel;
#else
    gl_FragColor = texel * v_color;
#endif
}
)";

// Target pixel (x, y) to texture coordinates: u = a x + b y + c, v = d x + e y + f.
struct UvMap {
    float a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

struct Vertex {
    struct Colour {
        uint8_t r, g, b, a;
    };
    float x, y, z, u, v;
    Colour colour;
};
static_assert(sizeof(Vertex) == 24);

// The shader variants, as bits of a program's index: texture coordinates from the pixel position
// (see the shaders), and no multiplication by the vertex colour (a draw in plain white, most of
// them: a multiplication fewer for every pixel). The last program stands alone: plain colour, no
// texture read at all (veils and fades; a texture read is most of a pixel's cost on a software
// rasterizer).
enum ProgramBits : uint8_t { kMapped = 1, kUntinted = 2, kUntextured = 4, kProgramCount = 5 };

// A run of triangles of one texture, blend and program (opaque pieces are drawn without blending): a
// range of the queue's indices.
struct Piece {
    GLuint texture = 0;
    BlendFunc blend;
    bool opaque = false;
    uint8_t program = 0;            // ProgramBits
    uint32_t first = 0, count = 0;  // in indices_
};

// Window depth of a level: later draws nearer (smaller), one step of a 16-bit depth buffer apart.
float depthOfLevel(uint32_t level) { return 2.0f * static_cast<float>(65535u - (level + 1)) / 65535.0f - 1.0f; }
uint32_t levelOfDepth(float z) {
    return 65535u - static_cast<uint32_t>(std::lround((z + 1.0f) * 0.5f * 65535.0f)) - 1u;
}

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// An axis-aligned box that grows to hold points; empty until the first.
struct Bounds {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;
    void add(Vec2 p) {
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
};

GLuint compile(GLenum type, const char* src, uint8_t program) {
    GLuint s = glCreateShader(type);
    const char* parts[4] = {(program & kMapped) != 0 ? "#define PIXEL_MAPPED 1\n" : "",
                            (program & kUntinted) != 0 ? "#define UNTINTED 1\n" : "",
                            program == kUntextured ? "#define UNTEXTURED 1\n" : "", src};
    glShaderSource(s, 4, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[512] = {};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        log("GL shader does not compile: %s", info);
    }
    return s;
}

class GLRenderer final : public Renderer {
    struct Program;

public:
    GLRenderer() {
        GLint range[2] = {0, 0}, precision = 0;
        glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        pixelMapped_ = precision >= 23;
        for (uint8_t p = 0; p < kProgramCount; ++p) {
            programs_[p] = (p & kMapped) != 0 && !pixelMapped_ ? programs_[p & ~kMapped] : makeProgram(p);
        }

        std::vector<uint16_t> indices(static_cast<size_t>(kMaxQuads) * 6);
        for (int q = 0; q < kMaxQuads; ++q) {
            const auto base = static_cast<uint16_t>(q * 4);
            uint16_t* i = &indices[static_cast<size_t>(q) * 6];
            i[0] = base;
            i[1] = static_cast<uint16_t>(base + 1);
            i[2] = static_cast<uint16_t>(base + 2);
            i[3] = static_cast<uint16_t>(base + 2);
            i[4] = static_cast<uint16_t>(base + 3);
            i[5] = base;
        }
        glGenBuffers(1, &ibo_);
        glGenBuffers(1, &dynamicIbo_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &mapVbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxQuads * 4 * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
        vertices_.reserve(kMaxVertices);
        indices_.reserve(static_cast<size_t>(kMaxQuads) * 6);

        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        setTextureParams();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
        setImageSideLimit(maxTextureSize_);  // larger images are refused before they are decoded

        GLint vp[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, vp);
        viewportW_ = std::max(1, vp[2]);
        viewportH_ = std::max(1, vp[3]);
        design_ = Size(static_cast<float>(viewportW_), static_cast<float>(viewportH_));
        applyState();
    }

    ~GLRenderer() override {
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &mapVbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteBuffers(1, &dynamicIbo_);
        glDeleteTextures(1, &white_);
        for (uint8_t p = 0; p < kProgramCount; ++p) {
            if ((p & kMapped) == 0 || pixelMapped_) glDeleteProgram(programs_[p].id);
        }
    }

    // ---- Quads ----------------------------------------------------------------------------------
    void drawQuad(const Texture* texture, const Quad& quad, BlendFunc blend) override {
        if (texture == nullptr) {
            drawColor(quad, blend);
            return;
        }
        const bool nothing = (savings_ || counting_) && quadDrawsNothing(quad, blend, visibleRect());
        if (nothing && savings_) return;
        const GLuint handle = textureHandle(*texture);
        if (handle == 0) return;
        if (counting_ && !nothing) countNaive(quad);
        noteFirstDraw(texture->isOpaque(), quad, blend);
        if (savings_ && texture->isPlainWhite()) {
            pushQuad(white_, quad, blend, drawsOpaque(blend, quad.color.a));  // its colour, nothing to read
            return;
        }
        if (savings_ && texture->pixels().empty()) {
            // A canvas: only the part of it drawn into.
            if (auto it = canvasDrawn_.find(handle);
                it != canvasDrawn_.end() && coversWholeImage(quad) && blendKeepsTargetUnderTransparent(blend)) {
                Quad part;
                if (!drawnPart(quad, it->second, texture->width(), texture->height(), part)) return;
                pushQuad(handle, part, blend, false);
                return;
            }
        }
        const ImageMesh* mesh = texture->mesh();
        // Whether the savings draw this quad as its mesh; decided the same way with them off, for
        // what follows.
        const bool asMesh = mesh != nullptr && coversWholeImage(quad) && blendKeepsTargetUnderTransparent(blend) &&
                            meshPays(*mesh, quad, blend);
        if (savings_ && asMesh) {
            pushMesh(handle, *mesh, quad, blend);
            return;
        }
        // Drawn whole where the savings would draw the mesh, the image samples from pixel positions,
        // so that with and without the savings every pixel samples the same point.
        if (pixelMapped_ && asMesh) {
            const UvMap map = uvMap(quad);
            pushQuad(handle, quad, blend, false, &map);
        } else {
            pushQuad(handle, quad, blend, false);
        }
    }

    void drawColor(const Quad& quad, BlendFunc blend) override {
        const bool nothing = (savings_ || counting_) && quadDrawsNothing(quad, blend, visibleRect());
        if (nothing && savings_) return;
        if (counting_ && !nothing) countNaive(quad);
        noteFirstDraw(true, quad, blend);
        pushQuad(white_, quad, blend, savings_ && drawsOpaque(blend, quad.color.a));
    }

    void pushScissor(const Rect& rect) override {
        flush();
        PixelRect r = toPixels(rect);
        Rect design = rect;
        if (!scissors_.empty()) {
            r = intersect(r, scissors_.back());
            design = intersectRects(design, clipRects_.back());
        }
        scissors_.push_back(r);
        clipRects_.push_back(design);
        applyScissor();
    }

    void popScissor() override {
        flush();
        if (!scissors_.empty()) scissors_.pop_back();
        if (!clipRects_.empty()) clipRects_.pop_back();
        applyScissor();
    }

    void flush() override {
        if (pieces_.empty()) return;
        clearFrame(firstDrawCovers_);
        const bool depth = savings_ && targetHasDepth() && depthPays();
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // A fresh store each time: the driver never waits for the previous draw to finish reading.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                     GL_STREAM_DRAW);
        uploadMaps();
        planRuns(depth);
        if (depth) {
            if (!depthCleared_) {
                // Cleared on first use in the frame: frames that never need it never pay for it.
                glDisable(GL_SCISSOR_TEST);
                glDepthMask(GL_TRUE);
                glClear(GL_DEPTH_BUFFER_BIT);
                applyScissor();
                depthCleared_ = true;
            }
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
        }
        for (const Piece& run : runs_) {
            if (run.program != programInUse_) {
                glUseProgram(programs_[run.program].id);
                programInUse_ = run.program;
            }
            glBindTexture(GL_TEXTURE_2D, run.texture);
            setBlending(!run.opaque);
            if (depth) glDepthMask(run.opaque ? GL_TRUE : GL_FALSE);
            if (!run.opaque && !(appliedBlend_ == run.blend)) {
                glBlendFunc(static_cast<GLenum>(blendFactorToGL(run.blend.src)),
                            static_cast<GLenum>(blendFactorToGL(run.blend.dst)));
                appliedBlend_ = run.blend;
            }
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(run.first) * sizeof(uint16_t)));
            ++calls_;
        }
        if (depth) {
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
        }
        setBlending(true);
        if (counting_) countShaded(depth);
        vertices_.clear();
        maps_.clear();
        indices_.clear();
        pieces_.clear();
        allQuads_ = true;
        opaqueOverQueued_ = 0;
        queuedPixels_ = 0;
    }

    void setPixelSavings(bool on) override {
        flush();
        savings_ = on;
    }
    void setPixelCounting(bool on) override {
        flush();
        counting_ = on;
    }
    PixelCounts pixelCountsLastFrame() const override { return lastCounts_; }

    // ---- Frames ---------------------------------------------------------------------------------
    void beginFrame(Size design, Color4F clear) override {
        calls_ = 0;
        counts_ = {};
        design_ = design;
        GLint fbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        frameFramebuffer_ = static_cast<GLuint>(fbo);
        GLint depthBits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        frameHasDepth_ = depthBits >= 16;
        scissors_.clear();
        clipRects_.clear();
        applyState();
        glViewport(0, 0, viewportW_, viewportH_);
        setProjection(design_.width, design_.height);
        glDisable(GL_SCISSOR_TEST);
        clearColour_ = clear;
        clearPending_ = true;
        firstDrawSeen_ = false;
        firstDrawCovers_ = false;
        depthCleared_ = false;
        level_ = 0;
        if (counting_) owner_.assign(static_cast<size_t>(viewportW_) * static_cast<size_t>(viewportH_), 0);
    }

    void endFrame() override {
        flush();
        clearFrame(false);
        scissors_.clear();
        glDisable(GL_SCISSOR_TEST);
        clipRects_.clear();
        lastFrameCalls_ = calls_;
        lastCounts_ = counts_;
        // Hand the frame to the driver. A window's swap does this too, but an offscreen frame is
        // never swapped, and without it the driver keeps queueing frames (Mesa grew by ~40 MB a
        // second of play).
        glFlush();
    }

    void setViewport(int pixelWidth, int pixelHeight) override {
        viewportW_ = std::max(1, pixelWidth);
        viewportH_ = std::max(1, pixelHeight);
    }

    // ---- Canvases -------------------------------------------------------------------------------
    void createCanvasTarget(RenderTarget& target) override {
        flush();
        if (target.width > maxTextureSize_ || target.height > maxTextureSize_) {
            logOnce("canvas:size", "Canvas of %d x %d is larger than the GL limit of %d: it stays empty", target.width,
                    target.height, maxTextureSize_);
            return;
        }
        GLuint tex = 0, fbo = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        setTextureParams();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, target.width, target.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            logOnce("canvas:incomplete", "Canvas of %d x %d: framebuffer incomplete", target.width, target.height);
        }
        // A new canvas starts fully transparent.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        applyScissor();
        target.framebuffer = fbo;
        target.texture = tex;
        target.owner = id();
        canvasDrawn_[tex] = Bounds{};
    }

    void destroyCanvasTarget(RenderTarget& target) override {
        if (target.owner != id()) return;
        flush();
        canvasDrawn_.erase(target.texture);
        glDeleteFramebuffers(1, &target.framebuffer);
        glDeleteTextures(1, &target.texture);
        target.framebuffer = 0;
        target.texture = 0;
        target.owner = 0;
    }

    void beginCanvas(RenderTarget& target, const Color4F* clear) override {
        flush();
        clearFrame(false);
        if (target.owner != id()) createCanvasTarget(target);
        if (target.owner != id()) return;  // too large for this GL: nothing is drawn into it
        canvasActive_ = true;
        activeCanvas_ = target.texture;
        GLint fbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        saved_ = Saved{static_cast<GLuint>(fbo), projW_, projH_, scissors_, clipRects_};
        scissors_.clear();
        clipRects_.clear();
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, target.width, target.height);
        targetW_ = target.width;
        targetH_ = target.height;
        setProjection(static_cast<float>(target.width), static_cast<float>(target.height));
        if (clear != nullptr) {
            Bounds& drawn = canvasDrawn_[activeCanvas_];
            drawn = Bounds{};
            if (clear->a > 0) {
                drawn.add(Vec2(0, 0));
                drawn.add(Vec2(static_cast<float>(targetW_), static_cast<float>(targetH_)));
            }
            glClearColor(clear->r * clear->a, clear->g * clear->a, clear->b * clear->a, clear->a);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }

    void endCanvas(RenderTarget&) override {
        if (!canvasActive_) return;
        canvasActive_ = false;
        activeCanvas_ = 0;
        flush();
        glBindFramebuffer(GL_FRAMEBUFFER, saved_.framebuffer);
        glViewport(0, 0, viewportW_, viewportH_);
        targetW_ = 0;
        targetH_ = 0;
        setProjection(saved_.projW, saved_.projH);
        scissors_ = saved_.scissors;
        clipRects_ = saved_.clipRects;
        applyScissor();
    }

    std::vector<uint8_t> readCanvas(const RenderTarget& target) override {
        std::vector<uint8_t> px;
        if (target.owner != id()) return px;
        flush();
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        px.resize(static_cast<size_t>(target.width) * target.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        return px;
    }

    std::vector<uint8_t> readFrame(int& width, int& height) override {
        flush();
        clearFrame(false);
        width = viewportW_;
        height = viewportH_;
        const size_t row = static_cast<size_t>(width) * 4;
        std::vector<uint8_t> px(row * static_cast<size_t>(height));
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, frameFramebuffer_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        std::vector<uint8_t> tmp(row);
        for (int y = 0; y < height / 2; ++y) {
            uint8_t* a = &px[static_cast<size_t>(y) * row];
            uint8_t* b = &px[static_cast<size_t>(height - 1 - y) * row];
            std::memcpy(tmp.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, tmp.data(), row);
        }
        return px;
    }

    void releaseTexture(Texture& texture) override {
        if (texture.backendOwner() != id() || texture.backendHandle() == 0) return;
        flush();
        GLuint name = texture.backendHandle();
        glDeleteTextures(1, &name);
        texture.setBackendHandle(0, 0);
    }

    bool isNull() const override { return false; }
    unsigned drawCallsLastFrame() const override { return lastFrameCalls_; }

private:
    struct Saved {
        GLuint framebuffer = 0;
        float projW = 1, projH = 1;
        std::vector<PixelRect> scissors;
        std::vector<Rect> clipRects;
    };

    static Program makeProgram(uint8_t program) {
        GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, program);
        GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, program);
        Program p;
        p.id = glCreateProgram();
        glAttachShader(p.id, vs);
        glAttachShader(p.id, fs);
        glBindAttribLocation(p.id, 0, "a_pos");
        glBindAttribLocation(p.id, 1, "a_uv");
        glBindAttribLocation(p.id, 2, "a_color");
        glBindAttribLocation(p.id, 3, "a_mapU");
        glBindAttribLocation(p.id, 4, "a_mapV");
        glLinkProgram(p.id);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (!ok) log("GL program does not link");
        p.proj = glGetUniformLocation(p.id, "u_proj");
        glUseProgram(p.id);
        glUniform1i(glGetUniformLocation(p.id, "u_tex"), 0);
        return p;
    }

    static void setTextureParams() {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Program, buffers and attribute layout; set at the start of each frame in case anyone else
    // touched the context in between.
    void applyState() {
        glUseProgram(programs_[0].id);
        programInUse_ = 0;
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        boundIbo_ = ibo_;
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, x)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, u)));
        glDisableVertexAttribArray(3);
        glDisableVertexAttribArray(4);
        mapArrays_ = false;
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, colour)));
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_BLEND);
        blending_ = true;
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);  // mirrored sprites (negative scale) draw normally
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        appliedBlend_ = BlendFunc::premultiplied();
    }

    void setProjection(float w, float h) {
        projW_ = w > 0 ? w : 1;
        projH_ = h > 0 ? h : 1;
        for (const Program& p : programs_) {
            glUseProgram(p.id);
            glUniform4f(p.proj, 2.0f / projW_, 2.0f / projH_, -1.0f, -1.0f);
        }
        glUseProgram(programs_[programInUse_].id);
    }

    GLuint textureHandle(const Texture& texture) {
        if (texture.backendHandle() != 0 && texture.backendOwner() == id()) return texture.backendHandle();
        const auto& px = const_cast<Texture&>(texture).pixelsForUpload();
        if (px.empty()) return white_;
        if (texture.width() > maxTextureSize_ || texture.height() > maxTextureSize_) {
            logOnce(("texture-size:" + texture.fileName()).c_str(),
                    "Image \"%s\" of %d x %d is larger than the GL limit of %d: not drawn", texture.fileName().c_str(),
                    texture.width(), texture.height(), maxTextureSize_);
            return 0;
        }
        flush();
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        setTextureParams();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.width(), texture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     px.data());
        const_cast<Texture&>(texture).setBackendHandle(name, id());
        const_cast<Texture&>(texture).uploaded();  // the GPU has the picture: no second copy
        return name;
    }

    static bool drawsOpaque(BlendFunc blend, uint8_t alpha) {
        // Over a fully opaque source these give the source itself: blending changes nothing.
        return alpha == 255 && blend.dst == BlendFactor::OneMinusSrcAlpha &&
               (blend.src == BlendFactor::One || blend.src == BlendFactor::SrcAlpha);
    }

    // Whether drawing the mesh instead of the quad saves more than its triangles cost: every triangle
    // costs its setup (about kTrianglePixels pixels' worth on a software rasterizer), while the mesh
    // spares the pixels outside the hull and, drawn opaque, some of the cost of those under it.
    bool meshPays(const ImageMesh& mesh, const Quad& q, BlendFunc blend) const {
        constexpr float kTrianglePixels = 200;
        constexpr float kOpaqueGain = 0.5f;
        const float area = pixelArea(q);
        const float opaque = drawsOpaque(blend, q.color.a) ? mesh.opaqueShare : 0.0f;
        const float saved = area * ((1.0f - mesh.hullShare) + kOpaqueGain * opaque);
        const auto triangles = static_cast<float>(mesh.opaque.size() + mesh.rim.size()) / 3.0f;
        return saved > kTrianglePixels * (triangles - 2.0f);
    }

    // The frame's colour clear, due before anything else is drawn into it or read from it; skipped
    // with savings on when the frame's first draw paints every pixel opaque.
    void clearFrame(bool covered) {
        if (!clearPending_) return;
        clearPending_ = false;
        if (covered) return;
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        if (static_cast<GLuint>(previous) != frameFramebuffer_) glBindFramebuffer(GL_FRAMEBUFFER, frameFramebuffer_);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(clearColour_.r, clearColour_.g, clearColour_.b, clearColour_.a);
        glClear(GL_COLOR_BUFFER_BIT);
        if (static_cast<GLuint>(previous) != frameFramebuffer_) glBindFramebuffer(GL_FRAMEBUFFER, previous);
        applyScissor();
    }

    // Whether the frame's first draw (`opaqueImage`: a picture without a translucent pixel, or plain
    // colour) covers the whole frame opaque, unclipped: then the clear would be painted over unseen.
    void noteFirstDraw(bool opaqueImage, const Quad& q, BlendFunc blend) {
        if (firstDrawSeen_ || !clearPending_) return;
        firstDrawSeen_ = true;
        firstDrawCovers_ = savings_ && !canvasActive_ && scissors_.empty() && opaqueImage &&
                           drawsOpaque(blend, q.color.a) && coversTarget(q);
    }

    // Every corner of the target inside the quad (either winding): then so is every pixel's centre.
    bool coversTarget(const Quad& q) const {
        const Vec2 corners[4] = {Vec2(0, 0), Vec2(projW_, 0), Vec2(projW_, projH_), Vec2(0, projH_)};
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

    // The quad's area in pixels of the target (a parallelogram's: quads are).
    float pixelArea(const Quad& q) const {
        const Vec2 p0 = toPixel(q.corners[0]), p1 = toPixel(q.corners[1]), p3 = toPixel(q.corners[3]);
        return std::fabs((p1.x - p0.x) * (p3.y - p0.y) - (p1.y - p0.y) * (p3.x - p0.x));
    }

    // Whether drawing the queue with the depth test pays: every pixel shaded then pays a depth read
    // (opaque ones a write too), about 6 % of its cost on a software rasterizer, while a pixel an
    // opaque piece hides costs only its test. The opaque pieces queued after others bound what can be
    // hidden, and they mostly lie over a background; below 6 % of the queue's pixels (measured on the
    // game's screens: the frying station, at 7 to 8 %, gains a little) the test costs more than it
    // spares.
    bool depthPays() const {
        constexpr float kShareThatPays = 0.06f;
        return opaqueOverQueued_ > 0 && opaqueOverQueued_ >= kShareThatPays * queuedPixels_;
    }

    // Meshes are in whole-image texel coordinates: quads showing part of an image draw whole.
    static bool coversWholeImage(const Quad& q) {
        auto unit = [](float a, float b) { return (a == 0 && b == 1) || (a == 1 && b == 0); };
        return unit(q.u0, q.u1) && unit(q.v0, q.v1);
    }

    static Vertex::Colour premultipliedColour(Color4B c) {
        const unsigned a = c.a;
        return {static_cast<uint8_t>((c.r * a + 127) / 255), static_cast<uint8_t>((c.g * a + 127) / 255),
                static_cast<uint8_t>((c.b * a + 127) / 255), static_cast<uint8_t>(a)};
    }

    bool targetHasDepth() const { return frameHasDepth_ && !canvasActive_; }

    Rect visibleRect() const {
        const Rect target(0, 0, projW_, projH_);
        return clipRects_.empty() ? target : intersectRects(target, clipRects_.back());
    }

    static Rect intersectRects(const Rect& a, const Rect& b) {
        const float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
        const float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
        return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }

    // Room for n more vertices in this batch, and the depth level of the draw about to be queued.
    float beginDraw(size_t n) {
        if (vertices_.size() + n > kMaxVertices) flush();
        if (!savings_) return 0.0f;
        if (level_ >= kDepthLevels) {
            flush();
            depthCleared_ = false;  // cleared again before the next draw that tests it
            std::fill(owner_.begin(), owner_.end(), 0);
            level_ = 0;
        }
        return depthOfLevel(level_++);
    }

    // The shader for a draw, with savings on: plain colour without reading the white texture, and
    // untinted images without the colour (the same results: a texel times one is the texel, white
    // times a colour the colour).
    uint8_t programFor(bool mapped, Color4B c, GLuint texture) const {
        if (savings_ && texture == white_) return kUntextured;
        const bool untinted = savings_ && c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
        return static_cast<uint8_t>((mapped ? kMapped : 0) | (untinted ? kUntinted : 0));
    }

    // `pixels`: about how many the piece covers, for depthPays().
    void addPiece(GLuint texture, BlendFunc blend, bool opaque, uint8_t program, const uint16_t* idx, size_t n,
                  uint32_t base, float pixels) {
        if (n == 0) return;
        if (opaque && !pieces_.empty()) opaqueOverQueued_ += pixels;
        queuedPixels_ += pixels;
        if (pieces_.empty() || pieces_.back().texture != texture || pieces_.back().opaque != opaque ||
            pieces_.back().program != program || (!opaque && !(pieces_.back().blend == blend))) {
            pieces_.push_back(Piece{texture, blend, opaque, program, static_cast<uint32_t>(indices_.size()), 0});
        }
        for (size_t i = 0; i < n; ++i) indices_.push_back(static_cast<uint16_t>(base + idx[i]));
        pieces_.back().count += static_cast<uint32_t>(n);
    }

    // The part of a whole-canvas quad over `drawn` (canvas pixels, origin bottom left), two pixels
    // wider all round for filtering; false when nothing was drawn.
    static bool drawnPart(const Quad& q, const Bounds& drawn, int w, int h, Quad& part) {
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

    void noteDrawnIntoCanvas(const Quad& q) {
        if (!canvasActive_) return;
        Bounds& drawn = canvasDrawn_[activeCanvas_];
        for (const Vec2& c : q.corners) drawn.add(c);
    }

    // The quad's texture coordinates as a function of target pixels (zero for a quad without area,
    // which covers no pixel).
    UvMap uvMap(const Quad& q) const {
        const Vec2 p0 = toPixel(q.corners[0]), p1 = toPixel(q.corners[1]), p3 = toPixel(q.corners[3]);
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

    // The pixel mappings of the vertices from `base` on (only draws that sample by pixel position
    // have them; the rest of the list is padding).
    void addMaps(size_t base, size_t n, const UvMap& map) {
        maps_.resize(base, UvMap{});
        maps_.insert(maps_.end(), n, map);
    }

    // A second vertex stream, only for batches with pixel-mapped draws.
    void uploadMaps() {
        const bool any = !maps_.empty();
        if (any) {
            maps_.resize(vertices_.size(), UvMap{});
            glBindBuffer(GL_ARRAY_BUFFER, mapVbo_);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(maps_.size() * sizeof(UvMap)), maps_.data(),
                         GL_STREAM_DRAW);
            const auto stride = static_cast<GLsizei>(sizeof(UvMap));
            glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UvMap, a)));
            glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UvMap, d)));
            glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        }
        if (any != mapArrays_) {
            if (any) {
                glEnableVertexAttribArray(3);
                glEnableVertexAttribArray(4);
            } else {
                glDisableVertexAttribArray(3);
                glDisableVertexAttribArray(4);
            }
            mapArrays_ = any;
        }
    }

    void pushQuad(GLuint texture, const Quad& q, BlendFunc blend, bool opaque, const UvMap* map = nullptr) {
        noteDrawnIntoCanvas(q);
        const float z = beginDraw(4);
        const Vertex::Colour c = premultipliedColour(q.color);
        const auto base = static_cast<uint32_t>(vertices_.size());
        vertices_.resize(base + 4);
        Vertex* v = &vertices_[base];
        v[0] = {q.corners[0].x, q.corners[0].y, z, q.u0, q.v1, c};
        v[1] = {q.corners[1].x, q.corners[1].y, z, q.u1, q.v1, c};
        v[2] = {q.corners[2].x, q.corners[2].y, z, q.u1, q.v0, c};
        v[3] = {q.corners[3].x, q.corners[3].y, z, q.u0, q.v0, c};
        if (map != nullptr) addMaps(base, 4, *map);
        static constexpr uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};
        addPiece(texture, blend, opaque, programFor(map != nullptr, q.color, texture), kQuad, 6, base, pixelArea(q));
    }

    void pushMesh(GLuint texture, const ImageMesh& mesh, const Quad& q, BlendFunc blend) {
        if (mesh.vertices.empty()) return;  // an image with nothing visible
        noteDrawnIntoCanvas(q);
        const float z = beginDraw(mesh.vertices.size());
        const Vertex::Colour c = premultipliedColour(q.color);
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
        // there is the texel's colour alone, so sampling it at a point a rounding apart changes it by
        // at most 1/255, while under a rim's blend the same slip could count twice.
        const uint8_t interiorProgram = opaque ? programFor(false, q.color, texture) : program;
        const float area = pixelArea(q);
        addPiece(texture, blend, opaque, interiorProgram, mesh.opaque.data(), mesh.opaque.size(), base,
                 area * mesh.opaqueShare);
        addPiece(texture, blend, false, program, mesh.rim.data(), mesh.rim.size(), base,
                 area * (mesh.hullShare - mesh.opaqueShare));
        allQuads_ = false;
    }

    // The order the queued pieces are drawn in, as runs over the index buffer in use: the queue as it
    // is, or with depth the opaque pieces first, nearest first (their triangles too), then the rest.
    void planRuns(bool depth) {
        runs_.clear();
        auto append = [&](const Piece& p) {
            if (!runs_.empty()) {
                Piece& last = runs_.back();
                if (last.texture == p.texture && last.opaque == p.opaque && last.program == p.program &&
                    (p.opaque || last.blend == p.blend) && last.first + last.count == p.first) {
                    last.count += p.count;
                    return;
                }
            }
            runs_.push_back(p);
        };
        if (!depth && allQuads_) {
            // In order and all quads: the indices are the static buffer's.
            bindIndexBuffer(ibo_);
            for (const Piece& p : pieces_) append(p);
            return;
        }
        ordered_.clear();
        if (depth) {
            for (auto p = pieces_.rbegin(); p != pieces_.rend(); ++p) {
                if (!p->opaque) continue;
                Piece out = *p;
                out.first = static_cast<uint32_t>(ordered_.size());
                for (uint32_t t = p->count; t >= 3; t -= 3) {
                    const uint16_t* tri = &indices_[p->first + t - 3];
                    ordered_.insert(ordered_.end(), tri, tri + 3);
                }
                append(out);
            }
        }
        for (const Piece& p : pieces_) {
            if (depth && p.opaque) continue;
            Piece out = p;
            out.first = static_cast<uint32_t>(ordered_.size());
            ordered_.insert(ordered_.end(), indices_.begin() + p.first, indices_.begin() + p.first + p.count);
            append(out);
        }
        bindIndexBuffer(dynamicIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ordered_.size() * sizeof(uint16_t)),
                     ordered_.data(), GL_STREAM_DRAW);
    }

    const uint16_t* runIndices(const Piece& run) const {
        return boundIbo_ == ibo_ ? &indices_[run.first] : &ordered_[run.first];
    }

    void bindIndexBuffer(GLuint ibo) {
        if (boundIbo_ != ibo) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        boundIbo_ = ibo;
    }

    void setBlending(bool on) {
        if (on == blending_) return;
        if (on) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        blending_ = on;
    }

    // ---- Pixel counts ---------------------------------------------------------------------------
    PixelClip pixelClip() const {
        const int pw = targetW_ > 0 ? targetW_ : viewportW_, ph = targetH_ > 0 ? targetH_ : viewportH_;
        PixelClip c{0, 0, pw, ph};
        if (!scissors_.empty()) {
            const PixelRect& r = scissors_.back();
            c = {std::max(0, r.x), std::max(0, r.y), std::min(pw, r.x + r.w), std::min(ph, r.y + r.h)};
        }
        return c;
    }

    Vec2 toPixel(Vec2 p) const {
        const float pw = targetW_ > 0 ? static_cast<float>(targetW_) : static_cast<float>(viewportW_);
        const float ph = targetH_ > 0 ? static_cast<float>(targetH_) : static_cast<float>(viewportH_);
        return Vec2(p.x * pw / projW_, p.y * ph / projH_);
    }

    void countNaive(const Quad& q) {
        Vec2 pts[4];
        for (int i = 0; i < 4; ++i) pts[i] = toPixel(q.corners[i]);
        forEachPixelSpan(pts, 4, pixelClip(),
                         [&](int, int b, int e) { counts_.naive += static_cast<uint64_t>(e - b); });
    }

    // Replays the flushed runs over the pixels, with the depth test where it was on: what the GPU shaded.
    void countShaded(bool depth) {
        const PixelClip clip = pixelClip();
        const bool useOwner = depth || (targetHasDepth() && savings_);
        const size_t rowLength = static_cast<size_t>(viewportW_);
        for (const Piece& run : runs_) {
            const uint16_t* idx = runIndices(run);
            for (uint32_t t = 0; t + 2 < run.count; t += 3) {
                const Vertex& a = vertices_[idx[t]];
                Vec2 pts[3] = {toPixel(Vec2(a.x, a.y)), toPixel(Vec2(vertices_[idx[t + 1]].x, vertices_[idx[t + 1]].y)),
                               toPixel(Vec2(vertices_[idx[t + 2]].x, vertices_[idx[t + 2]].y))};
                const uint32_t mark = levelOfDepth(a.z) + 1;
                forEachPixelSpan(pts, 3, clip, [&](int y, int b, int e) {
                    if (!depth || !useOwner || owner_.empty()) {
                        counts_.shaded += static_cast<uint64_t>(e - b);
                        if (!run.opaque) counts_.blended += static_cast<uint64_t>(e - b);
                        return;
                    }
                    uint32_t* row = &owner_[static_cast<size_t>(y) * rowLength];
                    for (int x = b; x < e; ++x) {
                        if (row[x] >= mark) continue;  // a nearer opaque pixel hides it
                        ++counts_.shaded;
                        if (run.opaque) {
                            row[x] = mark;
                        } else {
                            ++counts_.blended;
                        }
                    }
                });
            }
        }
    }

    // Target coordinates to pixels of the current target (GL's origin is bottom left too).
    PixelRect toPixels(const Rect& rect) const {
        const float pw = targetW_ > 0 ? static_cast<float>(targetW_) : static_cast<float>(viewportW_);
        const float ph = targetH_ > 0 ? static_cast<float>(targetH_) : static_cast<float>(viewportH_);
        const float sx = pw / projW_, sy = ph / projH_;
        const int x0 = static_cast<int>(std::lround(rect.minX() * sx));
        const int y0 = static_cast<int>(std::lround(rect.minY() * sy));
        const int x1 = static_cast<int>(std::lround(rect.maxX() * sx));
        const int y1 = static_cast<int>(std::lround(rect.maxY() * sy));
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }

    static PixelRect intersect(const PixelRect& a, const PixelRect& b) {
        const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }

    void applyScissor() {
        if (scissors_.empty()) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        const PixelRect& r = scissors_.back();
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.x, r.y, r.w, r.h);
    }

    GLint maxTextureSize_ = 2048;
    bool canvasActive_ = false;
    bool pixelMapped_ = false;  // texture coordinates from the pixel position (see the shaders)
    GLuint activeCanvas_ = 0;   // texture of the canvas drawn into
    // Per canvas texture: where anything was drawn since it was last cleared to transparent. The rest
    // of it is transparent, so drawing the canvas draws only that part.
    std::unordered_map<GLuint, Bounds> canvasDrawn_;
    struct Program {
        GLuint id = 0;
        GLint proj = -1;
    };
    // By ProgramBits (the mapped ones are the interpolated ones where fragments lack high precision).
    Program programs_[kProgramCount];
    uint8_t programInUse_ = 0;
    GLuint vbo_ = 0, mapVbo_ = 0, ibo_ = 0, dynamicIbo_ = 0, white_ = 0;
    std::vector<UvMap> maps_;  // beside vertices_, while the batch has pixel-mapped draws
    bool mapArrays_ = false;
    bool depthCleared_ = false;
    // The frame's clear waits for its first draw (see clearFrame()).
    Color4F clearColour_;
    bool clearPending_ = false, firstDrawSeen_ = false, firstDrawCovers_ = false;
    GLuint boundIbo_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;  // in the order queued
    std::vector<Piece> pieces_;      // the queue, in draw order
    std::vector<uint16_t> ordered_;  // indices in the order drawn, when that is not the static buffer's
    std::vector<Piece> runs_;        // draw calls of the flush
    bool allQuads_ = true;           // every queued piece is whole quads: the static index buffer serves
    // Of the queue: the pixels of opaque pieces queued after something (the most they can hide), and
    // of all pieces.
    float opaqueOverQueued_ = 0, queuedPixels_ = 0;
    bool savings_ = true;
    bool counting_ = false;
    bool blending_ = true;
    bool frameHasDepth_ = false;
    uint32_t level_ = 0;           // depth level of the next draw
    std::vector<uint32_t> owner_;  // per frame pixel: 1 + depth level of the opaque pixel there (counts)
    PixelCounts counts_, lastCounts_;
    BlendFunc appliedBlend_;
    std::vector<PixelRect> scissors_;
    std::vector<Rect> clipRects_;  // the scissors in target coordinates
    Saved saved_;
    GLuint frameFramebuffer_ = 0;
    Size design_;
    float projW_ = 1, projH_ = 1;
    int viewportW_ = 1, viewportH_ = 1;
    int targetW_ = 0, targetH_ = 0;  // canvas pixels while a canvas is the target
    unsigned calls_ = 0;
    unsigned lastFrameCalls_ = 0;
};

}  // namespace

std::unique_ptr<Renderer> createGLRenderer() { return std::make_unique<GLRenderer>(); }

}  // namespace eng
