// Every screen of the game looks the same with the renderer's savings on and off: the autoplay bot
// plays all four levels on headless GL, and on every screen it visits frames are drawn both ways (at
// the window's shape, and on the first visit at two others too) and compared within 1/255 per
// channel. Frames in between are not drawn, so the playthrough runs at the null renderer's pace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "bot/AutoplayBot.h"
#include "engine/platform/FrameRunner.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/TextureCache.h"
#include "game/shell/SceneCodes.h"
#include "tests/e2e/autoplay_support.h"

namespace whole_test {
namespace {

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
};

Frame draw(eng::FrameRunner& frames, bool savings) {
    eng::Renderer* r = eng::currentRenderer();
    r->setPixelSavings(savings);
    frames.drawFrame();
    Frame f;
    f.px = r->readFrame(f.width, f.height);
    r->setPixelSavings(true);
    return f;
}

// Frames agree within 1/255 per channel (texture coordinates a rounding apart move a texel's
// colour by at most that much).
constexpr int kMostApart = 1;

// The largest difference of any channel of any pixel; 256 when the frames cannot be compared.
int largestDifference(const Frame& a, const Frame& b) {
    if (a.px.size() != b.px.size() || a.px.empty()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.px.size(); ++i) worst = std::max(worst, std::abs(int(a.px[i]) - int(b.px[i])));
    return worst;
}

TEST(RenderSavingsScreens, EveryScreenLooksTheSameWithAndWithoutSavings) {
    game::resetGameState();
    eng::TestRunner::Options o;
    o.gl = true;
    o.seed = 1;
    eng::TestRunner runner(o);
    if (!runner.rendering()) GTEST_SKIP() << "no headless GL here";
    auto* frames = dynamic_cast<eng::FrameRunner*>(&runner.runner());
    ASSERT_NE(frames, nullptr);
    frames->setDrawEveryFrame(false);
    host::OverlayHost::Options h;
    h.headless = true;
    host::installOverlayHost(h);
    runner.launch(new game::GameApp(0));
    bot::AutoplayBot::Options bo;
    bo.seed = 1;
    bot::AutoplayBot player(bo);

    const struct { int w, h; } shapes[] = {{o.windowWidth, o.windowHeight}, {1024, 768}, {600, 1000}};
    std::set<std::string> checked;
    std::string screen = bot::runningScreenClass();
    uint64_t since = 0;
    int status = 0;
    for (uint64_t i = 0; i < 60ull * 60 * 30; ++i) {
        runner.step(1);
        const std::string now = bot::runningScreenClass();
        if (now != screen) {
            screen = now;
            since = 0;
        }
        // Well into each visit, when its pictures are up and moving, and every few seconds after (a
        // canvas painted in by then); other shapes on the first visit.
        ++since;
        if ((since == 90 || since % 400 == 0) && !screen.empty()) {
            const bool first = checked.insert(screen).second;
            for (const auto& shape : shapes) {
                if (!first && shape.w != o.windowWidth) continue;
                SCOPED_TRACE(screen + " at " + std::to_string(shape.w) + " x " + std::to_string(shape.h));
                if (shape.w != o.windowWidth || shape.h != o.windowHeight) runner.resize(shape.w, shape.h);
                const Frame on = draw(*frames, true), off = draw(*frames, false);
                EXPECT_LE(largestDifference(on, off), kMostApart);
                if (shape.w != o.windowWidth || shape.h != o.windowHeight) runner.resize(o.windowWidth, o.windowHeight);
            }
        }
        if (!player.everyFrame(status)) break;
    }
    EXPECT_EQ(status, 0) << player.failure();
    for (const game::SceneRoute& r : game::sceneRoutes())
        EXPECT_EQ(checked.count(r.screen), 1u) << r.screen << " was not reached";
    game::resetGameState();
}

}  // namespace
}  // namespace whole_test
