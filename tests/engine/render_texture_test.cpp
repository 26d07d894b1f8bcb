// Textures: decoding, premultiplication, the placeholder for missing or broken images, the cache and
// the asset search path; sprites take their size from the image.
#include <gtest/gtest.h>

#include "engine/base/Assets.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "fuzz_fixtures.h"
#include "render_support.h"

using namespace eng;
using rtest::AssetScope;
using rtest::LogCapture;

// Each test drives images the way the engine does: it writes PNG files or raw bytes into a scratch
// folder on the asset search path, asks TextureCache or a Sprite for them by name, and reads back
// size, name, pixels and log lines. Two tests skip the cache and hand bytes straight to decodePng
// to see its refusal reasons or the address of its buffer. The cache, the search path and the
// image side limit are shared by the whole process, so AssetScope is made first and a changed
// limit goes back to 0 before the test ends.
TEST(RenderTexture, DecodesPngIntoPremultipliedRgbaTopRowFirst) {
    AssetScope scope;
    // Top row half-transparent red, bottom row opaque blue.
    scope.folder.writePng("two.png", 3, 2, [](int, int y) {
        return y == 0 ? Color4B{255, 0, 0, 128} : Color4B{0, 0, 255, 255};
    });
    Texture* t = TextureCache::instance().get("two.png");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->isPlaceholder());
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 2);
    EXPECT_EQ(t->fileName(), "two.png");
    // Four bytes per pixel and no padding between rows: a row of 3 pixels takes 12 bytes, so px[0]
    // to px[3] are the top left pixel and px[12] begins the bottom row.
    const auto& px = t->pixels();
    // Stops the test on a wrong size, because the indices below would otherwise read past the end.
    ASSERT_EQ(px.size(), 3u * 2u * 4u);
    EXPECT_EQ(px[0], 128);  // 255 * 128 / 255
    EXPECT_EQ(px[3], 128);
    // Blue and alpha of the first bottom pixel. At alpha 255 premultiplication changes nothing:
    // 255 * 255 / 255 = 255.
    EXPECT_EQ(px[12 + 2], 255);
    EXPECT_EQ(px[12 + 3], 255);
}

TEST(RenderTexture, CacheGivesTheSameTextureForTheSameName) {
    AssetScope scope;
    scope.folder.writeSolidPng("a.png", 4, 4, {1, 2, 3, 255});
    Texture* first = TextureCache::instance().get("a.png");
    // Compares addresses rather than pixels: a second decode would give an equal picture in a
    // different object.
    EXPECT_EQ(TextureCache::instance().get("a.png"), first);
    // Exact only because the cache holds nothing left over from an earlier test.
    EXPECT_EQ(TextureCache::instance().size(), 1u);
}

TEST(RenderTexture, MissingOrBrokenImagesBecomeAPlaceholderLoggedOnceWithNameAndReason) {
    using namespace std::string_literals;
    struct Case {
        std::string name;
        bool exists;
        std::string bytes;
        std::string reason;
    };
    // The s suffix on the truncated row keeps the literal's full length. Without it the string
    // would end at the first NUL, right after the 8 signature bytes, and the cut header would not
    // be tested.
    const Case cases[] = {
        {"nowhere.png", false, "", "not found"},
        {"garbage.png", true, "this is not an image", "cannot be decoded"},
        {"empty.png", true, "", "cannot be decoded (empty file)"},
        {"truncated.png", true, "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0"s, "cannot be decoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scope per row, so one row's file and texture cannot answer for the next.
        AssetScope scope;
        if (c.exists) scope.folder.writeBytes(c.name, c.bytes);
        LogCapture log;
        Texture* t = TextureCache::instance().get(c.name);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isPlaceholder());
        EXPECT_EQ(t->width(), Texture::kPlaceholderSize);
        EXPECT_EQ(t->height(), Texture::kPlaceholderSize);
        EXPECT_EQ(t->fileName(), c.name);
        // Visible: opaque magenta and white cells.
        ASSERT_FALSE(t->pixels().empty());
        EXPECT_EQ(t->pixels()[0], 255);
        // Green tells the two cell colours apart: 0 in magenta, 255 in white. The first cell is
        // therefore magenta.
        EXPECT_EQ(t->pixels()[1], 0);
        EXPECT_EQ(t->pixels()[3], 255);
        // Asked for again after the cache let it go: still logged only once.
        TextureCache::instance().clear();
        // With the cache empty the lookup fails afresh, so the single log line cannot be owed to a
        // cached placeholder. t is not used from here on, as clear() gave up the cache's hold on
        // it.
        TextureCache::instance().get(c.name);
        // The first count asks for one line with both the quoted name and the reason; the second
        // shows that no further line mentions the name at all.
        EXPECT_EQ(log.countContaining("\"" + c.name + "\"", c.reason), 1u);
        EXPECT_EQ(log.countContaining(c.name), 1u);
    }
}

