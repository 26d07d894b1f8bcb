// The bands of a ShowAll fit: a background's painted strips drawn in them, each only where the frame
// shows it, everything else drawn clipped to the design, so an item waiting outside the design never
// shows in a band.
#include <set>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/PaintedBands.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/core_fixture.h"
#include "tests/engine/render_support.h"

using namespace eng;
using core_test::CoreTest;

namespace {

// Records each quad's box in frame pixels, its texture, and the scissor it was drawn under.
class Recording : public core_test::NoRenderer {
public:
    struct Drawn {
        const Texture* texture;
        Rect box;
        bool clipped;
        Rect scissor;
    };
    void drawQuad(const Texture* texture, const Quad& q, BlendFunc) override {
        float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
        for (const Vec2& c : q.corners) {
            x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
        }
        drawn.push_back(
            {texture, Rect(x0, y0, x1 - x0, y1 - y0), !scissors.empty(), scissors.empty() ? Rect() : scissors.back()});
    }
    void pushScissor(const Rect& r) override { scissors.push_back(r); }
    void popScissor() override { scissors.pop_back(); }
    std::vector<Drawn> drawn;
    std::vector<Rect> scissors;
};

Sprite* solid(int w, int h) {
    RefPtr<Texture> t(Texture::createFromPixels(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 255)));
    return Sprite::createWithTexture(t.get());
}

TEST_F(CoreTest, ABackgroundRunsOnIntoTheBandsAndNothingElseDoes) {
    rtest::AssetScope assets;
    const BandLayout layout{384, 3, 272};
    assets.folder.writeSolidPng("Wall.png", 768, 1024, {200, 220, 200, 255});
    for (const std::string& f : PaintedBands::stripFiles("Wall.png", layout)) {
        const bool across = f.find("_T.") != std::string::npos || f.find("_B.") != std::string::npos;
        assets.folder.writeSolidPng(f, across ? 768 : 384, across ? 272 : 1024, {180, 200, 180, 255});
    }
    sm().setDesignResolution(Size(768, 1024), FitPolicy::ShowAll, 1.25f);
    Sprite* background = Sprite::create("Wall.png");
    background->setPosition(Vec2(384, 512));
    scene_->addChild(background);
    ASSERT_NE(PaintedBands::attachTo(background, layout), nullptr);
    Sprite* waiting = solid(100, 100);  // a board off to the right, outside the design
    waiting->setPosition(Vec2(1000, 512));
    scene_->addChild(waiting);

    struct Case {
        Size frame;
        std::set<std::string> strips;  // drawn in the bands
    };
    // 3:5: no band, no strip even loaded. A square window: the strip beside each edge; 16:10 two;
    // 64:27 all three. A tall phone: the strips above and below.
    const Case cases[] = {
        {{480, 800}, {}},
        {{1080, 1080}, {"Band_Wall_L1.png", "Band_Wall_R1.png"}},
        {{1280, 800}, {"Band_Wall_L1.png", "Band_Wall_R1.png", "Band_Wall_L2.png", "Band_Wall_R2.png"}},
        {{2560, 1080},
         {"Band_Wall_L1.png", "Band_Wall_R1.png", "Band_Wall_L2.png", "Band_Wall_R2.png", "Band_Wall_L3.png",
          "Band_Wall_R3.png"}},
        {{540, 1170}, {"Band_Wall_T.png", "Band_Wall_B.png"}},
        {{480, 800}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        sm().setFrameSize(c.frame);
        step(1);  // the strips follow the frame's shape
        // What the frame does not show is let go of: only the picture and the strips shown are cached.
        drainAutoreleasePool();
        TextureCache::instance().purgeUnused();
        EXPECT_EQ(TextureCache::instance().size(), 1 + c.strips.size());
        const Rect design = sm().designToFrame().apply(Rect(0, 0, 768, 1024));
        Recording r;
        sm().draw(r);
        std::set<std::string> strips;
        size_t backgrounds = 0, boards = 0;
        for (const auto& d : r.drawn) {
            if (d.texture == waiting->getTexture()) {
                ++boards;
                // Drawn only under the design's own scissor (or with no band to keep clear).
                if (!c.strips.empty()) {
                    EXPECT_TRUE(d.clipped);
                    EXPECT_NEAR(d.scissor.minX(), design.minX(), 0.01f);
                    EXPECT_NEAR(d.scissor.maxX(), design.maxX(), 0.01f);
                }
            } else if (d.texture == background->getTexture()) {
                ++backgrounds;
            } else {
                strips.insert(d.texture->fileName());
                EXPECT_FALSE(d.clipped) << "a strip in a band is not clipped away";
                // Beside the design, never over it; the first strip of each side touches it.
                const std::string& f = d.texture->fileName();
                const std::string where = f.substr(f.rfind('_') + 1, f.size() - f.rfind('_') - 5);  // "L1", "T"
                const float gap = where[0] == 'L'   ? design.minX() - d.box.maxX()
                                  : where[0] == 'R' ? d.box.minX() - design.maxX()
                                  : where[0] == 'T' ? d.box.minY() - design.maxY()
                                                    : design.minY() - d.box.maxY();
                EXPECT_GE(gap, -0.01f) << f << " overlaps the design";
                if (where.size() == 1 || where[1] == '1') {
                    EXPECT_NEAR(gap, 0.0f, 0.01f) << f << " leaves a gap";
                }
            }
        }
        EXPECT_EQ(backgrounds, 1u);
        EXPECT_EQ(strips, c.strips);
        EXPECT_EQ(boards, 1u);
    }
}

}  // namespace
