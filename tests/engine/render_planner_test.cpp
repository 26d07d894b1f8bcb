// The draw planner and the pixel counter on their own, without GL: small queues of quads and what the
// planner decides for them (which savings apply, the shader variant, the order, the depth test, the
// frame's clear), and the pixels the counter finds in the planned runs.
#include <gtest/gtest.h>

#include "engine/render/DrawPlanner.h"
#include "engine/render/ImageMesh.h"
#include "engine/render/PixelCounter.h"

using namespace eng;

namespace {

constexpr uint32_t kWhite = 1, kPicture = 2, kOther = 3, kCanvas = 4;

// A rectangle of the target (one unit a pixel), tinted `color`.
Quad rect(float x, float y, float w, float h, Color4B color = {}) {
    Quad q;
    q.corners[0] = Vec2(x, y);
    q.corners[1] = Vec2(x + w, y);
    q.corners[2] = Vec2(x + w, y + h);
    q.corners[3] = Vec2(x, y + h);
    q.color = color;
    return q;
}

// A 10 x 10 image opaque inside (2, 2)-(8, 8) and translucent in the ring around it: two interior
// triangles, eight of the rim.
ImageMesh ringMesh() {
    ImageMesh m;
    m.width = m.height = 10;
    m.vertices = {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10), Vec2(2, 2), Vec2(8, 2), Vec2(8, 8), Vec2(2, 8)};
    m.opaque = {4, 5, 6, 6, 7, 4};
    m.rim = {0, 1, 5, 5, 4, 0, 1, 2, 6, 6, 5, 1, 2, 3, 7, 7, 6, 2, 3, 0, 4, 4, 7, 3};
    m.opaqueShare = 0.36f;
    m.hullShare = 1.0f;
    return m;
}

class Planner : public ::testing::Test {
protected:
    Planner() {
        target.projW = target.projH = 100;
        target.viewportW = target.viewportH = 100;
        target.frameHasDepth = true;
        planner.setWhiteTexture(kWhite);
        planner.setPixelMapped(true);
        planner.beginFrame();
        counter.setOn(true);
        counter.beginFrame(target);
    }

    // What the GL renderer's flush does, less the GL: plan, count, empty the queue.
    void flush() {
        ++flushes;
        const bool depth = planner.drawsWithDepth();
        planner.planRuns(depth);
        counter.countShaded(planner, target, depth);
        planner.clearQueue();
    }

    ImageToDraw picture(uint32_t texture = kPicture) const {
        return ImageToDraw{texture, false, false, false, nullptr, 10, 10};
    }

    DrawTarget target;
    int flushes = 0, restarts = 0;
    PixelCounter counter;
    DrawPlanner planner{target, [this] { flush(); },
                        [this] {
                            ++restarts;
                            counter.forgetDepth();
                        }};
};

}  // namespace

TEST_F(Planner, QuadsThatCannotChangeTheTargetAreLeftOutOnlyWithSavings) {
    target.clipRects.push_back(Rect(0, 0, 50, 100));
    struct Case {
        const char* what;
        Quad quad;
        BlendFunc blend;
        QuadFate withSavings, without;
    };
    const Case cases[] = {
        {"inside the scissor", rect(10, 10, 20, 20), BlendFunc::premultiplied(), QuadFate::Drawn, QuadFate::Drawn},
        {"transparent", rect(10, 10, 20, 20, {255, 255, 255, 0}), BlendFunc::premultiplied(), QuadFate::Skipped,
         QuadFate::Invisible},
        {"transparent, added", rect(10, 10, 20, 20, {255, 255, 255, 0}), BlendFunc::additive(), QuadFate::Skipped,
         QuadFate::Invisible},
        // A zero source still multiplies the target by zero under this blend.
        {"transparent, multiplying by zero", rect(10, 10, 20, 20, {255, 255, 255, 0}),
         BlendFunc{BlendFactor::DstColor, BlendFactor::Zero}, QuadFate::Drawn, QuadFate::Drawn},
        {"right of the scissor", rect(60, 10, 20, 20), BlendFunc::premultiplied(), QuadFate::Skipped,
         QuadFate::Invisible},
        {"below the target", rect(10, -30, 20, 20), BlendFunc::premultiplied(), QuadFate::Skipped, QuadFate::Invisible},
    };
    for (const Case& c : cases) {
        planner.setSavings(true);
        EXPECT_EQ(planner.admit(c.quad, c.blend, false), c.withSavings) << c.what;
        planner.setSavings(false);
        EXPECT_EQ(planner.admit(c.quad, c.blend, true), c.without) << c.what;
        // Nobody asks, nothing is spared: the test is not even made.
        EXPECT_EQ(planner.admit(c.quad, c.blend, false), QuadFate::Drawn) << c.what;
    }
}