TEST(RenderTexture, PurgeDropsOnlyTexturesNothingElseHolds) {
    AssetScope scope;
    scope.folder.writeSolidPng("kept.png", 2, 2, {9, 9, 9, 255});
    scope.folder.writeSolidPng("dropped.png", 2, 2, {9, 9, 9, 255});
    RefPtr<Sprite> holder(Sprite::create("kept.png"));
    TextureCache::instance().get("dropped.png");
    // References still waiting in the autorelease pool would count as holders, so the pool is
    // drained before the purge. The size of 2 below shows that draining alone removes nothing from
    // the cache.
    drainAutoreleasePool();
    ASSERT_EQ(TextureCache::instance().size(), 2u);
    TextureCache::instance().purgeUnused();
    EXPECT_EQ(TextureCache::instance().size(), 1u);
    // The same address as the sprite's texture: the entry survived the purge and was not decoded
    // again.
    EXPECT_EQ(TextureCache::instance().get("kept.png"), holder->getTexture());
}

TEST(RenderTexture, SearchPathIsTriedInOrder) {
    rtest::TempFolder first, second;
    // The same name in both folders with different sizes, so the size of the texture tells which
    // folder served it: 7 x 3 means the first, 5 x 5 the second.
    second.writeSolidPng("both.png", 5, 5, {0, 0, 0, 255});
    first.writeSolidPng("both.png", 7, 3, {0, 0, 0, 255});
    second.writeSolidPng("only-second.png", 2, 9, {0, 0, 0, 255});
    AssetScope scope;
    // Replaces the scope's own path with one folder; prepending then puts the other ahead of it,
    // which makes the two entries checked below.
    setAssetSearchPath({second.path()});
    prependAssetFolder(first.path());
    ASSERT_EQ(assetSearchPath().size(), 2u);
    EXPECT_EQ(assetSearchPath()[0], first.path());
    EXPECT_EQ(TextureCache::instance().get("both.png")->size(), Size(7, 3));
    EXPECT_EQ(TextureCache::instance().get("only-second.png")->size(), Size(2, 9));
    // A name found in no folder gives an empty string.
    EXPECT_EQ(findAsset("missing.png"), "");
}

TEST(RenderTexture, DefaultSearchPathStartsWithTheEnvironmentFolder) {
    const char* old = std::getenv("PAN_AND_PLATE_ASSETS");
    // Copied before setenv, which may invalidate the pointer getenv returned. Whether old was null
    // is still needed later, to tell an unset variable from an empty one.
    const std::string saved = old != nullptr ? old : "";
    setenv("PAN_AND_PLATE_ASSETS", "/from/env", 1);
    // Taken while the variable is changed, but checked after it is put back: a failing ASSERT
    // leaves the test at once and would skip the restoring.
    const auto folders = defaultAssetSearchPath();
    if (old != nullptr) {
        setenv("PAN_AND_PLATE_ASSETS", saved.c_str(), 1);
    } else {
        unsetenv("PAN_AND_PLATE_ASSETS");
    }
    ASSERT_GE(folders.size(), 3u);
    EXPECT_EQ(folders[0], "/from/env");
    EXPECT_NE(folders[1].find("/assets"), std::string::npos);
}

