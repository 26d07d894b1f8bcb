// Background loading of images: what the worker decodes ahead must come out exactly as decoding on
// demand would, with the same log lines for broken and missing files, and the cache must stay safe
// when it is emptied while the worker is busy.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/ImagePrefetcher.h"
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

// Ten pictures of 16 x 16 (1 KiB of pixels each) queued on a prefetcher whose budget holds three
// and a half of them.
struct TenQueued {
    static constexpr size_t kPicture = 16 * 16 * 4;
    static std::string name(int i) { return "p" + std::to_string(i) + ".png"; }
    TenQueued() {
        for (int i = 0; i < 10; ++i) scope.folder.writeSolidPng(name(i), 16, 16, {10, 20, 30, 255});
        prefetcher.setBudget(kPicture * 7 / 2);
        for (int i = 0; i < 10; ++i) prefetcher.add(name(i), findAsset(name(i)));
        prefetcher.waitIdle();
    }
    bool decodedAhead(int i) {
        ImagePrefetcher::Result r;
        return prefetcher.take(name(i), r) && r.decoded && r.image.width == 16;
    }
    AssetScope scope;
    ImagePrefetcher prefetcher;
};

TEST_F(RenderPrefetch, TheWorkerStopsAheadWhenThePoolIsFull) {
    TenQueued q;
    EXPECT_EQ(q.prefetcher.bytesReady(), 3 * q.kPicture);
    // The first three of the queue, in its order; the fourth waits for room and is left to the one
    // who asks for it.
    EXPECT_FALSE(q.decodedAhead(3));
    q.prefetcher.waitIdle();
    EXPECT_EQ(q.prefetcher.bytesReady(), 3 * q.kPicture);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(q.decodedAhead(i)) << q.name(i);
}

TEST_F(RenderPrefetch, DecodingGoesOnAsPicturesAreTaken) {
    TenQueued q;
    ASSERT_TRUE(q.decodedAhead(0));
    q.prefetcher.waitIdle();
    EXPECT_EQ(q.prefetcher.bytesReady(), 3 * q.kPicture);
    ASSERT_TRUE(q.decodedAhead(1));
    ASSERT_TRUE(q.decodedAhead(2));
    q.prefetcher.waitIdle();
    EXPECT_EQ(q.prefetcher.bytesReady(), 3 * q.kPicture);
    for (int i = 3; i < 6; ++i) EXPECT_TRUE(q.decodedAhead(i)) << q.name(i);
    q.prefetcher.waitIdle();
    EXPECT_EQ(q.prefetcher.bytesReady(), 3 * q.kPicture);  // p6 to p8; p9 still waits
}

// Pixels held elsewhere (textures waiting for their upload) share the budget: the pictures decoded
// furthest ahead give theirs back and are decoded again, in the queue's order, once there is room.
TEST_F(RenderPrefetch, PixelsHeldElsewhereShareTheBudgetAndTheFurthestAheadGiveTheirsBack) {
    TenQueued q;
    q.prefetcher.setHeldElsewhere(2 * q.kPicture);  // 5 of 3.5 pictures: p2 and p1 give theirs back
    EXPECT_EQ(q.prefetcher.bytesReady(), 1 * q.kPicture);
    q.prefetcher.waitIdle();
    EXPECT_EQ(q.prefetcher.bytesReady(), 1 * q.kPicture);
    q.prefetcher.setHeldElsewhere(0);
    q.prefetcher.waitIdle();
    EXPECT_EQ(q.prefetcher.bytesReady(), 3 * q.kPicture);
    EXPECT_FALSE(q.decodedAhead(3));  // still waiting for room behind them: left to the one who asks
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(q.decodedAhead(i)) << q.name(i);
}

// Told twice in a row before the worker wakes from its wait for room: the picture it waited for is
// queued again once, under its own name.
TEST_F(RenderPrefetch, TwoShortBudgetsInARowQueueTheWaitingPictureOnce) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        TenQueued q;
        q.prefetcher.setHeldElsewhere(2 * q.kPicture);
        q.prefetcher.setHeldElsewhere(3 * q.kPicture);
        q.prefetcher.setHeldElsewhere(0);
        q.prefetcher.waitIdle();
        EXPECT_EQ(q.prefetcher.bytesReady(), 3 * q.kPicture);
        ImagePrefetcher::Result r;
        EXPECT_FALSE(q.prefetcher.take("", r));
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(q.decodedAhead(i)) << q.name(i);
        q.prefetcher.setHeldElsewhere(3 * q.kPicture);  // a short budget again, with nothing ahead
        q.prefetcher.setHeldElsewhere(0);
    }
}

TEST_F(RenderPrefetch, APictureLargerThanTheBudgetIsLeftToBeDecodedWhenAskedFor) {
    AssetScope scope;
    scope.folder.writeSolidPng("big.png", 64, 64, {1, 2, 3, 255});
    scope.folder.writeSolidPng("small.png", 8, 8, {1, 2, 3, 255});
    ImagePrefetcher prefetcher;
    prefetcher.setBudget(32 * 32 * 4);
    prefetcher.add("big.png", findAsset("big.png"));
    prefetcher.add("small.png", findAsset("small.png"));
    prefetcher.waitIdle();
    EXPECT_EQ(prefetcher.bytesReady(), 8u * 8u * 4u);
    ImagePrefetcher::Result r;
    EXPECT_FALSE(prefetcher.take("big.png", r));
    EXPECT_TRUE(prefetcher.take("small.png", r));
}

}  // namespace
