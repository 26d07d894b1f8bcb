// Pixel tests on headless GL (skipped with a message where EGL does not work). Colours are read
// back from the frame or a canvas; the tolerances allow for the filtering at sprite edges.
#include <gtest/gtest.h>

#include "engine/render/Texture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/RenderCanvas.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "render_support.h"

using namespace eng;
using rtest::Picture;
using rtest::Rgba;

namespace {

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

class RenderGL : public rtest::GLTest {
protected:
    // Writes the PNG first, because the sprite finds its image by this name. Tests that call this
    // in a loop pass the same size and colour for a name each time, so it does not matter whether
    // the pixels come from the file or from the texture cache.
    Sprite* solid(const std::string& name, int w, int h, Color4B c) {
        assets_.folder.writeSolidPng(name, w, h, c);
        return Sprite::create(name);
    }
};

}  // namespace

TEST_F(RenderGL, SpriteDrawsItsImageAtItsPlace) {
    RefPtr<Node> root(Node::create());
    Sprite* s = solid("red.png", 40, 20, {255, 0, 0, 255});
    s->setPosition(100, 50);
    root->addChild(s);
    const Picture p = frame(root.get());
    ASSERT_EQ(p.width, W);
    // The sprite is placed by its centre, so 40 x 20 at (100, 50) covers x 80 to 120 and y 40 to
    // 60. The probes near its edges lie about two pixels inside or outside, which catches a shift
    // or a wrong size while staying clear of edge filtering, so tolerance 0 can hold.
    EXPECT_TRUE(rtest::near(p.at(100, 50), kRed, 0)) << p.at(100, 50);
    EXPECT_TRUE(rtest::near(p.at(82, 42), kRed, 0)) << p.at(82, 42);
    EXPECT_TRUE(rtest::near(p.at(78, 50), kBlack, 0)) << p.at(78, 50);
    EXPECT_TRUE(rtest::near(p.at(100, 62), kBlack, 0)) << p.at(100, 62);
}

TEST_F(RenderGL, ImagesAreRightWayUp) {
    // Top half green, bottom half blue in the file.
    assets_.folder.writePng("split.png", 20, 20, [](int, int y) {
        return y < 10 ? Color4B{0, 255, 0, 255} : Color4B{0, 0, 255, 255};
    });
    RefPtr<Node> root(Node::create());
    Sprite* s = Sprite::create("split.png");
    s->setPosition(50, 50);
    root->addChild(s);
    const Picture p = frame(root.get());
    // In the frame y grows upwards, while rows in the file count downwards. Y 55 is above the
    // sprite's centre and must show the file's first rows; an image uploaded upside down would
    // swap the two colours.
    EXPECT_TRUE(rtest::near(p.at(50, 55), kGreen, 0)) << p.at(50, 55);
    EXPECT_TRUE(rtest::near(p.at(50, 45), kBlue, 0)) << p.at(50, 45);
}

TEST_F(RenderGL, OpacityAndHalfTransparentPixelsBlendPremultiplied) {
    RefPtr<Node> root(Node::create());
    Sprite* faded = solid("white.png", 20, 20, {255, 255, 255, 255});
    faded->setPosition(30, 30);
    faded->setOpacity(128);
    Sprite* glass = solid("glass.png", 20, 20, {255, 0, 0, 128});
    glass->setPosition(80, 30);
    root->addChild(faded);
    root->addChild(glass);
    // The background is blue so that the part of it which shines through can be read from the blue
    // channel.
    const Picture p = frame(root.get(), {0, 0, 1, 1});
    // White at opacity 128 adds 128 to each channel and leaves 127/255 of the blue: 128 + 127 =
    // 255. If the colour were not multiplied by the opacity as well, red and green would come out
    // at 255.
    EXPECT_TRUE(rtest::near(p.at(30, 30), {128, 128, 255, 255}, 2)) << p.at(30, 30);
    // Here the alpha comes from the image instead of the node: red gives 128 and the remaining
    // blue is 127. Tolerance 2 leaves room for rounding in the upload and in the blend.
    EXPECT_TRUE(rtest::near(p.at(80, 30), {128, 0, 127, 255}, 2)) << p.at(80, 30);
}

