// How long a picture's pixels live: the GPU's copy is the only one once uploaded (decoded again for a
// new context), the null renderer keeps none, and replacing a screen releases the textures no screen
// uses, while the images listed for later screens are decoded ahead again.
#include <gtest/gtest.h>

#include <iterator>

#include "engine/render/RenderBackends.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "render_support.h"

using namespace eng;
using rtest::Picture;
using rtest::Rgba;

namespace {

struct Image {
    const char* file;
    Color4B colour;
    bool opaque, plainWhite;
};

const Image kImages[] = {
    {"red.png", {255, 0, 0, 255}, true, false},
    {"white.png", {255, 255, 255, 255}, true, true},
    {"veil.png", {0, 0, 255, 128}, false, false},
};

class TextureLifetime : public rtest::GLTest {
protected:
    void writeImages() {
        for (const Image& i : kImages) assets_.folder.writeSolidPng(i.file, 8, 6, i.colour);
    }
    // A frame of one sprite of `file` at the middle, read back at (x, y).
    Rgba drawn(const std::string& file, int x = W / 2, int y = H / 2) {
        RefPtr<Node> root(Node::create());
        Sprite* s = Sprite::create(file);
        s->setPosition(W / 2.0f, H / 2.0f);
        root->addChild(s);
        const Picture p = frame(root.get());
        return p.at(x, y);
    }
};

TEST_F(TextureLifetime, AnUploadedPictureKeepsItsSizeAndFactsButNoCopyOfItsPixels) {
    writeImages();
    for (const Image& i : kImages) {
        SCOPED_TRACE(i.file);
        Texture* t = TextureCache::instance().get(i.file);
        ASSERT_EQ(t->pixels().size(), 8u * 6u * 4u);
        const Texture::Bytes before = Texture::bytesInUse();
        drawn(i.file);
        EXPECT_TRUE(t->pixels().empty());
        EXPECT_EQ(t->width(), 8);
        EXPECT_EQ(t->height(), 6);
        EXPECT_EQ(t->isOpaque(), i.opaque);
        EXPECT_EQ(t->isPlainWhite(), i.plainWhite);
        const Texture::Bytes after = Texture::bytesInUse();
        EXPECT_EQ(before.held - after.held, 8u * 6u * 4u);
        EXPECT_EQ(after.gpu - before.gpu, 8u * 6u * 4u);
    }
}

TEST_F(TextureLifetime, ANewContextDecodesThePicturesAgainAndDrawsThemAsBefore) {
    writeImages();
    const Rgba red{255, 0, 0, 255}, magenta{255, 0, 255, 255};
    // The placeholder's top left cell is magenta: (70, 129) in the frame, its 64 x 64 centred.
    const int x = W / 2 - 30, y = H / 2 + 29;
    EXPECT_TRUE(rtest::near(drawn("red.png"), red, 0));
    EXPECT_TRUE(rtest::near(drawn("missing.png", x, y), magenta, 0)) << drawn("missing.png", x, y);
    newContext();
    EXPECT_TRUE(rtest::near(drawn("red.png"), red, 0)) << drawn("red.png");
    EXPECT_TRUE(rtest::near(drawn("missing.png", x, y), magenta, 0)) << drawn("missing.png", x, y);
    EXPECT_TRUE(TextureCache::instance().get("red.png")->pixels().empty());
}

TEST_F(TextureLifetime, PixelsMadeInCodeAreKeptAsNothingCouldMakeThemAgain) {
    const std::vector<uint8_t> green{0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    RefPtr<Texture> t(Texture::createFromPixels(2, 2, PixelBuffer(green)));
    RefPtr<Node> root(Node::create());
    Sprite* s = Sprite::createWithTexture(t.get());
    s->setPosition(W / 2.0f, H / 2.0f);
    s->setScale(20);
    root->addChild(s);
    frame(root.get());
    EXPECT_EQ(t->pixels().size(), green.size());
    newContext();
    EXPECT_TRUE(rtest::near(frame(root.get()).at(W / 2, H / 2), Rgba{0, 255, 0, 255}, 0));
}

// Two screens sharing a picture, each with one of its own.
Scene* screenOf(const std::string& own) {
    Scene* scene = Scene::create();
    for (const std::string& file : {own, std::string("shared.png")}) scene->addChild(Sprite::create(file));
    return scene;
}

TEST_F(TextureLifetime, ReplacingAScreenReleasesWhatNoScreenUsesWithItsGpuCopy) {
    assets_.folder.writeSolidPng("first.png", 10, 10, {255, 0, 0, 255});
    assets_.folder.writeSolidPng("second.png", 4, 4, {0, 255, 0, 255});
    assets_.folder.writeSolidPng("shared.png", 6, 6, {0, 0, 255, 255});
    SceneManager& sm = SceneManager::instance();
    sm.replaceScene(screenOf("first.png"));
    sm.stepFrame({});
    frame(sm.getRunningScene());  // all three on the GPU
    Texture* shared = TextureCache::instance().get("shared.png");
    const size_t gpuBefore = Texture::bytesInUse().gpu;
    const size_t cached = TextureCache::instance().size();

    sm.replaceScene(screenOf("second.png"));  // built while the first still runs
    sm.stepFrame({});
    EXPECT_EQ(TextureCache::instance().size(), cached);  // first.png gone, second.png in
    EXPECT_EQ(gpuBefore - Texture::bytesInUse().gpu, 10u * 10u * 4u);
    EXPECT_EQ(TextureCache::instance().get("shared.png"), shared);
    EXPECT_TRUE(shared->pixels().empty());  // still the uploaded one
    // Asked for again, the first screen's picture is a new texture, decoded afresh.
    EXPECT_EQ(TextureCache::instance().get("first.png")->pixels().size(), 10u * 10u * 4u);
    SceneManager::resetInstance();
}

// A screen that comes back every other screen (the loading screen between every two) keeps its
// pictures from its second visit on, rather than paying their upload at each; one that comes back
// later does not. A picture kept goes once two screens in a row have not used it.
TEST_F(TextureLifetime, APictureTheScreenAfterNextNeedsIsKeptAndGoesAfterTwoScreensWithoutIt) {
    assets_.folder.writeSolidPng("first.png", 10, 10, {255, 0, 0, 255});
    assets_.folder.writeSolidPng("second.png", 4, 4, {0, 255, 0, 255});
    assets_.folder.writeSolidPng("third.png", 2, 2, {255, 255, 0, 255});
    assets_.folder.writeSolidPng("shared.png", 6, 6, {0, 0, 255, 255});
    const size_t first = 10 * 10 * 4, second = 4 * 4 * 4, third = 2 * 2 * 4, shared = 6 * 6 * 4;
    struct Visit {
        const char* own;
        size_t gpu;  // after the replacement, all drawn
    };
    const Visit visits[] = {
        {"first.png", first + shared},
        {"second.png", second + shared},  // first released
        {"first.png", first + shared},    // it came back at once: kept from now on
        {"second.png", first + second + shared},
        {"first.png", first + second + shared},
        {"second.png", first + second + shared},
        {"third.png", second + third + shared},  // first unused by two screens in a row: gone
        {"third.png", third + shared},           // second too
        {"third.png", third + shared},
        {"first.png", first + shared},  // back after three screens: not kept
        {"third.png", third + shared},
        {"first.png", first + third + shared},  // both came back at once
    };
    SceneManager& sm = SceneManager::instance();
    for (size_t i = 0; i < std::size(visits); ++i) {
        sm.replaceScene(screenOf(visits[i].own));
        sm.stepFrame({});
        frame(sm.getRunningScene());
        EXPECT_EQ(Texture::bytesInUse().gpu, visits[i].gpu) << "visit " << i + 1 << ", " << visits[i].own;
    }
    SceneManager::resetInstance();
}

TEST_F(TextureLifetime, AReleasedPictureALaterScreenNeedsIsDecodedAheadAgain) {
    assets_.folder.writeSolidPng("first.png", 10, 10, {255, 0, 0, 255});
    assets_.folder.writeSolidPng("second.png", 4, 4, {0, 255, 0, 255});
    assets_.folder.writeSolidPng("shared.png", 6, 6, {0, 0, 255, 255});
    assets_.folder.writeBytes("list.txt", "first.png\nsecond.png\nshared.png\n");
    TextureCache& cache = TextureCache::instance();
    cache.setBackgroundLoading(true);
    SceneManager& sm = SceneManager::instance();
    sm.replaceScene(screenOf("first.png"));
    sm.stepFrame({});
    ASSERT_TRUE(cache.prefetchList("list.txt"));
    cache.waitForBackgroundLoading();
    EXPECT_EQ(cache.prefetchedBytes(), 4u * 4u * 4u);  // the one no screen has asked for yet

    sm.replaceScene(screenOf("second.png"));
    sm.stepFrame({});
    cache.waitForBackgroundLoading();
    EXPECT_EQ(cache.prefetchedBytes(), 10u * 10u * 4u);  // first.png, ready for its screen's return
    cache.setBackgroundLoading(false);
    SceneManager::resetInstance();
}

// The textures a screen was built with wait for their first frame with their pixels: the worker
// counts those in its budget, and decodes on once they are on the GPU.
TEST_F(TextureLifetime, PixelsWaitingForTheirUploadShareTheWorkersBudget) {
    constexpr size_t kPicture = 16 * 16 * 4;
    std::string list;
    for (int i = 0; i < 6; ++i) {
        const std::string file = "p" + std::to_string(i) + ".png";
        assets_.folder.writeSolidPng(file, 16, 16, {10, 20, 30, 255});
        list += file + "\n";
    }
    assets_.folder.writeBytes("list.txt", list);
    TextureCache& cache = TextureCache::instance();
    cache.setBackgroundLoading(true);
    cache.setPrefetchBudget(kPicture * 7 / 2);
    ASSERT_TRUE(cache.prefetchList("list.txt"));
    cache.waitForBackgroundLoading();
    EXPECT_EQ(cache.prefetchedBytes(), 3 * kPicture);  // p0 to p2

    RefPtr<Node> root(Node::create());
    for (const char* file : {"p0.png", "p1.png"}) root->addChild(Sprite::create(file));
    cache.waitForBackgroundLoading();
    EXPECT_EQ(cache.prefetchedBytes(), 1 * kPicture);  // p2, beside the two waiting for the GPU

    frame(root.get());
    cache.waitForBackgroundLoading();
    EXPECT_EQ(cache.prefetchedBytes(), 3 * kPicture);  // p2 to p4
    cache.setBackgroundLoading(false);
    cache.clear();
}

// A screen's picture it does not show yet would keep its pixels, and the worker's budget short, for
// as long as the screen runs: the first frame drawn after the screen change uploads it.
TEST_F(TextureLifetime, APictureAScreenDoesNotShowYetIsUploadedAfterItsFirstFrame) {
    constexpr size_t kPicture = 16 * 16 * 4;
    for (const char* file : {"shown.png", "hidden.png", "a.png", "b.png", "c.png"})
        assets_.folder.writeSolidPng(file, 16, 16, {10, 20, 30, 255});
    assets_.folder.writeBytes("list.txt", "shown.png\nhidden.png\na.png\nb.png\nc.png\n");
    TextureCache& cache = TextureCache::instance();
    cache.setBackgroundLoading(true);
    cache.setPrefetchBudget(kPicture * 7 / 2);
    ASSERT_TRUE(cache.prefetchList("list.txt"));
    cache.waitForBackgroundLoading();

    Scene* screen = Scene::create();
    screen->addChild(Sprite::create("shown.png"));
    Sprite* later = Sprite::create("hidden.png");
    later->setVisible(false);
    screen->addChild(later);
    SceneManager& sm = SceneManager::instance();
    sm.replaceScene(screen);
    sm.stepFrame({});
    frame(sm.getRunningScene());
    EXPECT_FALSE(cache.get("hidden.png")->pixels().empty());  // not drawn
    cache.frameDrawn();
    EXPECT_TRUE(cache.get("hidden.png")->pixels().empty());
    EXPECT_EQ(Texture::bytesInUse().gpu, 2 * kPicture);
    cache.waitForBackgroundLoading();
    EXPECT_EQ(cache.prefetchedBytes(), 3 * kPicture);  // a, b and c
    cache.setBackgroundLoading(false);
    SceneManager::resetInstance();
    cache.clear();
}

TEST(TextureLifetimeNull, TheNullRendererKeepsSizesAndFactsAndNoPixels) {
    rtest::AssetScope assets;
    for (const Image& i : kImages) assets.folder.writeSolidPng(i.file, 8, 6, i.colour);
    std::unique_ptr<Renderer> null = createNullRenderer();
    Renderer* previous = currentRenderer();
    setCurrentRenderer(null.get());
    for (const Image& i : kImages) {
        SCOPED_TRACE(i.file);
        Texture* t = TextureCache::instance().get(i.file);
        EXPECT_TRUE(t->pixels().empty());
        EXPECT_EQ(t->size(), Size(8, 6));
        EXPECT_EQ(t->isOpaque(), i.opaque);
        EXPECT_EQ(t->isPlainWhite(), i.plainWhite);
    }
    setCurrentRenderer(previous);
}

}  // namespace
