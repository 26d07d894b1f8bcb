// The GL ES 2 renderer. Quads are transformed on the CPU and collected in one vertex array; a
// draw call is issued only when the texture, the blend factors, the scissor or the target change,
// or when the batch is full. Written against the ES 2.0 subset so the same code serves GL ES, desktop
// GL (a window's fallback), headless EGL and WebGL. What is drawn and in which order is decided by the draw planner
// (DrawPlanner.h), the pixels counted by the pixel counter (PixelCounter.h); this file issues the GL
// calls.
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
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/DrawPlanner.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/PixelCounter.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {

// Where fragments have high precision, the texture coordinate comes from the pixel's own position
// through its quad's mapping (the same for every vertex of a draw, so it reaches the fragment exactly):
// a quad and the mesh that stands for it then sample each pixel at the very same point, whatever
// triangles cover it. Elsewhere it is interpolated from the vertices.
//
// The sources compile as GLSL ES 1.00 and as desktop GLSL 1.20 (see versionLines()): the precision
// qualifiers are read only under GL_ES and defined away elsewhere.
const char* kVertexShader = R"(
#ifndef GL_ES
#define highp
#define mediump
#endif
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
#ifdef GL_ES
precision mediump float;
#else
#define highp
#define mediump
#endif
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

// The line every shader starts with, in the order tried. A GL ES context reads the sources as they
// are (GLSL ES 1.00). Desktop GL reads a source without a #version line as GLSL 1.10, which has no
// precision qualifiers and links nothing here: it is told GLSL ES 1.00 where it takes that (desktop
// GL 4.1, or ES 2 compatibility), else GLSL 1.20.
std::vector<const char*> versionLines(bool es) {
    if (es) return {""};
    return {"#version 100\n", "#version 120\n"};
}

const char* glText(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "?";
}

bool contextIsES() { return std::strncmp(glText(GL_VERSION), "OpenGL ES", 9) == 0; }

// The info log of a shader (glGetShaderiv, glGetShaderInfoLog) or a program (the program ones).
template <class GetIv, class GetLog>
std::string infoLog(GLuint object, GetIv getIv, GetLog getLog) {
    GLint length = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &length);
    std::string info(static_cast<size_t>(std::max(length, 1)), '\0');
    getLog(object, static_cast<GLsizei>(info.size()), nullptr, info.data());
    info.resize(std::strlen(info.c_str()));
    return info;
}

// A shader of the variant `program`; `problem` gets its info log when it does not compile.
GLuint compile(GLenum type, const char* version, const char* src, uint8_t program, std::string& problem) {
    GLuint s = glCreateShader(type);
    const char* parts[5] = {version, (program & kPixelMapped) != 0 ? "#define PIXEL_MAPPED 1\n" : "",
                            (program & kUntinted) != 0 ? "#define UNTINTED 1\n" : "",
                            program == kUntextured ? "#define UNTEXTURED 1\n" : "", src};
    glShaderSource(s, 5, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok)
        problem += std::string(type == GL_VERTEX_SHADER ? " vertex shader: " : " fragment shader: ") +
                   infoLog(s, glGetShaderiv, glGetShaderInfoLog);
    return s;
}

class GLRenderer final : public Renderer {
    struct Program;

public:
    GLRenderer()
        : planner_(
              target_, [this] { flush(); },
              [this] {
                  depthCleared_ = false;  // cleared again before the next draw that tests it
                  counter_.forgetDepth();
              }) {
        const bool es = contextIsES();
        GLint range[2] = {0, 0}, precision = 0;
        glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        // Desktop GLSL computes in single precision throughout, whether or not the query answers.
        pixelMapped_ = precision >= 23 || !es;
        planner_.setPixelMapped(pixelMapped_);
        const std::vector<const char*> versions = versionLines(es);
        for (uint8_t p = 0; p < kShaderVariants; ++p) {
            programs_[p] =
                (p & kPixelMapped) != 0 && !pixelMapped_ ? programs_[p & ~kPixelMapped] : makeProgram(p, versions);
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
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxVertices * sizeof(DrawVertex)), nullptr,
                     GL_STREAM_DRAW);

        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        setTextureParams();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        planner_.setWhiteTexture(white_);

        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
        setImageSideLimit(maxTextureSize_);  // larger images are refused before they are decoded

