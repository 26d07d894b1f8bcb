// The hot-dog station's own steps: the sausage passing in front of the upper bun while it snaps in,
// the mirrored mustard, finishing when the mustard bottle is back, and the upper bun drawn in front
// of the canvas and the sauces (pixel test with headless GL, skipped where it is missing).
#include <fstream>
#include <iterator>

#include "engine/render/ImageCodec.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ParticleSystem.h"
#include "tests/game/sauce_fixture.h"

namespace sauce_test {
namespace {

class HotDog : public Assembly<game::HotDogView> {
protected:
    // The last drawn frame, top row first.
    struct Frame {
        int width = 0, height = 0;
        std::vector<uint8_t> px;
        const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * width + x) * 4]; }
    };
    // Sparkles (z 1000) move from frame to frame and the held bottle is in front of everything: both
    // are left out of the compared frames.
    Frame frame() {
        for (eng::Node* n : view->getChildren())
            if (dynamic_cast<eng::ParticleSystem*>(n)) n->setVisible(false);
        view->redBottle->setVisible(false);
        view->yellowBottle->setVisible(false);
        frames(1);
        Frame f;
        f.px = eng::currentRenderer()->readFrame(f.width, f.height);
        view->redBottle->setVisible(true);
        view->yellowBottle->setVisible(true);
        return f;
    }
    // Window pixels (column, row from the top) where the upper bun is fully opaque, a pixel in from
    // its edges, inside `area` (layer coordinates).
    std::vector<std::pair<int, int>> bunPixelsIn(const eng::Rect& area) {
        std::ifstream file(std::string(PP_ASSET_DIR) + "/HD_Bread_2.png", std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                               std::istreambuf_iterator<char>());
        eng::DecodedImage img;
        std::string reason;
        EXPECT_TRUE(eng::decodePng(bytes, img, reason)) << reason;
        auto opaque = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < img.width && y < img.height && img.rgba[(y * img.width + x) * 4 + 3] == 255;
        };
        const eng::Rect bun = view->upperBun->getBoundingBox();
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < img.height; y += 2) {
            for (int x = 0; x < img.width; x += 2) {
                bool solid = true;
                for (int dy = -2; dy <= 2 && solid; ++dy)
                    for (int dx = -2; dx <= 2 && solid; ++dx) solid = opaque(x + dx, y + dy);
                const Vec2 layer(bun.minX() + x + 0.5f, bun.maxY() - y - 0.5f);
                if (!solid || !area.containsPoint(layer)) continue;
                const Vec2 d = view->convertToWorldSpace(layer);
                out.emplace_back(static_cast<int>(d.x), 1023 - static_cast<int>(d.y));
            }
        }
        return out;
    }
    static int differing(const Frame& a, const Frame& b, const std::vector<std::pair<int, int>>& where) {
        int n = 0;
        for (auto [x, y] : where) {
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(p[c] - q[c]) > 1) {
                    ++n;
                    break;
                }
            }
        }
        return n;
    }
    // Window pixels of the sauce's box, every 4th.
    std::vector<std::pair<int, int>> boxPixels(const eng::Sprite* s) const {
        std::vector<std::pair<int, int>> out;
        const eng::Rect b = s->getBoundingBox();
        for (float y = b.minY(); y < b.maxY(); y += 4)
            for (float x = b.minX(); x < b.maxX(); x += 4) {
                const Vec2 d = view->convertToWorldSpace(Vec2(x, y));
                out.emplace_back(static_cast<int>(d.x), 1023 - static_cast<int>(d.y));
            }
        return out;
    }
};

TEST_F(HotDog, TheSausagePassesInFrontOfTheUpperBunWhileItSnapsInThenGoesBehind) {
    startPlayable();
    EXPECT_EQ(view->upperBun->getLocalZOrder(), 4);
    EXPECT_TRUE(near(view->upperBun->getPosition(), Vec2(384, 292)));
    dropFood();
    EXPECT_EQ(view->sausage->getLocalZOrder(), 15);
    seconds(0.4);
    EXPECT_EQ(view->sausage->getLocalZOrder(), 15);
    EXPECT_EQ(plays("PutSound.mp3"), 0);
    seconds(0.1);
    EXPECT_EQ(view->sausage->getLocalZOrder(), 1);
    EXPECT_EQ(plays("PutSound.mp3"), 1);
    EXPECT_EQ(view->rubCount, -1);
}