TEST_F(RenderGL, MissingImageShowsTheCheckerPlaceholder) {
    RefPtr<Node> root(Node::create());
    Sprite* s = Sprite::create("absent.png");
    // The placeholder is centred here, so its left edge is at 100 minus half of
    // Texture::kPlaceholderSize. The two probes depend on that size and on the width of a cell; a
    // change to either moves the cells away from them.
    s->setPosition(100, 100);
    root->addChild(s);
    const Picture p = frame(root.get());
    // The placeholder's top-left cell is magenta; the next cell to the right is white.
    EXPECT_TRUE(rtest::near(p.at(70, 130), {255, 0, 255, 255}, 0)) << p.at(70, 130);
    EXPECT_TRUE(rtest::near(p.at(78, 130), {255, 255, 255, 255}, 0)) << p.at(78, 130);
}

TEST_F(RenderGL, ChildrenOfNegativeZDrawUnderTheirParent) {
    struct Case {
        int childZ;
        Rgba overlap;
    };
    // Z 0 is the boundary case: such a child draws after its parent, as one with positive z does.
    // Only the negative one goes underneath.
    for (const Case c : {Case{-1, kBlue}, Case{0, kRed}, Case{3, kRed}}) {
        SCOPED_TRACE(c.childZ);
        RefPtr<Node> root(Node::create());
        Sprite* parent = solid("blue.png", 60, 60, {0, 0, 255, 255});
        parent->setPosition(100, 100);
        Sprite* child = solid("red.png", 30, 30, {255, 0, 0, 255});
        child->setPosition(30, 30);  // the parent's centre, in its node space
        parent->addChild(child, c.childZ);
        root->addChild(parent);
        const Picture p = frame(root.get());
        EXPECT_TRUE(rtest::near(p.at(100, 100), c.overlap, 0)) << p.at(100, 100);
        // The child covers 85 to 115 in both directions and the parent 70 to 130, so (75, 75)
        // shows the parent whatever the order. This tells a hidden child from a parent that was
        // not drawn at all.
        EXPECT_TRUE(rtest::near(p.at(75, 75), kBlue, 0)) << p.at(75, 75);
    }
}

TEST_F(RenderGL, ConsecutiveQuadsWithTheSameTextureAndBlendShareADrawCall) {
    struct Case {
        const char* what;
        std::vector<int> textures;  // which of two images each sprite uses
        std::vector<bool> erase;    // sprites drawn with the erasing blend
        // One call for each run of neighbouring sprites that agree in both texture and blend. In
        // "blend change" the second sprite stands alone, which gives the runs 1, 1 and 2 and so
        // three calls.
        unsigned calls;
    };
    const Case cases[] = {
        {"one image", {0, 0, 0, 0, 0, 0, 0, 0}, {}, 1},
        {"alternating", {0, 1, 0, 1, 0, 1}, {}, 6},
        {"runs", {0, 0, 0, 1, 1, 0}, {}, 3},
        {"blend change", {0, 0, 0, 0}, {false, true, false, false}, 3},
    };
    assets_.folder.writeSolidPng("a.png", 8, 8, {255, 0, 0, 255});
    assets_.folder.writeSolidPng("b.png", 8, 8, {0, 255, 0, 255});
    // One null renderer serves all the cases, so its count must start afresh with each frame.
    std::unique_ptr<Renderer> null = createNullRenderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Node> root(Node::create());
        for (size_t i = 0; i < c.textures.size(); ++i) {
            Sprite* s = Sprite::create(c.textures[i] == 0 ? "a.png" : "b.png");
            // A step of 12 keeps the 8 pixel sprites apart. Even without overlap the drawing order
            // is kept: "alternating" must not be sorted by texture into two calls.
            s->setPosition(10.0f + 12.0f * static_cast<float>(i), 10);
            // The erase list may be shorter than the texture list; sprites beyond its end keep
            // their normal blend.
            if (i < c.erase.size() && c.erase[i]) s->setBlendFunc(BlendFunc::erase());
            root->addChild(s);
        }
        frame(root.get());
        EXPECT_EQ(renderer_->drawCallsLastFrame(), c.calls);
        // The null renderer counts the same batches.
        null->beginFrame(Size(W, H), {});
        // The tree is visited directly because frame() draws with the GL renderer. Both must split
        // batches by the same rule, so that counts taken without a GL context can stand for the
        // real ones.
        root->visit(*null, AffineTransform::identity());
        null->endFrame();
        EXPECT_EQ(null->drawCallsLastFrame(), c.calls);
    }
}

