// The bands of a ShowAll fit: a background's mirrored continuation drawn in them, everything else
// drawn clipped to the design, so an item waiting outside the design never shows in a band.
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/MirroredSurround.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/core_fixture.h"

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
    sm().setDesignResolution(Size(768, 1024), FitPolicy::ShowAll, 1.25f);
    Sprite* background = solid(768, 1024);
    background->setPosition(Vec2(384, 512));
    scene_->addChild(background);
    MirroredSurround::attachTo(background);
    Sprite* waiting = solid(100, 100);  // a board off to the right, outside the design
    waiting->setPosition(Vec2(1000, 512));
    scene_->addChild(waiting);

    struct Case {
        Size frame;
        size_t copies;  // pieces of the background drawn in the bands
    };
    // 3:5: no band, nothing more than the picture. Landscape: a whole copy at each side (the ones
    // beyond are outside the frame). A tall phone: edge strips above and below.
    const Case cases[] = {{{480, 800}, 0}, {{1280, 800}, 2}, {{540, 1170}, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        sm().setFrameSize(c.frame);
        const Rect design = sm().designToFrame().apply(Rect(0, 0, 768, 1024));
        Recording r;
        sm().draw(r);
        size_t copies = 0, backgrounds = 0, boards = 0;
        for (const auto& d : r.drawn) {
            const bool inDesign = d.box.minX() >= design.minX() - 0.01f && d.box.maxX() <= design.maxX() + 0.01f &&
                                  d.box.minY() >= design.minY() - 0.01f && d.box.maxY() <= design.maxY() + 0.01f;
            if (d.texture == waiting->getTexture()) {
                ++boards;
                // Drawn only under the design's own scissor (or with no band to keep clear).
                if (c.copies > 0) {
                    EXPECT_TRUE(d.clipped);
                    EXPECT_NEAR(d.scissor.minX(), design.minX(), 0.01f);
                    EXPECT_NEAR(d.scissor.maxX(), design.maxX(), 0.01f);
                }
            } else if (inDesign) {
                ++backgrounds;
            } else {
                ++copies;
                EXPECT_FALSE(d.clipped) << "a copy in a band is not clipped away";
            }
        }
        EXPECT_EQ(backgrounds, 1u);
        EXPECT_EQ(copies, c.copies);
        EXPECT_EQ(boards, 1u);
    }
}

}  // namespace