        GLint vp[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, vp);
        target_.viewportW = std::max(1, vp[2]);
        target_.viewportH = std::max(1, vp[3]);
        design_ = Size(static_cast<float>(target_.viewportW), static_cast<float>(target_.viewportH));
        applyState();
    }

    ~GLRenderer() override {
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &mapVbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteBuffers(1, &dynamicIbo_);
        glDeleteTextures(1, &white_);
        for (uint8_t p = 0; p < kShaderVariants; ++p) {
            if ((p & kPixelMapped) == 0 || pixelMapped_) glDeleteProgram(programs_[p].id);
        }
    }

    // ---- Quads ----------------------------------------------------------------------------------
    void drawQuad(const Texture* texture, const Quad& quad, BlendFunc blend) override {
        if (texture == nullptr) {
            drawColor(quad, blend);
            return;
        }
        const QuadFate fate = planner_.admit(quad, blend, counter_.on());
        if (fate == QuadFate::Skipped) return;
        const GLuint handle = textureHandle(*texture);
        if (handle == 0) return;
        if (counter_.on() && fate == QuadFate::Drawn) counter_.countNaive(quad, target_);
        planner_.queueImage(ImageToDraw{handle, texture->isOpaque(), texture->isPlainWhite(), texture->pixels().empty(),
                                        texture->mesh(), texture->width(), texture->height()},
                            quad, blend);
    }

    void drawColor(const Quad& quad, BlendFunc blend) override {
        const QuadFate fate = planner_.admit(quad, blend, counter_.on());
        if (fate == QuadFate::Skipped) return;
        if (counter_.on() && fate == QuadFate::Drawn) counter_.countNaive(quad, target_);
        planner_.queueColour(quad, blend);
    }

    void pushScissor(const Rect& rect) override {
        flush();
        PixelRect r = target_.toPixels(rect);
        Rect design = rect;
        if (!target_.scissors.empty()) {
            r = intersectPixelRects(r, target_.scissors.back());
            design = intersectRects(design, target_.clipRects.back());
        }
        target_.scissors.push_back(r);
        target_.clipRects.push_back(design);
        applyScissor();
    }

    void popScissor() override {
        flush();
        if (!target_.scissors.empty()) target_.scissors.pop_back();
        if (!target_.clipRects.empty()) target_.clipRects.pop_back();
        applyScissor();
    }

    void flush() override {
        if (planner_.empty()) return;
        clearFrame(planner_.firstDrawCovers());
        const bool depth = planner_.drawsWithDepth();
        const std::vector<DrawVertex>& vertices = planner_.vertices();
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // A fresh store each time: the driver never waits for the previous draw to finish reading.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(DrawVertex)), vertices.data(),
                     GL_STREAM_DRAW);
        uploadMaps();
        planner_.planRuns(depth);
        if (planner_.runsUseQuadIndices()) {
            bindIndexBuffer(ibo_);
        } else {
            const std::vector<uint16_t>& ordered = planner_.plannedIndices();
            bindIndexBuffer(dynamicIbo_);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ordered.size() * sizeof(uint16_t)),
                         ordered.data(), GL_STREAM_DRAW);
        }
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
        for (const DrawPiece& run : planner_.runs()) {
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
        if (counter_.on()) counter_.countShaded(planner_, target_, depth);
        planner_.clearQueue();
    }

    void setPixelSavings(bool on) override {
        flush();
        planner_.setSavings(on);
    }
    void setPixelCounting(bool on) override {
        flush();
        counter_.setOn(on);
    }
    PixelCounts pixelCountsLastFrame() const override { return counter_.lastFrame(); }

    // ---- Frames ---------------------------------------------------------------------------------
    void beginFrame(Size design, Color4F clear) override {
        calls_ = 0;
        design_ = design;
        GLint fbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        frameFramebuffer_ = static_cast<GLuint>(fbo);
        GLint depthBits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        target_.frameHasDepth = depthBits >= 16;
        target_.scissors.clear();
        target_.clipRects.clear();
        applyState();
        glViewport(0, 0, target_.viewportW, target_.viewportH);
        setProjection(design_.width, design_.height);
        glDisable(GL_SCISSOR_TEST);
        clearColour_ = clear;
        planner_.beginFrame();
        depthCleared_ = false;
        counter_.beginFrame(target_);
    }

    void endFrame() override {
        flush();
        clearFrame(false);
        target_.scissors.clear();
        glDisable(GL_SCISSOR_TEST);
        target_.clipRects.clear();
        lastFrameCalls_ = calls_;
        counter_.endFrame();
        // Hand the frame to the driver. A window's swap does this too, but an offscreen frame is
        // never swapped, and without it the driver keeps queueing frames (Mesa grew by ~40 MB a
        // second of play). Handing over does not bound the frames in hand: the headless runner
        // also waits for each to be drawn (HeadlessGLContext::finishFrame).
        glFlush();
    }

    void setViewport(int pixelWidth, int pixelHeight) override {
        target_.viewportW = std::max(1, pixelWidth);
        target_.viewportH = std::max(1, pixelHeight);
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
        planner_.canvasCreated(tex);
    }

    void destroyCanvasTarget(RenderTarget& target) override {
        if (target.owner != id()) return;
        flush();
        planner_.canvasDestroyed(target.texture);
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
        target_.canvasActive = true;
        target_.activeCanvas = target.texture;
        GLint fbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        saved_ = Saved{static_cast<GLuint>(fbo), target_.projW, target_.projH, target_.scissors, target_.clipRects};
        target_.scissors.clear();
        target_.clipRects.clear();
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, target.width, target.height);
        target_.canvasW = target.width;
        target_.canvasH = target.height;
        setProjection(static_cast<float>(target.width), static_cast<float>(target.height));
        if (clear != nullptr) {
            planner_.canvasCleared(clear->a > 0);
            glClearColor(clear->r * clear->a, clear->g * clear->a, clear->b * clear->a, clear->a);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }

    void endCanvas(RenderTarget&) override {
        if (!target_.canvasActive) return;
        target_.canvasActive = false;
        target_.activeCanvas = 0;
        flush();
        glBindFramebuffer(GL_FRAMEBUFFER, saved_.framebuffer);
        glViewport(0, 0, target_.viewportW, target_.viewportH);
        target_.canvasW = 0;
        target_.canvasH = 0;
        setProjection(saved_.projW, saved_.projH);
        target_.scissors = saved_.scissors;
        target_.clipRects = saved_.clipRects;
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
        width = target_.viewportW;
        height = target_.viewportH;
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

    void prepareTexture(const Texture& texture) override { textureHandle(texture); }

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

    // The program of a variant, built with the first version line that compiles and links; the
    // log line carries the compiler's and linker's own words when none does.
    static Program makeProgram(uint8_t program, const std::vector<const char*>& versions) {
        Program p;
        std::string problem;
        for (const char* version : versions) {
            problem.clear();
            GLuint vs = compile(GL_VERTEX_SHADER, version, kVertexShader, program, problem);
            GLuint fs = compile(GL_FRAGMENT_SHADER, version, kFragmentShader, program, problem);
            if (p.id != 0) glDeleteProgram(p.id);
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
            if (ok) {
                problem.clear();
                break;
            }
            problem += " program: " + infoLog(p.id, glGetProgramiv, glGetProgramInfoLog);
        }
        if (!problem.empty()) {
            std::replace(problem.begin(), problem.end(), '\n', ' ');
            log("GL program %u does not link (GL %s, GLSL %s):%s", static_cast<unsigned>(program), glText(GL_VERSION),
                glText(GL_SHADING_LANGUAGE_VERSION), problem.c_str());
        }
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
        const auto stride = static_cast<GLsizei>(sizeof(DrawVertex));
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(DrawVertex, x)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(DrawVertex, u)));
        glDisableVertexAttribArray(3);
        glDisableVertexAttribArray(4);
        mapArrays_ = false;
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(DrawVertex, colour)));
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
        target_.projW = w > 0 ? w : 1;
        target_.projH = h > 0 ? h : 1;
        for (const Program& p : programs_) {
            glUseProgram(p.id);
            glUniform4f(p.proj, 2.0f / target_.projW, 2.0f / target_.projH, -1.0f, -1.0f);
        }
        glUseProgram(programs_[programInUse_].id);
    }

    // The texture's GL name, its pixels uploaded on first use.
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

    // The frame's colour clear, when the planner says it is due (see DrawPlanner::takeClear()).
    void clearFrame(bool covered) {
        if (!planner_.takeClear(covered)) return;
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        if (static_cast<GLuint>(previous) != frameFramebuffer_) glBindFramebuffer(GL_FRAMEBUFFER, frameFramebuffer_);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(clearColour_.r, clearColour_.g, clearColour_.b, clearColour_.a);
        glClear(GL_COLOR_BUFFER_BIT);
        if (static_cast<GLuint>(previous) != frameFramebuffer_) glBindFramebuffer(GL_FRAMEBUFFER, previous);
        applyScissor();
    }

    // A second vertex stream, only for batches with pixel-mapped draws.
    void uploadMaps() {
        const std::vector<UvMap>& maps = planner_.maps();
        const bool any = !maps.empty();
        if (any) {
            glBindBuffer(GL_ARRAY_BUFFER, mapVbo_);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(maps.size() * sizeof(UvMap)), maps.data(),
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

    void applyScissor() {
        if (target_.scissors.empty()) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        const PixelRect& r = target_.scissors.back();
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.x, r.y, r.w, r.h);
    }

    DrawTarget target_;
    DrawPlanner planner_;
    PixelCounter counter_;
    GLint maxTextureSize_ = 2048;
    bool pixelMapped_ = false;  // texture coordinates from the pixel position (see the shaders)
    struct Program {
        GLuint id = 0;
        GLint proj = -1;
    };
    // By ShaderVariant (the mapped ones are the interpolated ones where fragments lack high precision).
    Program programs_[kShaderVariants];
    uint8_t programInUse_ = 0;
    GLuint vbo_ = 0, mapVbo_ = 0, ibo_ = 0, dynamicIbo_ = 0, white_ = 0;
    bool mapArrays_ = false;
    bool depthCleared_ = false;
    Color4F clearColour_;
    GLuint boundIbo_ = 0;
    bool blending_ = true;
    BlendFunc appliedBlend_;
    Saved saved_;
    GLuint frameFramebuffer_ = 0;
    Size design_;
    unsigned calls_ = 0;
    unsigned lastFrameCalls_ = 0;
};

}  // namespace

std::unique_ptr<Renderer> createGLRenderer() { return std::make_unique<GLRenderer>(); }

}  // namespace eng