TEST_F(RenderGL, ManySpritesStillDrawWhenABatchFillsUp) {
    RefPtr<Node> root(Node::create());
    assets_.folder.writeSolidPng("dot.png", 2, 2, {255, 255, 255, 255});
    for (int i = 0; i < 20000; ++i) {
        Sprite* s = Sprite::create("dot.png");
        // The positions form a grid of 100 x 100 cells, each 2 x 2 pixels, so sprites i and i +
        // 10000 share a cell. The dots lie exactly on pixels and leave no gaps between them.
        s->setPosition(static_cast<float>(1 + (i % 100) * 2), static_cast<float>(1 + (i / 100) % 100 * 2));
        root->addChild(s);
    }
    const Picture p = frame(root.get());
    // Two calls for 20000 quads mean that a batch holds at least 10000 and fewer than 20000 of
    // them. Changing the capacity of a batch may change this number.
    EXPECT_EQ(renderer_->drawCallsLastFrame(), 2u);
    EXPECT_TRUE(rtest::near(p.at(150, 150), {255, 255, 255, 255}, 0)) << p.at(150, 150);
}

TEST_F(RenderGL, ErasingBrushLeavesTransparentPixelsAndFullCoverageElsewhere) {
    RefPtr<Node> layer(Node::create());
    RenderCanvas* canvas = RenderCanvas::create(W, H);
    // With the canvas centred on a layer of its own size, canvas pixels and layer coordinates
    // coincide, so the probes below use the same numbers for both.
    canvas->setPosition(W / 2, H / 2);
    layer->addChild(canvas);
    Sprite* cover = solid("cover.png", W, H, {200, 100, 50, 255});
    cover->setPosition(W / 2, H / 2);
    layer->addChild(cover);
    canvas->beginWithClear({0, 0, 0, 0});
    canvas->drawNode(cover);
    canvas->end();
    // The cover has done its work once it is in the canvas. Left visible, it would be drawn again
    // over the hole in the final frame.
    cover->setVisible(false);

    // A round brush 20 across; stamps without a parent sit in the layer's coordinates.
    assets_.folder.writePng("brush.png", 20, 20, [](int x, int y) {
        const float dx = static_cast<float>(x) - 9.5f, dy = static_cast<float>(y) - 9.5f;
        // The middle of 20 pixels numbered 0 to 19 is 9.5, and 81 is 9 squared: a disc of radius 9
        // that does not touch the image's border.
        return dx * dx + dy * dy <= 81.0f ? Color4B{255, 255, 255, 255} : Color4B{0, 0, 0, 0};
    });
    // begin() without a clear keeps the cover drawn before; beginWithClear() would wipe it and
    // leave nothing to erase.
    canvas->begin();
    for (int i = 0; i < 40; ++i) {
        RefPtr<Sprite> brush(Sprite::create("brush.png"));
        brush->setBlendFunc(BlendFunc::erase());
        // The centres run from x 60 to 99 in steps of one pixel, so the stamps overlap heavily.
        // The stroke reaches from about x 51 to 108 and y 111 to 129.
        brush->setPosition(60.0f + static_cast<float>(i), 120);
        canvas->drawNode(brush.get());
    }
    canvas->end();

    Picture c;
    c.width = canvas->pixelWidth();
    c.height = canvas->pixelHeight();
    c.px = canvas->readPixels();
    // The canvas is read from the bottom row up, so at() has to be told; otherwise the stroke at y
    // 120 would be looked for in its mirror image.
    c.bottomRowFirst = true;
    ASSERT_EQ(c.px.size(), static_cast<size_t>(W * H * 4));
    // Exactly 0, with no tolerance: overlapping stamps must remove the alpha completely and leave
    // no faint rest.
    for (int x = 60; x < 100; x += 5) EXPECT_EQ(c.at(x, 120).a, 0) << x;
    // Six pixels above the stroke's middle line, still within the brush radius of 9.
    EXPECT_EQ(c.at(80, 126).a, 0);
    EXPECT_TRUE(rtest::near(c.at(80, 140), {200, 100, 50, 255}, 0)) << c.at(80, 140);
    EXPECT_TRUE(rtest::near(c.at(40, 120), {200, 100, 50, 255}, 0)) << c.at(40, 120);
    EXPECT_TRUE(rtest::near(c.at(10, 10), {200, 100, 50, 255}, 0)) << c.at(10, 10);
    // Counts only alpha 255, so a pixel that is partly erased counts as gone. The stroke takes
    // about 40 x 18 = 720 pixels and the two half discs about 254, in all some 974, which lies
    // between the limits 700 and 1200.
    int opaque = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) opaque += c.at(x, y).a == 255 ? 1 : 0;
    }
    // Everything but the stroke (about 40 x 18 plus two half discs) stays covered.
    EXPECT_GT(opaque, W * H - 1200);
    EXPECT_LT(opaque, W * H - 700);

    // Drawn in the frame, the hole shows what lies under the canvas.
    const Picture p = frame(layer.get(), {0, 0, 1, 1});
    // The cover is hidden, so the blue can only be the clear colour of the frame seen through the
    // hole.
    EXPECT_TRUE(rtest::near(p.at(80, 120), kBlue, 0)) << p.at(80, 120);
    EXPECT_TRUE(rtest::near(p.at(80, 150), {200, 100, 50, 255}, 1)) << p.at(80, 150);
}

