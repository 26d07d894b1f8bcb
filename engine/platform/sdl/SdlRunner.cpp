/*
 * Puts the game in an SDL2 window and turns SDL's events into engine input. create tries several
 * GL set-ups in turn and hands back a runner that owns window, context and renderer. Each turn of
 * the loop calls pumpEvents, then framesDue, runs that many frames, and ends with present.
 * framesDue leaves its decision in pace_ for present, and mustShow_ carries the need for a new
 * picture from the events to both.
 */
#include "engine/platform/sdl/SdlRunner.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/AppIdentity.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"

namespace eng {

namespace {

// The application's title and icon on the window. An icon that cannot be read is logged once and
// the window keeps the desktop's default.
void applyWindowLook(SDL_Window* window, const Application& app) {
    const std::string title = app.windowTitle();
    if (!title.empty()) SDL_SetWindowTitle(window, title.c_str());
    const std::string icon = app.windowIcon();
    if (icon.empty()) return;
    std::vector<unsigned char> bytes;
    DecodedImage image;
    std::string reason;
    if (readAsset(icon, bytes, reason) != AssetRead::Read || !decodePng(bytes, image, reason)) {
        logOnce("window-icon", "window icon %s could not be read%s%s", icon.c_str(), reason.empty() ? "" : ": ",
                reason.c_str());
        return;
    }
    // SDL wants straight alpha; the decoder hands premultiplied colour.
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned a = image.rgba[i + 3];
        // Alpha 255 needs no change, and alpha 0 has no colour to recover and would divide by
        // zero.
        if (a == 0 || a == 255) continue;
        // Undoes the premultiplying, rounded to nearest: colour 64 at alpha 128 gives (16320 + 64)
        // / 128 = 128. The cap at 255 covers a colour greater than its alpha, which would
        // otherwise wrap in the byte.
        for (size_t c = 0; c < 3; ++c)
            image.rgba[i + c] = static_cast<uint8_t>(std::min(255u, (image.rgba[i + c] * 255u + a / 2) / a));
    }
    // The surface borrows the pixels of image without copying them, so image has to outlive it.
    // SDL_SetWindowIcon makes its own copy, which is why both can go right after.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), image.width, image.height, 32,
                                                              image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

// Has to run before SDL_CreateWindow, because the window's pixel format is chosen from these
// attributes.
void setContextAttributes(const ContextAttributes& a, bool es, bool withBuffers) {
    // SDL keeps the attributes globally, so without the reset one attempt's values would carry
    // over into the next.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, withBuffers ? a.depth : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, withBuffers ? a.stencil : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (es) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        // Desktop GL 2.1 carries everything the renderer uses of GL ES 2.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    }
}

bool isBackKey(SDL_Keycode k) { return k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK; }

}  // namespace

void SdlRunner::defaultWindowSize(int screenW, int screenH, int& width, int& height) {
    // A 1920 x 1080 screen gives height 972 and width 583. On 500 x 1000 the height 900 would need
    // width 540, more than the 450 allowed, so the width binds and the window becomes 450 x 750.
    height = static_cast<int>(std::lround(screenH * 0.9));
    width = static_cast<int>(std::lround(height * 3.0 / 5.0));
    if (width > screenW * 0.9) {
        width = static_cast<int>(std::lround(screenW * 0.9));
        height = static_cast<int>(std::lround(width * 5.0 / 3.0));
    }
    // Even a screen reported as empty yields a positive size, still 3:5.
    width = std::max(width, 3);
    height = std::max(height, 5);
}

std::unique_ptr<SdlRunner> SdlRunner::create(Application& app, int width, int height, const std::string& renderer,
                                             std::string& error) {
    // Under X11, Mesa gives a GL ES context only through EGL.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Docks and task switchers match a window to its menu entry by the window's class (X11) or app
    // id (Wayland): both are the program's desktop id. A class the user set beforehand is kept.
    if (const std::string& id = appIdentity().desktopId; !id.empty()) {
        // Set ahead of SDL_InitSubSystem, because the video driver reads the class as it starts.
        setenv("SDL_VIDEO_X11_WMCLASS", id.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", id.c_str(), 0);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // From here on an early return destroys the runner, whose destructor releases whatever has
    // been made so far. The failed start above returns before that, so it does not quit a
    // subsystem it never got.
    std::unique_ptr<SdlRunner> r(new SdlRunner(app));
    if (width <= 0 || height <= 0) {
        // If neither bounds query succeeds, this size stands and gives a 540 x 900 window. One
        // missing dimension is enough to replace both.
        SDL_Rect usable{0, 0, 800, 1000};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
        defaultWindowSize(usable.w, usable.h, width, height);
    }

    const ContextAttributes attrs = Application::contextAttributes();
    // Tried in order: GL ES with depth and stencil, desktop GL with them, then GL ES without. Each
    // attempt makes a new window, since the pixel format of an existing one is fixed.
    const struct { bool es, buffers; } attempts[] = {{true, true}, {false, true}, {true, false}};
    for (const auto& attempt : attempts) {
        setContextAttributes(attrs, attempt.es, attempt.buffers);
        r->window_ = SDL_CreateWindow(appIdentity().name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                      height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        if (!r->window_) {
            // Holds the latest failure and is not cleared when a later attempt succeeds, so the
            // returned pointer tells success, not this text.
            error = std::string("SDL window: ") + SDL_GetError();
            continue;
        }
        r->context_ = SDL_GL_CreateContext(r->window_);
        if (r->context_) break;
        error = std::string("GL context: ") + SDL_GetError();
        SDL_DestroyWindow(r->window_);
        r->window_ = nullptr;
    }
    if (!r->context_) return nullptr;  // the destructor quits the video subsystem
    applyWindowLook(r->window_, app);
    // The context must be current before createGLRenderer makes its first GL call.
    SDL_GL_MakeCurrent(r->window_, r->context_);
    SDL_GL_SetSwapInterval(1);

    r->owned_ = renderer == "null" ? createNullRenderer() : createGLRenderer();
    if (!r->owned_) {
        error = "the GL renderer could not start";
        return nullptr;
    }
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(r->window_, &w, &h);
    SDL_GL_GetDrawableSize(r->window_, &pw, &ph);
    // Scenes are laid out in window units, the same units as mouse positions, while the viewport
    // takes drawable pixels; SDL reports the two separately.
    SceneManager::instance().setFrameSize(Size(static_cast<float>(w), static_cast<float>(h)));
    r->owned_->setViewport(pw, ph);
    r->setRenderer(r->owned_.get());
    setCurrentRenderer(r->owned_.get());
    // Pictures are left to present, so several frames caught up in one refresh cost one drawing.
    r->setDrawEveryFrame(false);
    return r;
}

SdlRunner::~SdlRunner() {
    // Another renderer may have become current since; that one is left in place.
    if (owned_ && currentRenderer() == owned_.get()) setCurrentRenderer(nullptr);
    setRenderer(nullptr);
    // The renderer goes while its context still exists, since its GL objects belong to that
    // context. The context then goes before its window.
    owned_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    // SDL counts subsystem starts, so this gives back only what create took; other SDL users, such
    // as audio, keep running.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlRunner::pumpEvents() {
    SDL_Event ev;
    int winW = 1, winH = 1;
    // Kept up to date by the size event below, so fingers later in the same batch are scaled by
    // the new size.
    SDL_GetWindowSize(window_, &winW, &winH);
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            // SDL sends both a window close and a quit when the last window closes; requestExit
            // ignores the second.
            case SDL_QUIT: requestExit(0, "window closed"); break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: requestExit(0, "window closed"); break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimised_ = true;
                        queueInput({InputEvent::Kind::Background});
                        break;
                    case SDL_WINDOWEVENT_EXPOSED: mustShow_ = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        mustShow_ = true;
                        // A window is also shown when it first appears; the flag lets Foreground
                        // follow only a minimise seen here.
                        if (minimised_) {
                            minimised_ = false;
                            queueInput({InputEvent::Kind::Foreground});
                        }
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        winW = ev.window.data1;
                        winH = ev.window.data2;
                        mustShow_ = true;
                        // A resize travels in the position fields: x is the width and y the
                        // height.
                        queueInput({InputEvent::Kind::Resize, 0, static_cast<float>(winW), static_cast<float>(winH)});
                        break;
                    default: break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND: queueInput({InputEvent::Kind::Background}); break;
            case SDL_APP_DIDENTERFOREGROUND: queueInput({InputEvent::Kind::Foreground}); break;
            case SDL_MOUSEBUTTONDOWN:
                // Touch screens also send made-up mouse events; their fingers arrive on their own.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                mouseDown_ = true;
                queueViewInput(
                    {InputEvent::Kind::Down, 0, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)});
                break;
            case SDL_MOUSEMOTION:
                // Motion counts only while the left button is held, so a hovering mouse sends
                // nothing.
                if (ev.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                queueViewInput(
                    {InputEvent::Kind::Move, 0, static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                // A release whose press was not seen here is dropped, so no Up comes without its
                // Down.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
                mouseDown_ = false;
                queueViewInput(
                    {InputEvent::Kind::Up, 0, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const int id = fingers_.idFor(ev.tfinger.fingerId);
                // SDL gives finger positions as fractions of the window: 0.5 across a 480 wide
                // window is 240.
                const float x = ev.tfinger.x * static_cast<float>(winW);
                const float y = ev.tfinger.y * static_cast<float>(winH);
                const InputEvent::Kind kind = ev.type == SDL_FINGERDOWN ? InputEvent::Kind::Down
                                              : ev.type == SDL_FINGERUP ? InputEvent::Kind::Up
                                                                        : InputEvent::Kind::Move;
                queueViewInput({kind, id, x, y});
                // Lifted only after the Up is queued, so that event still carries the id of its
                // Down.
                if (ev.type == SDL_FINGERUP) fingers_.lift(ev.tfinger.fingerId);
                break;
            }
            case SDL_KEYDOWN:
                // Key repeats are skipped, or holding F11 would keep switching back and forth.
                if (ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat) {
                    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                }
                break;
            case SDL_KEYUP:
                // The game reacts to the back key's release; the press and release go together.
                if (isBackKey(ev.key.keysym.sym)) queueInput({InputEvent::Kind::Back});
                break;
            default: break;
        }
    }
}

int SdlRunner::framesDue() {
    const double now =
        static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    // Passing mustShow_ lets the pacer ask for a picture even when no frame is due. The result
    // stays in pace_ for present, so this call comes first in each turn of the loop.
    pace_ = pacer_.pass(now, mustShow_);
    return pace_.frames;
}

void SdlRunner::present() {
    if (!pace_.draw) {
        SDL_Delay(static_cast<Uint32>(pace_.waitMs));
        return;
    }
    // Cleared only when a picture is really drawn; on the sleeping path above the request stays.
    mustShow_ = false;
    drawFrame();
    SDL_GL_SwapWindow(window_);
    forgetDrawnFrame();
}

void SdlRunner::applyResize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A resize that came from the window already matches, so this call is made only for a size
    // asked for elsewhere and does not answer the window's own event with another resize.
    if (w != width || h != height) SDL_SetWindowSize(window_, width, height);
    int pw = width, ph = height;
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    if (w != width || h != height) {
        pw = width;  // the drawable follows once the window manager has done its part
        ph = height;
    }
    SceneManager::instance().setFrameSize(Size(static_cast<float>(width), static_cast<float>(height)));
    if (renderer()) renderer()->setViewport(pw, ph);
}

void shutdownSdl() {
    // With no flags given, SDL_WasInit returns the mask of running subsystems, so nothing happens
    // when none is up.
    if (SDL_WasInit(0) != 0) SDL_Quit();
}

}  // namespace eng
