// Where the sprite benchmarks draw: a 768 x 1024 headless GL frame, or with --window a real window
// (SDL, GL ES 2, no vsync) that presents every frame, as a game on screen does.
#pragma once

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderBackends.h"

namespace bench {

constexpr int kWidth = 768;
constexpr int kHeight = 1024;
constexpr int kSize = 32;

// [--window] [--sprites N] [--frames F]: default N = 1000, 10000, 30000; F = 200.
struct Args {
    std::vector<int> counts = {1000, 10000, 30000};
    int frames = 200;
    bool window = false;
};
inline Args parseArgs(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0) {
            a.window = true;
        } else if (std::strcmp(argv[i], "--sprites") == 0 && i + 1 < argc) {
            a.counts = {std::atoi(argv[++i])};
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            a.frames = std::max(1, std::atoi(argv[++i]));
        }
    }
    return a;
}

// The sprites' picture: a round, soft-edged 32 x 32 image, premultiplied.
inline std::vector<uint8_t> ballPixels() {
    std::vector<uint8_t> px(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = d < 12 ? 1.0f : (d < 16 ? (16 - d) / 4 : 0.0f);
            uint8_t* p = &px[(y * kSize + x) * 4];
            p[0] = static_cast<uint8_t>(250 * a);
            p[1] = static_cast<uint8_t>((120 + 4 * x) * a);
            p[2] = static_cast<uint8_t>((60 + 5 * y) * a);
            p[3] = static_cast<uint8_t>(255 * a);
        }
    }
    return px;
}

// The same numbers in every program (and in the peer's main.lua).
inline float rnd() {
    static uint32_t seed = 12345;
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
}

class Target {
public:
    ~Target() {
        headless_.reset();
        if (context_ != nullptr) SDL_GL_DeleteContext(context_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        if (window_ != nullptr || context_ != nullptr) SDL_Quit();
    }
    // False with a message on standard error when no GL can be had.
    bool open(bool window, const char* who) {
        if (!window) {
            std::string error;
            headless_ = eng::createHeadlessGLContext(kWidth, kHeight, error);
            if (!headless_) std::fprintf(stderr, "%s: no headless GL (%s)\n", who, error.c_str());
            return headless_ != nullptr;
        }
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "%s: no window (%s)\n", who, SDL_GetError());
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window_ = SDL_CreateWindow(who, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (window_ != nullptr) context_ = SDL_GL_CreateContext(window_);
        if (context_ == nullptr) {
            std::fprintf(stderr, "%s: no GL ES 2 window (%s)\n", who, SDL_GetError());
            return false;
        }
        SDL_GL_SetSwapInterval(0);
        return true;
    }
    void bind() {
        if (headless_) {
            headless_->bindDefaultFramebuffer();
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
    // The frame is done: presented in a window, finished headless (as a present would need).
    void present() {
        if (window_ != nullptr) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            SDL_GL_SwapWindow(window_);
        } else {
            glFinish();
        }
    }

private:
    std::unique_ptr<eng::HeadlessGLContext> headless_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

}  // namespace bench