TEST_F(RenderGL, ClearedCanvasIsTransparentAndANewCanvasStartsTransparent) {
    RenderCanvas* canvas = RenderCanvas::create(16, 8);
    // The canvas is not added to any node here, so this reference is what keeps it alive during
    // the test.
    RefPtr<RenderCanvas> keep(canvas);
    auto alphaSum = [&] {
        int sum = 0;
        const auto px = canvas->readPixels();
        // Alpha is the fourth byte of a pixel, hence the start at 3 and the step of 4.
        for (size_t i = 3; i < px.size(); i += 4) sum += px[i];
        return sum;
    };
    EXPECT_EQ(alphaSum(), 0);
    // Nothing is drawn between the two calls: the clear must reach the canvas without any quad to
    // carry it.
    canvas->beginWithClear({1, 1, 1, 1});
    canvas->end();
    EXPECT_EQ(alphaSum(), 16 * 8 * 255);
    // clear() is called outside begin and end, so it has to bind the canvas by itself.
    canvas->clear({0, 0, 0, 0});
    EXPECT_EQ(alphaSum(), 0);
}

TEST_F(RenderGL, SnapshotInACanvasLiesOverTheLiveSpritesInASqueezedLayer) {
    // The layer takes its size from the design resolution when it is created, so this must come
    // first. The manager is reset straight afterwards to keep the setting away from other tests;
    // the assertion below shows that the layer has kept its size.
    SceneManager::instance().setDesignResolution(Size(W, H), FitPolicy::ExactFit);
    RefPtr<Layer> layer(Layer::create());
    SceneManager::resetInstance();
    ASSERT_EQ(layer->getContentSize(), Size(W, H));
    // Scaling works about the layer's centre at y 100: a point at y shows at 100 + (y - 100) *
    // 0.8, so y 150 appears at 140.
    layer->setScaleY(0.8f);

    assets_.folder.writePng("food.png", 50, 30, [](int x, int y) {
        // Three colours, with the right half split into top and bottom, so that a turned or
        // mirrored snapshot differs from the live picture.
        return x < 25 ? Color4B{255, 200, 0, 255} : (y < 15 ? Color4B{0, 160, 60, 255} : Color4B{150, 40, 200, 255});
    });
    Sprite* a = Sprite::create("food.png");
    a->setPosition(60, 70);
    a->setRotation(30);
    a->setScale(1.5f, 0.9f);
    Sprite* b = Sprite::create("food.png");
    b->setPosition(140, 150);
    b->setOpacity(200);
    Sprite* onB = Sprite::create("food.png");
    onB->setScale(0.5f);
    onB->setPosition(10, 10);
    b->addChild(onB);
    layer->addChild(a, 1);
    layer->addChild(b, 2);
    // A canvas smaller than the layer and off its centre: its pixel space is not the layer's.
    RenderCanvas* canvas = RenderCanvas::create(180, 170);
    // The canvas covers x 10 to 190 and y 20 to 190 of the layer, so a at (60, 70) must land on
    // canvas pixel (50, 50). The layer's squeeze must stay out of the canvas, since the canvas is
    // squeezed when it is drawn: applied twice, b's centre would show at y 132 instead of 140.
    canvas->setPosition(100, 105);
    layer->addChild(canvas, 5);

    // Taken while the canvas is still empty, so it shows the live sprites alone.
    const Picture live = frame(layer.get());
    canvas->beginWithClear({0, 0, 0, 0});
    // The nodes are drawn in the order given here, which repeats their z order 1 and 2 in the
    // layer.
    canvas->drawNode(a);
    canvas->drawNode(b);
    canvas->end();
    // Hiding both leaves the canvas as the sole source of the second picture. With the originals
    // visible, a wrong snapshot could pass unnoticed wherever it is transparent.
    a->setVisible(false);
    b->setVisible(false);
    const Picture snap = frame(layer.get());

    // The squeeze shows in both: nothing of b's top (y 165 in the layer) lies above y 152.
    int differing = 0, coloured = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const Rgba l = live.at(x, y), s = snap.at(x, y);
            // The number of coloured pixels is the measure for the differences: the limit of a
            // twentieth means nothing if hardly anything was drawn, which the lower bound of 2500
            // rules out.
            if (l.r + l.g + l.b > 0) ++coloured;
            if (!rtest::near(l, s, 24)) ++differing;
        }
    }
    EXPECT_GT(coloured, 2500);
    // Only resampled edge pixels may differ.
    EXPECT_LT(differing, coloured / 20) << differing << " of " << coloured;
    // The probes are a's centre, b's centre and a point on b's small child, converted to the frame
    // by hand: 70 * 0.8 + 20 = 76 for a. Here the tolerance is 3 instead of 24, as they lie away
    // from the sprites' outlines.
    for (const Vec2 probe : {Vec2(60, 70 * 0.8f + 20), Vec2(140, 100 + 50 * 0.8f), Vec2(125, 100 + 40 * 0.8f)}) {
        const int x = static_cast<int>(probe.x), y = static_cast<int>(probe.y);
        EXPECT_TRUE(rtest::near(live.at(x, y), snap.at(x, y), 3))
            << x << "," << y << " " << live.at(x, y) << " " << snap.at(x, y);
    }
}

