// The renderer's savings on headless GL: images with meshes drawn as opaque interior and rim, opaque
// pieces front to back against the depth buffer, invisible quads skipped. Each scene is drawn with
// the savings on and off and the two frames must agree within 1/255 per channel; the pixel counts
// must show what was saved.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/ImageMesh.h"
#include "engine/render/Texture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderCanvas.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "render_support.h"

using namespace eng;
using rtest::Picture;

namespace {

// Compares byte by byte in storage order, so both pictures need the same row order, as two results
// of frame() have. Buffers of unequal size give 256, one more than two bytes can differ by, which
// fails any tolerance used here.
int largestDifference(const Picture& a, const Picture& b) {
    if (a.px.size() != b.px.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.px.size(); ++i) worst = std::max(worst, std::abs(int(a.px[i]) - int(b.px[i])));
    return worst;
}

// Fixture that draws one scene in both modes. Images have to be written, by images() or image(),
// before a scene creates sprites from them, since the sprites are made from file names in the
// temporary asset folder.
class RenderSavings : public rtest::GLTest {
protected:
    // A PNG with its mesh beside it, as the asset build leaves them.
    void image(const std::string& name, int w, int h, const std::function<Color4B(int, int)>& colour) {
        assets_.folder.writePng(name + ".png", w, h, colour);
        // Only the alpha bytes are filled in and the colours stay 0, so the mesh is built from
        // coverage alone. For w = 90 the alpha of pixel (2, 1) lands at (90 + 2) * 4 + 3 = 371.
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Color4B c = colour(x, y);
                px[(static_cast<size_t>(y) * w + x) * 4 + 3] = c.a;
            }
        }
        assets_.folder.writeBytes(name + ".mesh", formatImageMesh(buildImageMesh(w, h, px.data())));
    }

    void images() {
        // A plate: an opaque disc in a faint wide shadow.
        image("plate", 90, 60, [](int x, int y) {
            // Distance from the centre, scaled so that 1 is the ellipse touching the picture's
            // borders; the 0.5 samples at pixel centres. The shadow's alpha falls from 50 at d =
            // 0.8 to 30 just inside d = 1, then drops to 0.
            const float d = std::hypot((x + 0.5f - 45) / 45, (y + 0.5f - 30) / 30);
            if (d < 0.8f) return Color4B{static_cast<uint8_t>(200 + x / 2), 180, static_cast<uint8_t>(y * 4), 255};
            if (d < 1.0f) return Color4B{20, 20, 20, static_cast<uint8_t>(30 + 100 * (1 - d))};
            return Color4B{0, 0, 0, 0};
        });
        // A stove: opaque with a soft border and a hole in the middle.
        image("stove", 120, 80, [](int x, int y) {
            if (std::hypot(x - 60.0f, y - 40.0f) < 14) return Color4B{0, 0, 0, 0};
            // Steps to the nearest border, 0 on the outermost pixels. Alpha runs 0, 60, 120, 180
            // over the first four rings and is 255 from the fifth on, so the product never exceeds
            // a byte.
            const int edge = std::min({x, y, 119 - x, 79 - y});
            return Color4B{60, static_cast<uint8_t>(90 + y), 200, static_cast<uint8_t>(edge >= 4 ? 255 : 60 * edge)};
        });
        // Exactly the size of the view, so a sprite of it centred at (W / 2, H / 2) covers the
        // whole frame, one picture pixel per frame pixel.
        image("bg", W, H, [](int x, int y) {
            return Color4B{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 90, 255};
        });
    }

    // The frame with savings on and off; both are returned, the renderer left with savings on.
    std::pair<Picture, Picture> both(Node* root) {
        // The frame without savings is drawn last, so the renderer's figures for the last frame
        // then describe that one. A test that wants the figures with savings has to draw once more
        // after this call.
        renderer_->setPixelSavings(true);
        Picture on = frame(root);
        renderer_->setPixelSavings(false);
        Picture off = frame(root);
        renderer_->setPixelSavings(true);
        return {on, off};
    }
};

}  // namespace