TEST(RenderTexture, SearchPathFollowsWhereTheProgramLies) {
    // The build's asset folder is the one entry an unknown executable gets.
    const std::vector<std::string> unknown = assetSearchPathFor("", "");
    ASSERT_EQ(unknown.size(), 1u);
    const std::string buildAssets = unknown[0];
    // A folder below the build folder, which is what earns the build's assets a place at the end
    // of the list in the last row.
    const std::string inBuild = std::string(PP_BINARY_DIR) + "/tests";
    struct Case {
        const char* what;
        std::string env, exe;
        std::vector<std::string> expected;
    };
    // The folder and the environment value are plain arguments here, so no row touches the
    // process's environment. The "-copy" row catches a bare prefix comparison, which would take
    // "<build>-copy/bin" for a folder inside "<build>".
    const Case cases[] = {
        {"installed: beside the program, then share/ relative to it; never the build folder",
         "",
         "/opt/pp/bin",
         {"/opt/pp/bin/assets", "/opt/pp/bin/../share/pan-and-plate"}},
        {"the environment's folder first",
         "/from/env",
         "/opt/pp/bin",
         {"/from/env", "/opt/pp/bin/assets", "/opt/pp/bin/../share/pan-and-plate"}},
        {"a folder merely named like the build folder is not in it",
         "",
         std::string(PP_BINARY_DIR) + "-copy/bin",
         {std::string(PP_BINARY_DIR) + "-copy/bin/assets",
          std::string(PP_BINARY_DIR) + "-copy/bin/../share/pan-and-plate"}},
        {"run from the build folder: the build's assets last",
         "",
         inBuild,
         {inBuild + "/assets", inBuild + "/../share/pan-and-plate", buildAssets}},
    };
    // Whole lists are compared, so the order of the folders is checked along with their names.
    for (const Case& c : cases) EXPECT_EQ(assetSearchPathFor(c.env, c.exe), c.expected) << c.what;
}

TEST(RenderTexture, SpriteTakesTheImageSizeAndKeepsPlacementWhenTheImageChanges) {
    AssetScope scope;
    scope.folder.writeSolidPng("small.png", 10, 20, {255, 0, 0, 255});
    scope.folder.writeSolidPng("big.png", 40, 30, {0, 255, 0, 255});
    RefPtr<Sprite> s(Sprite::create("small.png"));
    EXPECT_EQ(s->getContentSize(), Size(10, 20));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    s->setPosition(100, 50);
    s->setScale(2.0f, 0.5f);
    // Unlike the (0.5, 0.5) a new sprite has, so setTexture() resetting the anchor would show.
    s->setAnchorPoint(Vec2(0, 1));
    s->setTexture("big.png");
    EXPECT_EQ(s->getContentSize(), Size(40, 30));
    EXPECT_EQ(s->getFileName(), "big.png");
    EXPECT_EQ(s->getPosition(), Vec2(100, 50));
    EXPECT_EQ(s->getScaleX(), 2.0f);
    EXPECT_EQ(s->getScaleY(), 0.5f);
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0, 1));
    // Box: x from 100 - 0 * 80 to 180, y from 50 - 15 to 50.
    EXPECT_EQ(s->getBoundingBox(), Rect(100, 35, 80, 15));
}

TEST(RenderTexture, SpriteOfAMissingImageIsStillMadeAndReadsBackItsName) {
    AssetScope scope;
    RefPtr<Sprite> s(Sprite::create("Nope.png"));
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_TRUE(s->getTexture()->isPlaceholder());
    EXPECT_EQ(s->getFileName(), "Nope.png");
    // The placeholder's side as a plain number: a change of Texture::kPlaceholderSize has to be
    // followed here.
    EXPECT_EQ(s->getContentSize(), Size(64, 64));
}

TEST(RenderTexture, PixelsOfTheWrongSizeGiveAPlaceholder) {
    // A 4 x 4 image needs 4 * 4 * 4 = 64 bytes and gets 10.
    RefPtr<Texture> t(Texture::createFromPixels(4, 4, std::vector<uint8_t>(10), "odd"));
    EXPECT_TRUE(t->isPlaceholder());
    EXPECT_EQ(t->fileName(), "odd");
    drainAutoreleasePool();
}