TEST_F(Planner, EachDrawGetsTheCheapestShaderThatGivesItsPixels) {
    struct Case {
        const char* what;
        bool savings;
        bool colour;  // drawColor rather than a picture
        bool plainWhite;
        Color4B tint;
        uint32_t texture;
        uint8_t program;
        bool opaque;
    };
    const Case cases[] = {
        {"untinted picture", true, false, false, {}, kPicture, kUntinted, false},
        {"tinted picture", true, false, false, {255, 128, 0, 255}, kPicture, 0, false},
        {"half transparent picture", true, false, false, {255, 255, 255, 128}, kPicture, 0, false},
        {"plain colour", true, true, false, {10, 20, 30, 255}, kWhite, kUntextured, true},
        {"translucent colour", true, true, false, {10, 20, 30, 200}, kWhite, kUntextured, false},
        {"a white picture stretched", true, false, true, {0, 0, 0, 255}, kWhite, kUntextured, true},
        {"untinted picture, savings off", false, false, false, {}, kPicture, 0, false},
        {"plain colour, savings off", false, true, false, {10, 20, 30, 255}, kWhite, 0, false},
        {"a white picture, savings off", false, false, true, {0, 0, 0, 255}, kPicture, 0, false},
    };
    for (const Case& c : cases) {
        planner.setSavings(c.savings);
        ImageToDraw image = picture();
        image.plainWhite = c.plainWhite;
        if (c.colour) {
            planner.queueColour(rect(10, 10, 20, 20, c.tint), BlendFunc::premultiplied());
        } else {
            planner.queueImage(image, rect(10, 10, 20, 20, c.tint), BlendFunc::premultiplied());
        }
        planner.planRuns(false);
        ASSERT_EQ(planner.runs().size(), 1u) << c.what;
        const DrawPiece& run = planner.runs()[0];
        EXPECT_EQ(run.texture, c.texture) << c.what;
        EXPECT_EQ(run.program, c.program) << c.what;
        EXPECT_EQ(run.opaque, c.opaque) << c.what;
        EXPECT_EQ(run.count, 6u) << c.what;
        planner.clearQueue();
    }
}

TEST_F(Planner, AMeshStandsForItsImageOnlyWhereItPays) {
    const ImageMesh mesh = ringMesh();
    // Ten triangles cost 200 pixels each but two; drawn opaque, the interior (36 %) spares half its
    // pixels: the mesh pays from about 8,900 pixels on.
    struct Case {
        const char* what;
        float side;
        uint8_t opacity;
        bool pays;
    };
    const Case cases[] = {
        {"large and opaque", 100, 255, true},
        {"small and opaque", 90, 255, false},
        {"large but translucent (nothing drawn opaque)", 100, 128, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            planner.meshPays(mesh, rect(0, 0, c.side, c.side, {255, 255, 255, c.opacity}), BlendFunc::premultiplied()),
            c.pays)
            << c.what;
    }
}