TEST_F(HotDog, TheMustardIsMirroredFromTheMomentItIsArmed) {
    untilKetchup();
    hold(view->redBottle);
    rubAround(inside(view->redSauce), 101);
    upAt(inside(view->redSauce));
    seconds(0.45);
    EXPECT_EQ(view->yellowSauce->getOpacity(), 0);
    EXPECT_FLOAT_EQ(view->yellowSauce->getScaleY(), 1.0f);
    seconds(0.05);
    EXPECT_EQ(view->yellowSauce->getOpacity(), 255);
    EXPECT_FLOAT_EQ(view->yellowSauce->getScaleY(), -1.0f);
    EXPECT_FLOAT_EQ(view->yellowSauce->getScaleX(), 1.0f);
}

TEST_F(HotDog, TheStationFinishesWhenTheMustardBottleIsBack) {
    untilKetchup();
    finishKetchup();
    finishMustard();
    EXPECT_EQ(view->canvas->getLocalZOrder(), 3);
    seconds(0.45);
    EXPECT_EQ(plays("Sparkle9.mp3"), 0);
    tapAt(view->nextButton->getPosition());
    EXPECT_EQ(plays("nextClick.mp3"), 0) << "no area before the finishing call-back";
    seconds(0.1);
    EXPECT_EQ(plays("Sparkle9.mp3"), 1);
    EXPECT_GT(view->nextButton->getScaleX(), 0.0f);
    seconds(1.0);
    EXPECT_TRUE(near(view->yellowBottle->getPosition(), Vec2(-384, 677)));
    EXPECT_EQ(codeAfter(view->nextButton), 7);
}

TEST_F(HotDog, TheUpperBunCoversTheCanvasAndTheSaucesWhereTheyOverlap) {
    untilKetchup(glOptions());
    if (!rendering()) GTEST_SKIP() << "no headless GL on this machine";
    // While the ketchup is painted: the canvas holds the cover snapshot over the whole bun.
    hold(view->redBottle);
    rubAround(inside(view->redSauce) + Vec2(20, 30), 40);
    const std::vector<std::pair<int, int>> underRed = bunPixelsIn(view->redSauce->getBoundingBox());
    ASSERT_GT(underRed.size(), size_t{50}) << "the bun must overlap the ketchup's box";
    {
        const Frame with = frame();
        view->canvas->setVisible(false);
        const Frame without = frame();
        view->canvas->setVisible(true);
        EXPECT_GT(differing(with, without, boxPixels(view->redSauce)), 100) << "the canvas shows";
        EXPECT_EQ(differing(with, without, underRed), 0) << "the canvas is behind the bun";
    }
    // Both sauces complete: the sauces are behind the bun.
    rubAround(inside(view->redSauce), 101);
    upAt(inside(view->redSauce));
    seconds(1.6);
    finishMustard();
    seconds(0.6);
    std::vector<std::pair<int, int>> underBoth = underRed;
    const auto underYellow = bunPixelsIn(view->yellowSauce->getBoundingBox());
    underBoth.insert(underBoth.end(), underYellow.begin(), underYellow.end());
    const Frame with = frame();
    view->redSauce->setOpacity(0);
    view->yellowSauce->setOpacity(0);
    const Frame without = frame();
    EXPECT_GT(differing(with, without, boxPixels(view->redSauce)), 100) << "the ketchup shows";
    EXPECT_GT(differing(with, without, boxPixels(view->yellowSauce)), 100) << "the mustard shows";
    EXPECT_EQ(differing(with, without, underBoth), 0) << "the sauces are behind the bun";
}

}  // namespace
}  // namespace sauce_test
