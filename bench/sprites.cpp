// Sprite throughput: N sprites of 32 x 32 with alpha, each moving and rotating every frame, drawn
// by the engine's renderer into a 768 x 1024 headless GL frame, or with --window into a real window
// that presents every frame. Prints one line per N:
//   sprites=N ms_per_frame=X
// Usage: bench_sprites [--window] [--sprites N] [--frames F]   (default N = 1000, 10000, 30000; F = 200)
// bench/love/run.sh measures it beside the peer engine and the floor (bench_floor).
#include <GLES2/gl2.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchTarget.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

using namespace eng;

namespace {

using bench::kHeight;
using bench::kSize;
using bench::kWidth;

Texture* makeBall() { return Texture::createFromPixels(kSize, kSize, bench::ballPixels(), "ball"); }

struct Mover {
    Sprite* sprite;
    float x, y, vx, vy, spin;
};

using bench::rnd;

double run(Renderer& renderer, bench::Target& target, int count, int frames) {
    RefPtr<Texture> ball(makeBall());
    RefPtr<Node> root(Node::create());
    std::vector<Mover> movers;
    movers.reserve(count);
    for (int i = 0; i < count; ++i) {
        Sprite* s = Sprite::createWithTexture(ball.get());
        root->addChild(s);
        movers.push_back(
            {s, rnd() * kWidth, rnd() * kHeight, (rnd() - 0.5f) * 400, (rnd() - 0.5f) * 400, (rnd() - 0.5f) * 360});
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
        target.bind();
        renderer.beginFrame(Size(kWidth, kHeight), {0.2f, 0.3f, 0.4f, 1});
        root->visit(renderer, AffineTransform::identity());
        renderer.endFrame();
        target.present();
    };
    for (int i = 0; i < 20; ++i) frame(i);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame(20 + i);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Args args = bench::parseArgs(argc, argv);
    const std::vector<int>& counts = args.counts;
    const int frames = args.frames;
    bench::Target target;
    if (!target.open(args.window, "bench_sprites")) return 1;
    auto renderer = createGLRenderer();
    renderer->setViewport(kWidth, kHeight);
    setCurrentRenderer(renderer.get());
    for (int n : counts) {
        const double ms = run(*renderer, target, n, frames);
        std::printf("sprites=%d ms_per_frame=%.3f\n", n, ms);
        std::fflush(stdout);
    }
    setCurrentRenderer(nullptr);
    return 0;
}
