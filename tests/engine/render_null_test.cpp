// What the null renderer does: nothing drawn, canvases are no-ops, geometry still exact.
#include <gtest/gtest.h>

#include "engine/scene/ProgressBar.h"
#include "engine/scene/RenderCanvas.h"
#include "engine/scene/Sprite.h"
#include "render_support.h"

using namespace eng;

namespace {

// Makes a null renderer current for each test and puts the previous one back afterwards, so other
// tests in the same program keep theirs.
class RenderNull : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = currentRenderer();
        setCurrentRenderer(renderer_.get());
    }
    void TearDown() override {
        // Draining comes first so that objects released by the pool go while the null renderer is
        // still current.
        drainAutoreleasePool();
        setCurrentRenderer(previous_);
    }
    std::unique_ptr<Renderer> renderer_ = createNullRenderer();
    Renderer* previous_ = nullptr;
    rtest::AssetScope assets_;
};

}  // namespace

TEST_F(RenderNull, CanvasDrawingIsANoOpWithoutPixels) {
    assets_.folder.writeSolidPng("brush.png", 8, 8, {255, 255, 255, 255});
    RefPtr<RenderCanvas> canvas(RenderCanvas::create(64, 32));
    EXPECT_EQ(canvas->getContentSize(), Size(64, 32));
    EXPECT_EQ(canvas->getAnchorPoint(), Vec2(0.5f, 0.5f));
    RefPtr<Sprite> brush(Sprite::create("brush.png"));
    canvas->beginWithClear({0, 0, 0, 0});
    canvas->drawNode(brush.get());
    canvas->end();
    canvas->clear({1, 1, 1, 1});
    EXPECT_TRUE(canvas->readPixels().empty());
    // Starting at -1 shows that readFrame sets the width itself: a 0 afterwards cannot be left
    // over.
    int w = -1, h = -1;
    EXPECT_TRUE(renderer_->readFrame(w, h).empty());
    EXPECT_EQ(w, 0);
    EXPECT_TRUE(renderer_->isNull());
}

TEST_F(RenderNull, CanvasWithoutAnyRendererIsAlsoANoOp) {
    setCurrentRenderer(nullptr);
    RefPtr<RenderCanvas> canvas(RenderCanvas::create(16, 16));
    canvas->begin();
    // The canvas serves as its own node, so the test needs no sprite or texture while no renderer
    // is current.
    canvas->drawNode(canvas.get());
    canvas->end();
    EXPECT_TRUE(canvas->readPixels().empty());
}

TEST_F(RenderNull, ProgressBarVisiblePartFollowsMidpointAndRate) {
    struct Case {
        Vec2 midpoint, rate;
        float percent;
        Rect visible;  // the image is 200 x 50
    };
    // On each axis the expected visible share is 1 - rate + rate * percent / 100, and the midpoint
    // divides what is left over. In the second case the height is 25 of 50, and half of the
    // remaining 25 puts y at 12.5.
    const Case cases[] = {
        {{0.5f, 0.5f}, {1, 0}, 50, {50, 0, 100, 50}},  // grows from the middle
        {{0.5f, 0.5f}, {1, 1}, 50, {50, 12.5f, 100, 25}},
        {{0, 0}, {1, 1}, 0, {0, 0, 0, 0}},
        {{0, 0}, {0.5f, 0}, 0, {0, 0, 100, 50}},  // half the rate: half the image at 0 %
        {{1, 1}, {1, 0}, 150, {0, 0, 200, 50}},   // clamped to 100
        {{0, 0}, {1, 0}, -20, {0, 0, 0, 50}},     // clamped to 0
    };
    assets_.folder.writeSolidPng("bar.png", 200, 50, {0, 0, 0, 255});
    for (const Case& c : cases) {
        RefPtr<ProgressBar> bar(ProgressBar::create(Sprite::create("bar.png")));
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percent);
        EXPECT_EQ(bar->visibleRect(), c.visible) << c.percent << " mid " << c.midpoint.x << "," << c.midpoint.y;
        // The stored percentage is clamped as well, not just the rectangle: 150 and -20 must read
        // back within 0 to 100.
        EXPECT_GE(bar->getPercentage(), 0);
        EXPECT_LE(bar->getPercentage(), 100);
    }
}
