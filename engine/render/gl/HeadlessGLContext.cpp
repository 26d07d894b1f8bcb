// A GL ES 2 context with no display at all: EGL on Mesa's surfaceless platform, drawing into a
// framebuffer object of the window's size, with a depth buffer (the renderer draws opaque pixels
// front to back against it).
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include "engine/render/RenderBackends.h"

namespace eng {

namespace {

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

// The display is shared by every context of the process and stays initialised until the process
// ends: terminating it unloads the driver, which costs the next context a reload.
EGLDisplay gDisplay = EGL_NO_DISPLAY;

// Returns the shared display, or EGL_NO_DISPLAY with the reason in error. gDisplay is set only
// after eglInitialize succeeds, so a failed attempt leaves it empty and the next call starts over.
EGLDisplay acquireDisplay(std::string& error) {
    if (gDisplay != EGL_NO_DISPLAY) return gDisplay;
    // The platform display call belongs to an EGL extension, so its address is looked up at run
    // time and may be null.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error = "EGL has no eglGetPlatformDisplayEXT";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) {
        error = "no EGL surfaceless display (Mesa)";
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d, &major, &minor)) {
        error = "eglInitialize failed on the surfaceless display";
        return EGL_NO_DISPLAY;
    }
    gDisplay = d;
    return d;
}

// Owns one EGL context and the framebuffer, texture and depth buffer it draws into. The display is
// borrowed from gDisplay and is not terminated here.
class SurfacelessContext final : public HeadlessGLContext {
public:
    bool init(int width, int height, std::string& error) {
        display_ = acquireDisplay(error);
        if (display_ == EGL_NO_DISPLAY) return false;
        // EGL_SURFACE_TYPE is left out, and EGL then assumes EGL_WINDOW_BIT, so this request
        // matches only configs that can draw to a window.
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE,
                                        EGL_OPENGL_ES2_BIT,
                                        EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_ALPHA_SIZE,
                                        8,
                                        EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // eglChooseConfig succeeds even when nothing matches, hence the separate test of count.
        if (!eglChooseConfig(display_, configAttribs, &config, 1, &count) || count == 0) {
            // Surfaceless displays may list configs without any surface type; take any ES 2 one.
            const EGLint anyAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_DONT_CARE,
                                         EGL_NONE};
            if (!eglChooseConfig(display_, anyAttribs, &config, 1, &count) || count == 0) {
                error = "no EGL config for GL ES 2";
                return false;
            }
        }
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            error = "eglBindAPI(GL ES) failed";
            return false;
        }
        const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
        if (context_ == EGL_NO_CONTEXT) {
            error = "eglCreateContext(GL ES 2) failed";
            return false;
        }
        // GL calls act on the current context, so this has to come before resize() creates the
        // target.
        if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            error = "eglMakeCurrent without a surface failed";
            return false;
        }
        // resize() leaves the new framebuffer bound, which is the one the completeness check below
        // looks at.
        resize(width, height);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "offscreen framebuffer incomplete";
            return false;
        }
        return true;
    }

    // Also runs after a failed init(), where context_ may still be empty. The context is made
    // current first because the GL names belong to it and another context may be current, then
    // released so that eglDestroyContext need not defer the destruction. The thread ends up with
    // no current context.
    ~SurfacelessContext() override {
        if (context_ != EGL_NO_CONTEXT) {
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
            deleteTarget();
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display_, context_);
        }
    }

    // Needs this context to be current. The target is rebuilt from scratch, so earlier pixels are
    // lost, and the new framebuffer stays bound with the viewport covering it. Sizes below 1 are
    // raised to 1: a request for 0 by 600 gives 1 by 600, and width() reports 1.
    void resize(int width, int height) override {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
        deleteTarget();
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // The default minifying filter expects mipmaps, and only level 0 is allocated here.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        // ES 2 requires all attachments of a framebuffer to have equal dimensions, so depth uses
        // the same clamped size as the texture.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        glViewport(0, 0, width_, height_);
    }

    int width() const override { return width_; }
    int height() const override { return height_; }
    // Without a surface, framebuffer 0 has nothing to draw to, so the offscreen object takes its
    // place.
    void bindDefaultFramebuffer() override { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_); }
    // There are no buffers to swap; glFinish waits until the frame's commands have completed.
    void finishFrame() override { glFinish(); }

private:
    // Zero means no object, so this does nothing on the first resize(), and clearing the names
    // prevents a second delete.
    void deleteTarget() {
        if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
        if (texture_ != 0) glDeleteTextures(1, &texture_);
        if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
        depth_ = 0;
        framebuffer_ = 0;
        texture_ = 0;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    GLuint framebuffer_ = 0, texture_ = 0, depth_ = 0;
    int width_ = 1, height_ = 1;
};

}  // namespace

// Returns null with error filled in when any step of init() fails; the partly built context is
// cleaned up by its destructor.
std::unique_ptr<HeadlessGLContext> createHeadlessGLContext(int width, int height, std::string& error) {
    auto ctx = std::make_unique<SurfacelessContext>();
    if (!ctx->init(width, height, error)) return nullptr;
    return ctx;
}

}  // namespace eng
