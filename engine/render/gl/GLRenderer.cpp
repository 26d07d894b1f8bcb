// The GL ES 2 renderer. Quads are transformed on the CPU and collected in one vertex array; a
// draw call is issued only when the texture, the blend factors, the scissor or the target change,
// or when the batch is full. Written against the ES 2.0 subset so the same code serves desktop GL ES,
// headless EGL and WebGL.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {

constexpr int kMaxQuads = 16384;  // 16-bit indices: 65536 vertices

const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec4 u_proj;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_tex, v_uv) * v_color;
}
)";

struct Vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};
static_assert(sizeof(Vertex) == 20);

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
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
public:
    GLRenderer() {
        GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
        GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glBindAttribLocation(program_, 0, "a_pos");
        glBindAttribLocation(program_, 1, "a_uv");
        glBindAttribLocation(program_, 2, "a_color");
        glLinkProgram(program_);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) log("GL program does not link");
        projLoc_ = glGetUniformLocation(program_, "u_proj");
        const GLint texLoc = glGetUniformLocation(program_, "u_tex");
        glUseProgram(program_);
        glUniform1i(texLoc, 0);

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
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxQuads * 4 * sizeof(Vertex)), nullptr,
                     GL_STREAM_DRAW);
        vertices_.reserve(static_cast<size_t>(kMaxQuads) * 4);

        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        setTextureParams();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);

        GLint vp[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, vp);
        viewportW_ = std::max(1, vp[2]);
        viewportH_ = std::max(1, vp[3]);
        design_ = Size(static_cast<float>(viewportW_), static_cast<float>(viewportH_));
        applyState();
    }

    ~GLRenderer() override {
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteTextures(1, &white_);
        glDeleteProgram(program_);
    }

    // ---- Quads ----------------------------------------------------------------------------------
    void drawQuad(const Texture* texture, const Quad& quad, BlendFunc blend) override {
        if (texture == nullptr) {
            drawColor(quad, blend);
            return;
        }
        const GLuint handle = textureHandle(*texture);
        if (handle != 0) push(handle, quad, blend);
    }

    void drawColor(const Quad& quad, BlendFunc blend) override { push(white_, quad, blend); }

    void pushScissor(const Rect& rect) override {
        flush();
        PixelRect r = toPixels(rect);
        if (!scissors_.empty()) r = intersect(r, scissors_.back());
        scissors_.push_back(r);
        applyScissor();
    }

    void popScissor() override {
        flush();
        if (!scissors_.empty()) scissors_.pop_back();
        applyScissor();
    }

    void flush() override {
        if (vertices_.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // A fresh store each time: the driver never waits for the previous draw to finish reading.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                     GL_STREAM_DRAW);
        glBindTexture(GL_TEXTURE_2D, batchTexture_);
        if (!(appliedBlend_ == batchBlend_)) {
            glBlendFunc(static_cast<GLenum>(blendFactorToGL(batchBlend_.src)),
                        static_cast<GLenum>(blendFactorToGL(batchBlend_.dst)));
            appliedBlend_ = batchBlend_;
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
        ++calls_;
        vertices_.clear();
    }

    // ---- Frames ---------------------------------------------------------------------------------
    void beginFrame(Size design, Color4F clear) override {
        calls_ = 0;
        design_ = design;
        GLint fbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        frameFramebuffer_ = static_cast<GLuint>(fbo);
        scissors_.clear();
        applyState();
        glViewport(0, 0, viewportW_, viewportH_);
        setProjection(design_.width, design_.height);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(clear.r, clear.g, clear.b, clear.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void endFrame() override {
        flush();
        scissors_.clear();
        glDisable(GL_SCISSOR_TEST);
        lastFrameCalls_ = calls_;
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
            logOnce("canvas:size", "Canvas of %d x %d is larger than the GL limit of %d: it stays empty",
                    target.width, target.height, maxTextureSize_);
            return;
        }
        GLuint tex = 0, fbo = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        setTextureParams();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, target.width, target.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            logOnce("canvas:incomplete", "Canvas of %d x %d: framebuffer incomplete", target.width,
                    target.height);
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
    }

    void destroyCanvasTarget(RenderTarget& target) override {
        if (target.owner != id()) return;
        flush();
        glDeleteFramebuffers(1, &target.framebuffer);
        glDeleteTextures(1, &target.texture);
        target.framebuffer = 0;
        target.texture = 0;
        target.owner = 0;
    }

    void beginCanvas(RenderTarget& target, const Color4F* clear) override {
        flush();
        if (target.owner != id()) createCanvasTarget(target);
        if (target.owner != id()) return;  // too large for this GL: nothing is drawn into it
        canvasActive_ = true;
        GLint fbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        saved_ = Saved{static_cast<GLuint>(fbo), projW_, projH_, scissors_};
        scissors_.clear();
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, target.width, target.height);
        targetW_ = target.width;
        targetH_ = target.height;
        setProjection(static_cast<float>(target.width), static_cast<float>(target.height));
        if (clear != nullptr) {
            glClearColor(clear->r * clear->a, clear->g * clear->a, clear->b * clear->a, clear->a);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }

    void endCanvas(RenderTarget&) override {
        if (!canvasActive_) return;
        canvasActive_ = false;
        flush();
        glBindFramebuffer(GL_FRAMEBUFFER, saved_.framebuffer);
        glViewport(0, 0, viewportW_, viewportH_);
        targetW_ = 0;
        targetH_ = 0;
        setProjection(saved_.projW, saved_.projH);
        scissors_ = saved_.scissors;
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
        if (batchTexture_ == name) batchTexture_ = 0;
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
    };

    static void setTextureParams() {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Program, buffers and attribute layout; set at the start of each frame in case anyone else
    // touched the context in between.
    void applyState() {
        glUseProgram(program_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, x)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, u)));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, r)));
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);  // mirrored sprites (negative scale) draw normally
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        appliedBlend_ = BlendFunc::premultiplied();
    }

    void setProjection(float w, float h) {
        projW_ = w > 0 ? w : 1;
        projH_ = h > 0 ? h : 1;
        glUniform4f(projLoc_, 2.0f / projW_, 2.0f / projH_, -1.0f, -1.0f);
    }

    GLuint textureHandle(const Texture& texture) {
        if (texture.backendHandle() != 0 && texture.backendOwner() == id()) return texture.backendHandle();
        const auto& px = texture.pixels();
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
        return name;
    }

    void push(GLuint texture, const Quad& q, BlendFunc blend) {
        if (vertices_.empty()) {
            batchTexture_ = texture;
            batchBlend_ = blend;
        } else if (texture != batchTexture_ || !(blend == batchBlend_) ||
                   vertices_.size() >= static_cast<size_t>(kMaxQuads) * 4) {
            flush();
            batchTexture_ = texture;
            batchBlend_ = blend;
        }
        const unsigned a = q.color.a;
        const auto r = static_cast<uint8_t>((q.color.r * a + 127) / 255);
        const auto g = static_cast<uint8_t>((q.color.g * a + 127) / 255);
        const auto b = static_cast<uint8_t>((q.color.b * a + 127) / 255);
        const auto al = static_cast<uint8_t>(a);
        const size_t n = vertices_.size();
        vertices_.resize(n + 4);
        Vertex* v = &vertices_[n];
        v[0] = {q.corners[0].x, q.corners[0].y, q.u0, q.v1, r, g, b, al};
        v[1] = {q.corners[1].x, q.corners[1].y, q.u1, q.v1, r, g, b, al};
        v[2] = {q.corners[2].x, q.corners[2].y, q.u1, q.v0, r, g, b, al};
        v[3] = {q.corners[3].x, q.corners[3].y, q.u0, q.v0, r, g, b, al};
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
    GLuint program_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    GLint projLoc_ = -1;
    std::vector<Vertex> vertices_;
    GLuint batchTexture_ = 0;
    BlendFunc batchBlend_;
    BlendFunc appliedBlend_;
    std::vector<PixelRect> scissors_;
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