TEST_F(RenderSavings, FramesAgreeWithAndWithoutSavings) {
    images();
    struct Case {
        const char* what;
        std::function<void(Node*)> build;
    };
    // The table holds only builders; nothing is created until the loop below calls them, which is
    // why bgcorner.png can be written after the table.
    const Case cases[] = {
        {"plates over a background",
         [](Node* root) {
             root->addChild(Sprite::create("bg.png"));
             root->getChildren().back()->setPosition(W / 2, H / 2);
             // Each step of (27, 23) is much smaller than the pictures, so neighbours overlap and
             // a wrong front-to-back order would show. The first stove also reaches past the left
             // edge, from x = -30.
             for (int i = 0; i < 6; ++i) {
                 Sprite* s = Sprite::create(i % 2 ? "plate.png" : "stove.png");
                 s->setPosition(30.0f + 27.0f * i, 40.0f + 23.0f * i);
                 root->addChild(s);
             }
         }},
        {"turned, scaled, flipped and tinted",
         [](Node* root) {
             ColorLayer* back = ColorLayer::create({40, 80, 120, 255}, Size(W, H));
             root->addChild(back);
             // Horizontal scale runs from 0.37 to 1.98, so pictures are both shrunk and enlarged.
             // The tint falls on a stove (i = 3) and the half opacity on a plate (i = 5), whose
             // opaque interior must then be blended as well.
             for (int i = 0; i < 8; ++i) {
                 Sprite* s = Sprite::create(i % 3 ? "plate.png" : "stove.png");
                 s->setPosition(25.0f + 21.0f * i, 170.0f - 17.0f * i);
                 s->setRotation(37.0f * i);
                 s->setScale(0.37f + 0.23f * i, 0.8f + 0.1f * (i % 3));
                 s->setFlippedX(i % 2 == 1);
                 s->setFlippedY(i % 4 == 2);
                 if (i == 3) s->setColor({255, 120, 40});
                 if (i == 5) s->setOpacity(128);
                 root->addChild(s);
             }
         }},
        {"erasing, adding and straight blends",
         [](Node* root) {
             root->addChild(Sprite::create("bg.png"));
             root->getChildren().back()->setPosition(W / 2, H / 2);
             const BlendFunc blends[] = {BlendFunc::erase(), BlendFunc::additive(), BlendFunc::straightAlpha(),
                                         BlendFunc{BlendFactor::DstColor, BlendFactor::Zero}};
             // Each plate lies on the centre of its own stove, hole included, on a 2 x 2 grid.
             // These blends depend on what is already in the frame, so the stove must be there
             // before the plate is drawn; the last one multiplies the two.
             for (int i = 0; i < 4; ++i) {
                 Sprite* under = Sprite::create("stove.png");
                 under->setPosition(50.0f + 90.0f * (i % 2), 50.0f + 100.0f * (i / 2));
                 root->addChild(under);
                 Sprite* s = Sprite::create("plate.png");
                 s->setPosition(under->getPosition());
                 s->setBlendFunc(blends[i]);
                 root->addChild(s);
             }
         }},
        {"clipped by a scroll view",
         [](Node* root) {
             root->addChild(ColorLayer::create({10, 10, 10, 255}, Size(W, H)));
             ScrollView* view = ScrollView::create(Size(120, 90));
             view->setPosition(30, 50);
             // The stoves climb out of the 120 x 90 view: with the content at offset 0 the first
             // three are cut by its border, while the last two begin at x = 130 and 180 and lie
             // wholly outside.
             for (int i = 0; i < 5; ++i) {
                 Sprite* s = Sprite::create("stove.png");
                 s->setPosition(40.0f + 50.0f * i, 40.0f + 30.0f * i);
                 view->getContainer()->addChild(s);
             }
             root->addChild(view);
             // Added after the view, so it must come out on top of the clipped stoves.
             Sprite* over = Sprite::create("plate.png");
             over->setPosition(100, 100);
             root->addChild(over);
         }},
        {"veils stretched from a small white picture, and a picture nearly white",
         [](Node* root) {
             root->addChild(Sprite::create("bg.png"));
             root->getChildren().back()->setPosition(W / 2, H / 2);
             auto flat = [](uint8_t last) {
                 std::vector<uint8_t> px(4 * 4 * 4, 255);
                 px[px.size() - 2] = last;  // the last pixel's blue
                 return Texture::createFromPixels(4, 4, px);
             };
             // In turn: a translucent tint, an opaque tint, and a picture whose last pixel has
             // blue 200, so that it must not be taken for plain white.
             const struct {
                 uint8_t blue, opacity;
                 Color3B colour;
             } veils[] = {{255, 120, {42, 20, 10}}, {255, 255, {90, 200, 30}}, {200, 200, {255, 255, 255}}};
             for (int i = 0; i < 3; ++i) {
                 Sprite* veil = Sprite::createWithTexture(flat(veils[i].blue));
                 veil->setScale(9.0f + 7.0f * i, 11.0f);
                 veil->setRotation(20.0f * i);
                 veil->setPosition(60.0f + 40.0f * i, 90.0f + 20.0f * i);
                 veil->setColor(veils[i].colour);
                 veil->setOpacity(veils[i].opacity);
                 root->addChild(veil);
             }
         }},
        // The frame's clear is skipped only under an opaque picture over the whole frame; each case
        // is drawn over what a bright frame left.
        {"an opaque picture over the whole frame",
         [](Node* root) {
             root->addChild(Sprite::create("bg.png"));
             root->getChildren().back()->setPosition(W / 2, H / 2);
             root->addChild(Sprite::create("plate.png"));
             root->getChildren().back()->setPosition(70, 80);
         }},
        {"an opaque picture a pixel short of the frame",
         [](Node* root) {
             root->addChild(Sprite::create("bg.png"));
             // Shifted right by one, the picture leaves the column x = 0 uncovered. If the clear
             // were skipped here, the magenta of the bright frame would show in it.
             root->getChildren().back()->setPosition(W / 2 + 1, H / 2);
         }},
        {"a picture over the whole frame with one translucent pixel",
         [](Node* root) {
             root->addChild(Sprite::create("bgcorner.png"));
             root->getChildren().back()->setPosition(W / 2, H / 2);
         }},
        {"an opaque picture over the whole frame, translucent",
         [](Node* root) {
             root->addChild(Sprite::create("bg.png"));
             root->getChildren().back()->setPosition(W / 2, H / 2);
             // The file is opaque but the sprite is not, so the decision to skip the clear cannot
             // rest on the image alone.
             root->getChildren().back()->setOpacity(200);
         }},
    };
    // Only the top left pixel, where x + y is 0, is translucent.
    image("bgcorner", W, H, [](int x, int y) {
        return Color4B{static_cast<uint8_t>(x), 90, static_cast<uint8_t>(y),
                       static_cast<uint8_t>(x + y == 0 ? 100 : 255)};
    });
    RefPtr<Node> bright(Node::create());
    bright->addChild(ColorLayer::create({255, 0, 255, 255}, Size(W, H)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Node> root(Node::create());
        c.build(root.get());
        // The bright frame comes directly before the first frame of both(), the one with savings,
        // so whatever that frame fails to cover or clear keeps the magenta and differs from the
        // second frame.
        renderer_->setPixelSavings(true);
        frame(bright.get());
        const auto [on, off] = both(root.get());
        // Two empty read-backs would compare as equal, so this has to be ruled out first.
        ASSERT_FALSE(on.px.empty());
        EXPECT_LE(largestDifference(on, off), 1);
    }
}

TEST_F(RenderSavings, CanvasDrawnWithMeshesMatchesTheWholeQuads) {
    images();
    Picture pictures[2];
    for (int pass = 0; pass < 2; ++pass) {
        // Set before anything is drawn into the canvas, because the sprites are rendered into it
        // by drawNode() and not by frame(). Each pass thus fills its own new canvas and shows it
        // in the same mode.
        renderer_->setPixelSavings(pass == 0);
        RefPtr<Node> root(Node::create());
        RenderCanvas* canvas = RenderCanvas::create(W, H);
        canvas->setPosition(W / 2, H / 2);
        root->addChild(canvas);
        canvas->beginWithClear({0.2f, 0.2f, 0.2f, 1});
        for (int i = 0; i < 4; ++i) {
            RefPtr<Sprite> s(Sprite::create(i % 2 ? "plate.png" : "stove.png"));
            s->setPosition(50.0f + 30.0f * i, 60.0f + 25.0f * i);
            s->setRotation(20.0f * i);
            canvas->drawNode(s.get());
        }
        canvas->end();
        pictures[pass] = frame(root.get());
    }
    renderer_->setPixelSavings(true);
    EXPECT_LE(largestDifference(pictures[0], pictures[1]), 1);
}

TEST_F(RenderSavings, CountsShowHiddenAndUnblendedPixels) {
    // An opaque square image over an opaque background: with savings nothing is blended, and a large
    // square hides the background under it (it is not shaded), while for a small one the depth test
    // would cost more than it spares and the background is shaded whole. Without savings every pixel
    // of both quads is shaded and blended.
    const struct {
        int side;
        bool hides;
    } cases[] = {{100, true}, {40, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("a square of " + std::to_string(c.side));
        // The side is part of the file name, so the second case does not ask the texture cache for
        // the first one's image.
        const std::string name = "block" + std::to_string(c.side);
        image(name, c.side, c.side, [](int, int) { return Color4B{200, 30, 30, 255}; });
        RefPtr<Node> root(Node::create());
        root->addChild(ColorLayer::create({0, 0, 80, 255}, Size(W, H)));
        Sprite* block = Sprite::create(name + ".png");
        block->setPosition(100, 100);
        root->addChild(block);
        Sprite* gone = Sprite::create(name + ".png");  // opacity 0: not drawn, not counted
        // The square of 100 spans 0 to 100 here, wholly inside the view, so without savings its
        // full area is added to the counts.
        gone->setPosition(50, 50);
        gone->setOpacity(0);
        root->addChild(gone);
        Sprite* away = Sprite::create(name + ".png");  // wholly outside the view
        away->setPosition(-100, 100);
        root->addChild(away);

        renderer_->setPixelCounting(true);
        const auto [on, off] = both(root.get());
        // Each count is read right after a frame drawn in its own mode; both() has just left the
        // figures of the frame without savings.
        renderer_->setPixelSavings(true);
        frame(root.get());
        const PixelCounts with = renderer_->pixelCountsLastFrame();
        renderer_->setPixelSavings(false);
        frame(root.get());
        const PixelCounts without = renderer_->pixelCountsLastFrame();
        renderer_->setPixelSavings(true);
        renderer_->setPixelCounting(false);

        const uint64_t square = uint64_t(c.side) * uint64_t(c.side);
        // Background plus the one visible square: 40000 + 10000 = 50000 for side 100, and 40000 +
        // 1600 = 41600 for side 40. With savings the large square brings shading down to 40000;
        // without them the invisible quad raises it to 60000.
        const uint64_t naive = uint64_t{W} * H + square;
        EXPECT_EQ(with.naive, naive);
        EXPECT_EQ(without.naive, naive);
        EXPECT_EQ(with.shaded, c.hides ? uint64_t{W} * H : naive);
        EXPECT_EQ(with.blended, 0u);
        EXPECT_EQ(without.shaded, naive + square) << "without savings the transparent quad is drawn too";
        EXPECT_EQ(without.blended, without.shaded);
        EXPECT_LE(largestDifference(on, off), 1);
    }
}

TEST_F(RenderSavings, InvisibleQuadsCostNoDrawCall) {
    images();
    struct Hidden {
        const char* what;
        Vec2 at;
        uint8_t opacity;
    };
    // The second and third are hidden by place: a stove is 120 x 80, so at x = -70 its right edge
    // is at -10, and at y = 250 its lower edge is at 210, above the view's 200.
    const Hidden hidden[] = {
        {"opacity 0", {60, 60}, 0}, {"left of the view", {-70, 100}, 255}, {"above the view", {100, H + 50.0f}, 255}};
    // Plates with a stove between each two that is not seen: drawn, each stove would cut the batch.
    auto scene = [&](bool withHidden) {
        RefPtr<Node> root(Node::create());
        for (int i = 0; i < 4; ++i) {
            Sprite* plate = Sprite::create("plate.png");
            plate->setPosition(100, 100);
            root->addChild(plate);
            // No stove follows the last plate, which also keeps i within the three entries of
            // hidden.
            if (!withHidden || i == 3) continue;
            Sprite* s = Sprite::create("stove.png");
            s->setPosition(hidden[i].at);
            s->setOpacity(hidden[i].opacity);
            root->addChild(s);
        }
        return root;
    };
    const RefPtr<Node> plain = scene(false), mixed = scene(true);
    frame(plain.get());
    // Taken as a measured baseline, so the test does not depend on how many calls the plates
    // themselves need.
    const unsigned platesAlone = renderer_->drawCallsLastFrame();
    frame(mixed.get());
    EXPECT_EQ(renderer_->drawCallsLastFrame(), platesAlone);
    renderer_->setPixelSavings(false);
    frame(mixed.get());
    // Four plates and three stoves in turn, where each change of picture starts a new call: 4 + 3
    // = 7.
    EXPECT_EQ(renderer_->drawCallsLastFrame(), 7u) << "without savings every quad is drawn";
    renderer_->setPixelSavings(true);
}

TEST_F(RenderSavings, CanvasDrawsOnlyWhereItWasDrawnInto) {
    images();
    RefPtr<Node> root(Node::create());
    root->addChild(ColorLayer::create({30, 60, 90, 255}, Size(W, H)));
    RenderCanvas* canvas = RenderCanvas::create(W, H);
    canvas->setPosition(W / 2, H / 2);
    // Turned and shrunk, so the part drawn into has to be carried through the canvas's own
    // transform to end up in the right place.
    canvas->setRotation(12);
    canvas->setScale(0.9f);
    root->addChild(canvas);

    renderer_->setPixelCounting(true);
    frame(root.get());
    const PixelCounts empty = renderer_->pixelCountsLastFrame();
    // The one call is the colour layer.
    EXPECT_EQ(renderer_->drawCallsLastFrame(), 1u) << "a canvas nothing was drawn into is not drawn";
    EXPECT_EQ(empty.blended, 0u);

    // A small stroke near one corner: only about its box is drawn blended.
    canvas->begin();
    RefPtr<Sprite> stroke(Sprite::create("plate.png"));
    stroke->setPosition(40, 40);
    stroke->setScale(0.5f);
    canvas->drawNode(stroke.get());
    canvas->end();
    const auto [on, off] = both(root.get());
    EXPECT_LE(largestDifference(on, off), 1);
    // Drawn again because both() ended on a frame without savings, where the counts would be those
    // of the whole canvas.
    frame(root.get());
    const PixelCounts some = renderer_->pixelCountsLastFrame();
    EXPECT_GT(some.blended, 0u);
    // At canvas scale 0.9 the 45 x 30 box covers about 1350 * 0.81 = 1094 pixels. The limit of
    // 2400 leaves room for a margin, yet is far below the canvas's roughly 32400.
    EXPECT_LT(some.blended, 60u * 40u) << "about the stroke's 45 x 30 box, not the whole canvas";

    // Cleared to transparent, it is empty again; cleared to a colour, it is drawn whole.
    canvas->clear({0, 0, 0, 0});
    frame(root.get());
    EXPECT_EQ(renderer_->pixelCountsLastFrame().blended, 0u);
    canvas->clear({1, 0, 0, 0.5f});
    const auto [onFull, offFull] = both(root.get());
    EXPECT_LE(largestDifference(onFull, offFull), 1);
    frame(root.get());
    // The canvas at scale 0.9 covers 180 x 180 = 32400 pixels, less small corners that the turn
    // pushes out of view, so more than half of 40000 shows that it was drawn whole.
    EXPECT_GT(renderer_->pixelCountsLastFrame().blended, uint64_t{W} * H / 2);
    renderer_->setPixelCounting(false);
}