// Files the image fuzz target found: a declared size of gigabytes decoded before anything was
// checked, a chunk claiming more bytes than the file has (stb_image made room for all of them first),
// an empty first image-data chunk (copied from a null pointer), a failure stb_image gives no reason
// for. Each is refused (or read) with a reason and without undefined behaviour.
TEST(RenderTexture, ImagesTheFuzzerFoundAreRefusedWithAReasonBeforeDecoding) {
    // The first file is listed twice to reach two separate checks. At the default limit its side
    // of 16384 exceeds 8192; with the limit raised to 16384 the side passes, and its 268435456
    // pixels then exceed the budget of 16777216.
    const struct {
        const char* file;
        int sideLimit;  // as a GL renderer sets it; 0: the default
        bool decodes;
        const char* reason;
    } cases[] = {
        {"image_declared_16384_square.png", 0, false,
         "declared size 16384 x 16384 is beyond the texture limit of 8192"},
        {"image_declared_16384_square.png", 16384, false,
         "declared size 16384 x 16384 is beyond the budget of 16777216"},
        {"image_chunk_past_the_end.png", 0, false, "a chunk runs past the end of the file"},
        {"image_failure_without_reason.png", 0, false, "corrupt image data"},
        {"image_empty_first_data_chunk.png", 0, true, ""},  // empty chunks before and between the data
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        setImageSideLimit(c.sideLimit);
        DecodedImage image;
        std::string reason;
        EXPECT_EQ(decodePng(fuzzfix::bytes(c.file), image, reason), c.decodes);
        if (!c.decodes) {
            EXPECT_FALSE(reason.empty());
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
            // A refusal leaves no pixels behind, so a caller cannot mistake part of an image for
            // the whole.
            EXPECT_TRUE(image.rgba.empty());
        } else {
            ASSERT_EQ(image.width, 2);
            ASSERT_EQ(image.height, 1);
            // 128 * 64 / 255 is 32.1, stored as 32.
            EXPECT_EQ(image.rgba[0], 32);  // grey 128 at alpha 64, premultiplied
            EXPECT_EQ(image.rgba[3], 64);
        }
    }
    // The limit outlives the test, so the default is put back for those that follow.
    setImageSideLimit(0);
}

TEST(RenderTexture, AnImageBeyondTheTextureLimitIsAPlaceholderLoggedWithItsSize) {
    AssetScope scope;
    // One pixel over the limit of 64 on one side, while the other image lies exactly on it: the
    // limit itself is still allowed.
    scope.folder.writeSolidPng("wide.png", 65, 1, {1, 2, 3, 255});
    scope.folder.writeSolidPng("fits.png", 64, 64, {1, 2, 3, 255});
    setImageSideLimit(64);
    LogCapture log;
    Texture* wide = TextureCache::instance().get("wide.png");
    Texture* fits = TextureCache::instance().get("fits.png");
    // The limit matters while get() decodes, so it can go back before the results are looked at.
    setImageSideLimit(0);
    EXPECT_TRUE(wide->isPlaceholder());
    EXPECT_EQ(
        log.countContaining("\"wide.png\" cannot be decoded (declared size 65 x 1 is beyond the texture limit of 64"),
        1u);
    EXPECT_FALSE(fits->isPlaceholder());
    EXPECT_EQ(fits->width(), 64);
}

TEST(RenderTexture, DecodedPixelsBecomeTheTexturesWithoutACopy) {
    AssetScope scope;
    scope.folder.writeSolidPng("a.png", 16, 8, {200, 100, 50, 128});
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(readAsset("a.png", bytes));
    DecodedImage image;
    std::string reason;
    ASSERT_TRUE(decodePng(bytes, image, reason)) << reason;
    // Noted before the move. Moving a vector hands over its buffer, so an equal address afterwards
    // proves that the pixels were not copied.
    const uint8_t* decoded = image.rgba.data();
    RefPtr<Texture> t(Texture::createFromPixels(image.width, image.height, std::move(image.rgba), "a.png"));
    EXPECT_EQ(t->pixels().data(), decoded);
    EXPECT_EQ(t->pixels()[3], 128);
    EXPECT_EQ(t->pixels()[0], 100);  // 200 * 128 / 255, premultiplied in place
    drainAutoreleasePool();
}