TEST_F(Planner, AMeshThatPaysDrawsItsInteriorOpaqueAndItsRimBlended) {
    const ImageMesh mesh = ringMesh();
    ImageToDraw image = picture();
    image.mesh = &mesh;
    planner.queueImage(image, rect(0, 0, 100, 100), BlendFunc::premultiplied());
    planner.planRuns(false);
    ASSERT_EQ(planner.runs().size(), 2u);
    EXPECT_TRUE(planner.runs()[0].opaque);
    EXPECT_EQ(planner.runs()[0].count, mesh.opaque.size());
    EXPECT_EQ(planner.runs()[0].program, kUntinted);  // the interior samples from its vertices
    EXPECT_FALSE(planner.runs()[1].opaque);
    EXPECT_EQ(planner.runs()[1].count, mesh.rim.size());
    EXPECT_EQ(planner.runs()[1].program, kUntinted | kPixelMapped);
    EXPECT_EQ(planner.vertices().size(), mesh.vertices.size());
    EXPECT_FALSE(planner.runsUseQuadIndices());
    // The interior's corner (2, 2) of the image lies 20 % across and 20 % down the quad.
    EXPECT_FLOAT_EQ(planner.vertices()[4].x, 20);
    EXPECT_FLOAT_EQ(planner.vertices()[4].y, 80);
    planner.clearQueue();

    // Without the savings the image is drawn whole, sampling by pixel position as the rim does.
    planner.setSavings(false);
    planner.queueImage(image, rect(0, 0, 100, 100), BlendFunc::premultiplied());
    planner.planRuns(false);
    ASSERT_EQ(planner.runs().size(), 1u);
    EXPECT_EQ(planner.runs()[0].count, 6u);
    EXPECT_EQ(planner.runs()[0].program, kPixelMapped);
    EXPECT_EQ(planner.maps().size(), 4u);
    EXPECT_TRUE(planner.runsUseQuadIndices());

    // Part of the image never draws as the mesh, which covers the whole of it.
    planner.clearQueue();
    planner.setSavings(true);
    Quad part = rect(0, 0, 100, 100);
    part.u1 = 0.5f;
    planner.queueImage(image, part, BlendFunc::premultiplied());
    planner.planRuns(false);
    ASSERT_EQ(planner.runs().size(), 1u);
    EXPECT_EQ(planner.runs()[0].count, 6u);
    EXPECT_TRUE(planner.maps().empty());
}

TEST_F(Planner, TheDepthTestIsUsedWhereOpaqueDrawsOverOthersHideEnough) {
    struct Case {
        const char* what;
        float coverSide;  // an opaque colour square drawn over a translucent background
        bool hasDepth;
        bool canvas;
        bool depth;
    };
    const Case cases[] = {
        {"hides 8 %", 30, true, false, true},
        {"hides 4 %", 20, true, false, false},
        {"no depth buffer", 30, false, false, false},
        {"into a canvas", 30, true, true, false},
    };
    for (const Case& c : cases) {
        target.frameHasDepth = c.hasDepth;
        target.canvasActive = c.canvas;
        planner.queueImage(picture(), rect(0, 0, 100, 100), BlendFunc::premultiplied());
        planner.queueColour(rect(0, 0, c.coverSide, c.coverSide, {0, 0, 0, 255}), BlendFunc::premultiplied());
        EXPECT_EQ(planner.drawsWithDepth(), c.depth) << c.what;
        planner.clearQueue();
    }
}

TEST_F(Planner, WithTheDepthTestOpaquePiecesComeFirstNearestFirstThenTheRestInOrder) {
    planner.queueImage(picture(kPicture), rect(0, 0, 100, 100), BlendFunc::premultiplied());  // blended
    planner.queueColour(rect(0, 0, 40, 40, {255, 0, 0, 255}), BlendFunc::premultiplied());    // opaque
    planner.queueImage(picture(kOther), rect(20, 20, 50, 50), BlendFunc::premultiplied());    // blended
    planner.queueColour(rect(50, 50, 40, 40, {0, 0, 255, 255}), BlendFunc::premultiplied());  // opaque
    ASSERT_TRUE(planner.drawsWithDepth());
    planner.planRuns(true);
    const std::vector<DrawPiece>& runs = planner.runs();
    ASSERT_EQ(runs.size(), 3u);  // the two colour squares share a run
    EXPECT_TRUE(runs[0].opaque);
    EXPECT_EQ(runs[0].count, 12u);
    EXPECT_EQ(runs[1].texture, kPicture);
    EXPECT_EQ(runs[2].texture, kOther);
    // Nearest first: the blue square (queued last, vertices 12 to 15) leads.
    const uint16_t* first = planner.runIndices(runs[0]);
    EXPECT_GE(first[0], 12);
    EXPECT_LT(planner.vertices()[first[0]].z, planner.vertices()[planner.runIndices(runs[0])[6]].z);
    // Later draws are nearer.
    EXPECT_LT(planner.vertices()[12].z, planner.vertices()[0].z);
    EXPECT_EQ(levelOfDepth(planner.vertices()[12].z), 3u);
}

