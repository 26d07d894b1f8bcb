// Renderer backends and the GL contexts they draw into. Only runners include this header.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Renderer.h"

namespace eng {

// Draws nothing, but knows every image's real size (textures are decoded for their size only).
std::unique_ptr<Renderer> createNullRenderer();
// GL ES 2 renderer on the context current on this thread.
std::unique_ptr<Renderer> createGLRenderer();

// A GL ES 2 context without any display: EGL on Mesa (surfaceless), drawing into an offscreen
// framebuffer of the given pixel size. Null (with `error` set) when EGL does not work here.
class HeadlessGLContext {
public:
    virtual ~HeadlessGLContext() = default;
    virtual void resize(int width, int height) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Binds the offscreen framebuffer that frames draw into.
    virtual void bindDefaultFramebuffer() = 0;
    // Waits until the driver has drawn the frame submitted. A window's swap bounds how many frames
    // the driver has in hand; an offscreen frame is never swapped, and a software driver queues
    // several, each holding its binned draws (at 1536 x 2560, about 30 MiB more than one frame).
    virtual void finishFrame() = 0;
};
std::unique_ptr<HeadlessGLContext> createHeadlessGLContext(int width, int height, std::string& error);

// Writes RGBA rows (top row first) as a PNG file.
bool writePng(const std::string& path, int width, int height, const unsigned char* rgba);

}  // namespace eng
