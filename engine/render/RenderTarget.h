// An offscreen RGBA target a renderer draws into: its size in pixels and the backend's handles for it
// (framebuffer, texture), with the id of the renderer that made them. A render canvas (engine/scene)
// owns one; the renderer sees only this.
#pragma once

namespace eng {

struct RenderTarget {
    int width = 1;
    int height = 1;
    unsigned framebuffer = 0;
    unsigned texture = 0;
    unsigned owner = 0;  // id() of the renderer that made the handles; 0 while none has
};

}  // namespace eng