TEST_F(RenderGL, ProgressBarShowsTheFilledPartOfItsImage) {
    struct Case {
        const char* what;
        // The rate picks the axis along which the bar grows and the midpoint the end that stays
        // fixed. With rate (1, 0) and midpoint x 1, 25 percent leaves 25 of 100 pixels, starting
        // at 1 * (100 - 25) = 75. The midpoint's other component has no effect, as the full extent
        // is shown in that direction.
        Vec2 midpoint, rate;
        float percent;
        Rect filled;  // in the bar's node space; the image is 100 x 40
    };
    const Case cases[] = {
        {"left to right 0", {0, 1}, {1, 0}, 0, {0, 0, 0, 40}},
        {"left to right 50", {0, 1}, {1, 0}, 50, {0, 0, 50, 40}},
        {"left to right 100", {0, 1}, {1, 0}, 100, {0, 0, 100, 40}},
        {"bottom to top 0", {1, 0}, {0, 1}, 0, {0, 0, 100, 0}},
        {"bottom to top 50", {1, 0}, {0, 1}, 50, {0, 0, 100, 20}},
        {"bottom to top 100", {1, 0}, {0, 1}, 100, {0, 0, 100, 40}},
        {"right to left 25", {1, 0}, {1, 0}, 25, {75, 0, 25, 40}},
        {"top to bottom 25", {0, 1}, {0, 1}, 25, {0, 30, 100, 10}},
    };
    // The image: red on the left half, green on the right, so a wrong texture window shows.
    assets_.folder.writePng("bar.png", 100, 40, [](int x, int) {
        return x < 50 ? Color4B{255, 0, 0, 255} : Color4B{0, 255, 0, 255};
    });
    const Vec2 origin(50, 80);  // the bar's lower-left corner in the frame
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Node> root(Node::create());
        ProgressBar* bar = ProgressBar::create(Sprite::create("bar.png"));
        EXPECT_EQ(bar->getContentSize(), Size(100, 40));
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percent);
        // The bar is placed by its centre, half of 100 x 40 away from its lower-left corner.
        bar->setPosition(origin + Vec2(50, 20));
        root->addChild(bar);
        EXPECT_EQ(bar->visibleRect(), c.filled);
        const Picture p = frame(root.get());
        for (int y = 4; y < 40; y += 6) {  // never on an edge of a filled part
            for (int x = 4; x < 100; x += 6) {
                const Rgba got = p.at(static_cast<int>(origin.x) + x, static_cast<int>(origin.y) + y);
                // An empty filled part must show nothing, so the size is tested too and the answer
                // does not hang on how containsPoint treats a rectangle without area.
                const bool inside = c.filled.containsPoint(Vec2(static_cast<float>(x), static_cast<float>(y))) &&
                                    c.filled.size.width > 0 && c.filled.size.height > 0;
                // The wanted colour follows the position in the image, not in the filled part. At
                // 25 percent from the right, x 76 must be green; squeezing the whole image into
                // that part would show red there.
                const Rgba want = !inside ? kBlack : (x < 50 ? kRed : kGreen);
                EXPECT_TRUE(rtest::near(got, want, 0)) << x << "," << y << " got " << got;
            }
        }
    }
}