TEST_F(Planner, TheClearIsLeftOutOnlyUnderAnOpaqueFirstDrawOverTheWholeFrame) {
    struct Case {
        const char* what;
        bool savings;
        Quad quad;
        bool opaqueImage;
        bool scissored;
        bool covers;
    };
    const Case cases[] = {
        {"opaque over all", true, rect(-1, -1, 102, 102), true, false, true},
        {"opaque, a pixel short", true, rect(1, 0, 100, 100), true, false, false},
        {"a picture with translucent pixels", true, rect(0, 0, 100, 100), false, false, false},
        {"at opacity 254", true, rect(0, 0, 100, 100, {255, 255, 255, 254}), true, false, false},
        {"under a scissor", true, rect(0, 0, 100, 100), true, true, false},
        {"savings off", false, rect(0, 0, 100, 100), true, false, false},
    };
    for (const Case& c : cases) {
        planner.setSavings(c.savings);
        target.scissors.clear();
        if (c.scissored) target.scissors.push_back(PixelRect{0, 0, 100, 100});
        planner.beginFrame();
        ImageToDraw image = picture();
        image.opaque = c.opaqueImage;
        planner.queueImage(image, c.quad, BlendFunc::premultiplied());
        // Only the first draw decides.
        planner.queueColour(rect(0, 0, 100, 100), BlendFunc::premultiplied());
        EXPECT_EQ(planner.firstDrawCovers(), c.covers) << c.what;
        EXPECT_EQ(planner.takeClear(planner.firstDrawCovers()), !c.covers) << c.what;
        EXPECT_FALSE(planner.takeClear(false)) << c.what << ": cleared once a frame";
        planner.clearQueue();
    }
}

TEST_F(Planner, ACanvasDrawsOnlyThePartDrawnInto) {
    planner.canvasCreated(kCanvas);
    ImageToDraw canvas{kCanvas, false, false, true, nullptr, 100, 100};
    // Nothing drawn into it yet: nothing to draw.
    planner.queueImage(canvas, rect(0, 0, 100, 100), BlendFunc::premultiplied());
    EXPECT_TRUE(planner.empty());

    target.canvasActive = true;
    target.activeCanvas = kCanvas;
    target.canvasW = target.canvasH = 100;
    planner.queueColour(rect(40, 50, 10, 5, {255, 0, 0, 255}), BlendFunc::premultiplied());
    planner.clearQueue();
    target.canvasActive = false;
    target.activeCanvas = 0;
    target.canvasW = target.canvasH = 0;

    planner.queueImage(canvas, rect(0, 0, 100, 100), BlendFunc::premultiplied());
    ASSERT_EQ(planner.vertices().size(), 4u);
    // Two pixels wider all round than what was drawn, for filtering.
    EXPECT_FLOAT_EQ(planner.vertices()[0].x, 38);
    EXPECT_FLOAT_EQ(planner.vertices()[0].y, 48);
    EXPECT_FLOAT_EQ(planner.vertices()[2].x, 52);
    EXPECT_FLOAT_EQ(planner.vertices()[2].y, 57);
    EXPECT_FLOAT_EQ(planner.vertices()[0].u, 0.38f);
    planner.clearQueue();

    // Cleared to a colour, all of it counts as drawn.
    target.canvasActive = true;
    target.activeCanvas = kCanvas;
    target.canvasW = target.canvasH = 100;
    planner.canvasCleared(true);
    target.canvasActive = false;
    planner.queueImage(canvas, rect(0, 0, 100, 100), BlendFunc::premultiplied());
    ASSERT_EQ(planner.vertices().size(), 4u);
    EXPECT_FLOAT_EQ(planner.vertices()[0].x, 0);
    EXPECT_FLOAT_EQ(planner.vertices()[2].x, 100);
}

