// Background loading of images: what the worker decodes ahead must come out exactly as decoding on
// demand would, with the same log lines for broken and missing files, and the cache must stay safe
// when it is emptied while the worker is busy.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Texture.h"
#include "render_support.h"

using namespace eng;
using rtest::AssetScope;
using rtest::LogCapture;

namespace {

// The texture cache is one shared instance that outlives a test, so background loading is switched
// off again afterwards; left on, it would carry over into tests that run later in the same
// process.
class RenderPrefetch : public ::testing::Test {
protected:
    void SetUp() override { TextureCache::instance().setBackgroundLoading(true); }
    void TearDown() override { TextureCache::instance().setBackgroundLoading(false); }
};

TEST_F(RenderPrefetch, ImagesDecodedAheadMatchDecodingOnDemand) {
    AssetScope scope;
    scope.folder.writePng("pattern.png", 5, 3, [](int x, int y) {
        return Color4B{static_cast<uint8_t>(40 * x), static_cast<uint8_t>(80 * y), 200,
                       static_cast<uint8_t>(50 + 40 * x)};
    });
    scope.folder.writeBytes("garbage.png", "this is not a picture");
    scope.folder.writeBytes("empty.png", "");
    // The list mixes a comment line, an empty line, a CR LF ending and three names that cannot
    // give a picture. prefetchList() must still return true, because its result speaks for the
    // list itself and not for the images named in it.
    scope.folder.writeBytes("list.txt", "# every picture\npattern.png\n\ngarbage.png\r\nempty.png\nmissing.png\n");

    ASSERT_TRUE(TextureCache::instance().prefetchList("list.txt"));
    TextureCache::instance().waitForBackgroundLoading();

    // Capture starts only after the wait, so a line logged while the worker was decoding would not
    // be collected: the three expected lines have to come from the get() calls below.
    LogCapture log;
    Texture* ahead = TextureCache::instance().get("pattern.png");
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(readAsset("pattern.png", bytes));
    DecodedImage direct;
    std::string reason;
    ASSERT_TRUE(decodePng(bytes, direct, reason)) << reason;
    EXPECT_FALSE(ahead->isPlaceholder());
    EXPECT_EQ(ahead->width(), direct.width);
    EXPECT_EQ(ahead->height(), direct.height);
    EXPECT_EQ(ahead->pixels(), direct.rgba);

    struct Broken {
        const char* file;
        const char* logged;
    };
    for (const Broken& b : {Broken{"garbage.png", "cannot be decoded"}, Broken{"empty.png", "cannot be decoded"},
                            Broken{"missing.png", "not found"}}) {
        SCOPED_TRACE(b.file);
        Texture* t = TextureCache::instance().get(b.file);
        EXPECT_TRUE(t->isPlaceholder());
        EXPECT_EQ(t->fileName(), b.file);
        // Asking again must not log again: after two calls the count is still 1.
        TextureCache::instance().get(b.file);
        EXPECT_EQ(log.countContaining(b.file, b.logged), 1u);
    }
    // One line for each broken name and none for pattern.png.
    EXPECT_EQ(log.lines.size(), 3u);
}

TEST_F(RenderPrefetch, AListThatCannotBeReadIsReported) {
    AssetScope scope;
    EXPECT_FALSE(TextureCache::instance().prefetchList("no-such-list.txt"));
}

TEST_F(RenderPrefetch, EmptyingTheCacheWhileTheWorkerIsBusyIsSafe) {
    AssetScope scope;
    std::string list;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        scope.folder.writeSolidPng(name, 96, 96, {10, 20, 30, 255});
        list += name + "\n";
    }
    scope.folder.writeBytes("list.txt", list);
    ASSERT_TRUE(TextureCache::instance().prefetchList("list.txt"));
    Texture* early = TextureCache::instance().get("p39.png");  // asked for before the worker got there
    EXPECT_EQ(early->width(), 96);
    // No waitForBackgroundLoading() comes first, so the worker may still have images of the list
    // in hand. The size must be 0 straight away, and early is not used again once the cache has
    // been emptied.
    TextureCache::instance().clear();
    EXPECT_EQ(TextureCache::instance().size(), 0u);
    // Everything still loads, now on demand.
    EXPECT_EQ(TextureCache::instance().get("p0.png")->width(), 96);
    EXPECT_FALSE(TextureCache::instance().get("p20.png")->isPlaceholder());
}

}  // namespace