TEST_F(RenderGL, ScrollViewClipsItsContentToItsViewAlsoInAScaledParent) {
    for (const float parentScaleY : {1.0f, 0.8f}) {
        SCOPED_TRACE(parentScaleY);
        RefPtr<Node> root(Node::create());
        root->setScaleY(parentScaleY);
        ScrollView* view = ScrollView::create(Size(100, 50));
        view->setPosition(50, 60);
        view->setInnerSize(Size(400, 50));
        Sprite* strip = solid("strip.png", 400, 50, {255, 0, 0, 255});
        strip->setAnchorPoint(Vec2(0, 0));
        view->getContainer()->addChild(strip);
        // Moves the strip to x -70 up to 330 in the root, so without clipping it would cover the
        // probes on both sides of the view, which spans 50 to 150.
        view->setContentOffset(Vec2(-120, 0));
        root->addChild(view);
        const Picture p = frame(root.get());
        const float s = parentScaleY;
        // Takes coordinates of the unscaled root. At scale 0.8 the view shows at y 48 to 88
        // instead of 60 to 110, so the probe at y 62 reads row 49; a clip rectangle that ignored
        // the scale would leave it black.
        auto at = [&](float x, float y) { return p.at(static_cast<int>(x), static_cast<int>(y * s)); };
        EXPECT_TRUE(rtest::near(at(52, 62), kRed, 0)) << at(52, 62);
        EXPECT_TRUE(rtest::near(at(148, 108), kRed, 0)) << at(148, 108);
        // Outside the view, left, right, above and below: nothing of the strip.
        EXPECT_TRUE(rtest::near(at(45, 80), kBlack, 0)) << at(45, 80);
        EXPECT_TRUE(rtest::near(at(155, 80), kBlack, 0)) << at(155, 80);
        EXPECT_TRUE(rtest::near(at(190, 80), kBlack, 0)) << at(190, 80);
        EXPECT_TRUE(rtest::near(at(100, 56), kBlack, 0)) << at(100, 56);
        EXPECT_TRUE(rtest::near(at(100, 114), kBlack, 0)) << at(100, 114);
        // Drawing after the view is unclipped again.
        EXPECT_EQ(renderer_->drawCallsLastFrame(), 1u);
    }
}

TEST_F(RenderGL, FrameRoundTripsThroughAPngFile) {
    RefPtr<Node> root(Node::create());
    Sprite* s = solid("g.png", 10, 10, {0, 255, 0, 255});
    s->setPosition(5, 195);  // top-left corner of the frame
    root->addChild(s);
    const Picture p = frame(root.get());
    // Saved in the asset folder so that the texture cache can find it by name below.
    const std::string path = assets_.folder.file("shot.png");
    ASSERT_TRUE(writePng(path, p.width, p.height, p.px.data()));
    RefPtr<Texture> back(TextureCache::instance().get("shot.png"));
    ASSERT_EQ(back->width(), W);
    // Top row first in the file: the green corner is the first pixel.
    EXPECT_EQ(back->pixels()[1], 255);
    EXPECT_EQ(back->pixels()[0], 0);
}