TEST_F(Planner, AFullBatchAndSpentDepthLevelsFlushFirst) {
    for (int i = 0; i < kMaxQuads; ++i) planner.queueColour(rect(0, 0, 1, 1), BlendFunc::premultiplied());
    EXPECT_EQ(flushes, 0);
    planner.queueColour(rect(0, 0, 1, 1), BlendFunc::premultiplied());
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(planner.vertices().size(), 4u);

    const int drawn = 1 + kMaxQuads;
    for (uint32_t i = drawn; i < kDepthLevels; ++i) planner.queueColour(rect(0, 0, 1, 1), BlendFunc::premultiplied());
    EXPECT_EQ(restarts, 0);
    planner.queueColour(rect(0, 0, 1, 1), BlendFunc::premultiplied());
    EXPECT_EQ(restarts, 1);
    // The depth levels start again from the farthest.
    EXPECT_EQ(levelOfDepth(planner.vertices().back().z), 0u);
}

TEST_F(Planner, TheCounterFindsThePixelsThePlannedRunsShade) {
    struct Case {
        const char* what;
        bool hasDepth;
        uint64_t shaded, blended;
    };
    // A 20 x 20 picture (blended), then a 10 x 10 opaque square over its corner that hides 100 of its
    // pixels, and over a quarter of it a 10 x 10 picture; queued after the square, it is never hidden.
    const Case cases[] = {
        // Hidden: 100 opaque pixels only, the picture's 300 others and the small one's 100.
        {"with the depth test", true, 100 + 300 + 100, 300 + 100},
        {"in order", false, 400 + 100 + 100, 400 + 100},
    };
    for (const Case& c : cases) {
        target.frameHasDepth = c.hasDepth;
        planner.beginFrame();
        counter.beginFrame(target);
        const Quad quads[] = {rect(0, 0, 20, 20), rect(0, 0, 10, 10, {0, 0, 0, 255}), rect(5, 5, 10, 10)};
        for (const Quad& q : quads) counter.countNaive(q, target);
        planner.queueImage(picture(kPicture), quads[0], BlendFunc::premultiplied());
        planner.queueColour(quads[1], BlendFunc::premultiplied());
        planner.queueImage(picture(kOther), quads[2], BlendFunc::premultiplied());
        EXPECT_EQ(planner.drawsWithDepth(), c.hasDepth) << c.what;
        flush();
        counter.endFrame();
        EXPECT_EQ(counter.lastFrame().shaded, c.shaded) << c.what;
        EXPECT_EQ(counter.lastFrame().blended, c.blended) << c.what;
        EXPECT_EQ(counter.lastFrame().naive, 400u + 100u + 100u) << c.what;
    }
}

TEST_F(Planner, TheCounterKeepsToTheScissorAndForgetsHiddenPixelsWithTheDepthBuffer) {
    target.scissors.push_back(PixelRect{0, 0, 10, 100});
    counter.countNaive(rect(0, 0, 20, 20), target);
    EXPECT_EQ(counter.frameSoFar().naive, 200u);
    target.scissors.clear();

    planner.queueImage(picture(), rect(0, 0, 100, 10), BlendFunc::premultiplied());
    planner.queueColour(rect(0, 0, 10, 10, {0, 0, 0, 255}), BlendFunc::premultiplied());
    flush();
    EXPECT_EQ(counter.frameSoFar().shaded, 100u + 900u);
    // The depth buffer cleared and its levels started again from the farthest (as when they run
    // out): the pixels the square held hide nothing from draws of the new levels.
    counter.forgetDepth();
    planner.beginFrame();
    planner.queueImage(picture(), rect(0, 0, 10, 10), BlendFunc::premultiplied());
    planner.queueColour(rect(50, 0, 10, 10, {0, 0, 0, 255}), BlendFunc::premultiplied());
    planner.queueColour(rect(60, 0, 10, 10, {0, 0, 0, 255}), BlendFunc::premultiplied());
    ASSERT_TRUE(planner.drawsWithDepth());
    flush();
    EXPECT_EQ(counter.frameSoFar().shaded, 100u + 900u + 100u + 200u);
}
