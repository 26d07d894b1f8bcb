// Sprite throughput: N sprites of 32 x 32 with alpha, each moving and rotating every frame, drawn
// by the engine's renderer into a 768 x 1024 headless GL frame. Prints one line per N:
//   sprites=N ms_per_frame=X
// Usage: bench_sprites [--sprites N] [--frames F]   (default N = 1000, 10000, 30000; F = 200)
// bench/love/run.sh measures the LOVE peer of the same scene side by side.
#include <GLES2/gl2.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

using namespace eng;

namespace {

constexpr int kWidth = 768;
constexpr int kHeight = 1024;
constexpr int kSize = 32;

// A round, soft-edged 32 x 32 image, premultiplied.
Texture* makeBall() {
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
    return Texture::createFromPixels(kSize, kSize, std::move(px), "ball");
}

struct Mover {
    Sprite* sprite;
    float x, y, vx, vy, spin;
};

uint32_t gSeed = 12345;
float rnd() {
    gSeed = gSeed * 1664525u + 1013904223u;
    return static_cast<float>(gSeed >> 8) / 16777216.0f;
}

double run(Renderer& renderer, HeadlessGLContext& ctx, int count, int frames) {
    RefPtr<Texture> ball(makeBall());
    RefPtr<Node> root(Node::create());
    std::vector<Mover> movers;
    movers.reserve(count);
    for (int i = 0; i < count; ++i) {
        Sprite* s = Sprite::createWithTexture(ball.get());
        root->addChild(s);
        movers.push_back({s, rnd() * kWidth, rnd() * kHeight, (rnd() - 0.5f) * 400, (rnd() - 0.5f) * 400,
                          (rnd() - 0.5f) * 360});
    }
    drainAutoreleasePool();
    const float dt = 1.0f / 60.0f;
    auto frame = [&](int n) {
        for (Mover& m : movers) {
            m.x += m.vx * dt;
            m.y += m.vy * dt;
            if (m.x < 0 || m.x > kWidth) m.vx = -m.vx;
            if (m.y < 0 || m.y > kHeight) m.vy = -m.vy;
            m.sprite->setPosition(m.x, m.y);
            m.sprite->setRotation(m.spin * static_cast<float>(n) * dt);
        }
        ctx.bindDefaultFramebuffer();
        renderer.beginFrame(Size(kWidth, kHeight), {0.2f, 0.3f, 0.4f, 1});
        root->visit(renderer, AffineTransform::identity());
        renderer.endFrame();
        glFinish();  // the frame's pixels are done, as a present would need
    };
    for (int i = 0; i < 20; ++i) frame(i);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame(20 + i);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts = {1000, 10000, 30000};
    int frames = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sprites") == 0) {
            counts = {std::atoi(argv[i + 1])};
        } else if (std::strcmp(argv[i], "--frames") == 0) {
            frames = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    std::string error;
    auto ctx = createHeadlessGLContext(kWidth, kHeight, error);
    if (!ctx) {
        std::fprintf(stderr, "bench_sprites: no headless GL (%s)\n", error.c_str());
        return 1;
    }
    auto renderer = createGLRenderer();
    renderer->setViewport(kWidth, kHeight);
    setCurrentRenderer(renderer.get());
    for (int n : counts) {
        const double ms = run(*renderer, *ctx, n, frames);
        std::printf("sprites=%d ms_per_frame=%.3f\n", n, ms);
        std::fflush(stdout);
    }
    setCurrentRenderer(nullptr);
    return 0;
}