TEST_F(RenderGL, ParticlesDrawAtTheEmitterInTheParentsSpace) {
    ParticleConfig cfg;
    cfg.valid = true;
    // One particle at most, with a lifespan far beyond the single step, so the picture does not
    // depend on chance or on age.
    cfg.maxParticles = 1;
    cfg.lifespan = 10;
    cfg.emissionRate = 60;
    cfg.startSize = 20;
    cfg.startColor = cfg.finishColor = Color4F{1, 0, 0, 1};
    RefPtr<Node> root(Node::create());
    Node* parent = Node::create();
    parent->setPosition(50, 50);
    root->addChild(parent);
    ParticleSystem* p = ParticleSystem::createWithConfig(cfg);
    p->setPosition(30, 40);
    parent->addChild(p);
    // 60 particles a second for a sixtieth of a second makes exactly one.
    p->update(1.0f / 60.0f);
    ASSERT_EQ(p->getParticleCount(), 1);
    const Picture pic = frame(root.get());
    // The offsets of parent and emitter add up: (50 + 30, 50 + 40) = (80, 90). With size 20 the
    // particle covers x 70 to 90 and y 80 to 100, and the other probes lie about two pixels inside
    // or outside of that.
    EXPECT_TRUE(rtest::near(pic.at(80, 90), kRed, 0)) << pic.at(80, 90);
    EXPECT_TRUE(rtest::near(pic.at(72, 82), kRed, 0)) << pic.at(72, 82);
    EXPECT_TRUE(rtest::near(pic.at(92, 90), kBlack, 0)) << pic.at(92, 90);
    EXPECT_TRUE(rtest::near(pic.at(80, 102), kBlack, 0)) << pic.at(80, 102);
}

TEST_F(RenderGL, NestedScissorsClipToTheirIntersection) {
    // Both quads fill the frame, so any shape that appears comes from the scissors alone.
    auto everywhere = [](Color3B c) { return makeQuad(AffineTransform::identity(), Rect(0, 0, W, H), c, 255); };
    // This test drives the renderer itself instead of calling frame(), so it has to select the
    // target before beginning the frame.
    context_->bindDefaultFramebuffer();
    renderer_->beginFrame(Size(W, H), {0, 0, 0, 1});
    renderer_->pushScissor(Rect(20, 20, 100, 100));
    renderer_->drawColor(everywhere({0, 255, 0}), BlendFunc::premultiplied());
    // The outer rectangle spans 20 to 120 both ways and this one x 60 to 160, y 0 to 50. Together
    // they leave x 60 to 120, y 20 to 50. Had the inner one replaced the outer, (150, 30) would be
    // red.
    renderer_->pushScissor(Rect(60, 0, 100, 50));
    renderer_->drawColor(everywhere({255, 0, 0}), BlendFunc::premultiplied());
    renderer_->popScissor();
    renderer_->popScissor();
    renderer_->endFrame();
    Picture p;
    // readFrame also fills in the width and height, which at() needs to find a pixel.
    p.px = renderer_->readFrame(p.width, p.height);
    struct Probe {
        int x, y;
        Rgba want;
    };
    const Probe probes[] = {
        {80, 30, kRed},                         // in both
        {100, 100, kGreen},                     // in the outer one only
        {25, 25, kGreen},   {150, 30, kBlack},  // in the inner one only
        {10, 10, kBlack},                       // in neither
    };
    for (const Probe& pr : probes) EXPECT_TRUE(rtest::near(p.at(pr.x, pr.y), pr.want, 0)) << pr.x << "," << pr.y;
    // Texture and blend are the same for both quads, but a change of scissor must end the batch,
    // or both would be drawn with one clip.
    EXPECT_EQ(renderer_->drawCallsLastFrame(), 2u);
}

TEST_F(RenderGL, FlippedSpritesMirrorTheirImage) {
    assets_.folder.writePng("corner.png", 20, 20, [](int x, int y) {
        return x < 10 && y < 10 ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255};  // red top left
    });
    struct Case {
        bool flipX, flipY;
        Vec2 red;  // where the red quarter shows, sprite centred at (50, 50)
    };
    for (const Case c : {Case{false, false, {45, 55}}, Case{true, false, {55, 55}}, Case{false, true, {45, 45}},
                         Case{true, true, {55, 45}}}) {
        SCOPED_TRACE(testing::Message() << c.flipX << c.flipY);
        RefPtr<Node> root(Node::create());
        Sprite* s = Sprite::create("corner.png");
        s->setPosition(50, 50);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        root->addChild(s);
        const Picture p = frame(root.get());
        EXPECT_TRUE(rtest::near(p.at(static_cast<int>(c.red.x), static_cast<int>(c.red.y)), kRed, 0));
        // The point opposite the red one through the centre (50, 50): (45, 55) becomes (55, 45).
        // It is blue in all four cases, so a picture that is red all over cannot pass.
        EXPECT_TRUE(rtest::near(p.at(100 - static_cast<int>(c.red.x), 100 - static_cast<int>(c.red.y)), kBlue, 0));
    }
}

TEST_F(RenderGL, TexturesAndCanvasesSurviveANewContext) {
    Sprite* s = solid("kept.png", 20, 20, {0, 255, 0, 255});
    RefPtr<Node> root(Node::create());
    s->setPosition(30, 30);
    root->addChild(s);
    RenderCanvas* canvas = RenderCanvas::create(50, 50);
    canvas->setPosition(125, 125);
    root->addChild(canvas);
    // This first frame makes the renderer create its GL objects for the image in the old context;
    // without it the test would not show that they are made again.
    EXPECT_TRUE(rtest::near(frame(root.get()).at(30, 30), kGreen, 0));

    // The runner goes away and a new one starts (as between two tests of one program).
    newContext();

    // The canvas is filled anew before it is checked. The test asks that the canvas can be used in
    // the new context, not that its former contents are still there.
    canvas->beginWithClear({0, 0, 1, 1});
    canvas->end();
    const Picture p = frame(root.get());
    EXPECT_TRUE(rtest::near(p.at(30, 30), kGreen, 0)) << p.at(30, 30);
    EXPECT_TRUE(rtest::near(p.at(125, 125), kBlue, 0)) << p.at(125, 125);
}

TEST_F(RenderGL, CanvasesDoNotNestAndOversizedOnesStayEmpty) {
    rtest::LogCapture log;
    RefPtr<RenderCanvas> a(RenderCanvas::create(20, 20));
    RefPtr<RenderCanvas> b(RenderCanvas::create(20, 20));
    a->beginWithClear({1, 0, 0, 1});
    b->beginWithClear({0, 1, 0, 1});  // refused: a is being drawn into
    EXPECT_FALSE(b->isDrawing());
    a->end();
    EXPECT_EQ(log.countContaining("another one"), 1u);
    const auto pa = a->readPixels();
    ASSERT_FALSE(pa.empty());
    // If b had been able to clear while a was the target, a would be green and this byte 0.
    EXPECT_EQ(pa[0], 255);
    EXPECT_EQ(b->readPixels()[3], 0);  // b was never cleared to green

    RefPtr<RenderCanvas> huge(RenderCanvas::create(1 << 20, 4));
    // Half its width and height from the origin puts the lower-left corner at (0, 0).
    huge->setPosition(1 << 19, 2);  // its pixel space is its parent's
    huge->beginWithClear({1, 1, 1, 1});
    huge->drawNode(a.get());
    huge->end();
    EXPECT_TRUE(huge->readPixels().empty());
    // One message, although begin, draw, end and read have all been called on the canvas.
    EXPECT_EQ(log.countContaining("larger than the GL limit"), 1u);
    // Nothing meant for it lands in the next frame (a, at the origin, would show at the corner).
    RefPtr<Node> root(Node::create());
    // Image a is 20 x 20 and centred at the origin, so a stray draw would colour the corner red up
    // to 10 pixels in.
    EXPECT_TRUE(rtest::near(frame(root.get()).at(4, 4), kBlack, 0));
}

TEST_F(RenderGL, ImageLargerThanTheGLLimitIsLoggedAndNotDrawn) {
    rtest::LogCapture log;
    const int wide = 40000;  // beyond any GL ES limit of this machine
    RefPtr<Node> root(Node::create());
    Sprite* s = Sprite::createWithTexture(
        Texture::createFromPixels(wide, 1, std::vector<uint8_t>(static_cast<size_t>(wide) * 4, 255), "Wide.png"));
    s->setPosition(100, 100);
    // Stretches the single row to 50 pixels, so that the probe would lie well inside the image if
    // it were drawn.
    s->setScale(1.0f, 50.0f);
    root->addChild(s);
    const Picture p = frame(root.get());
    // A second frame, to show that the message is logged once and not once per frame.
    frame(root.get());
    EXPECT_TRUE(rtest::near(p.at(100, 100), kBlack, 0)) << p.at(100, 100);
    EXPECT_EQ(log.countContaining("\"Wide.png\"", "larger than the GL limit"), 1u);
}
