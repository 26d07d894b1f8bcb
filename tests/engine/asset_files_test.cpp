// Asset files that are not what they seem: a folder, a pipe, a device behind a link or a huge sparse
// file where an asset should be. Every reader refuses it before reading (a pipe is never opened, so
// nothing waits for its writer) and says which file and why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Assets.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/render_support.h"

namespace rtest {
namespace {

using namespace eng;
namespace fs = std::filesystem;

enum class Kind { Folder, Pipe, ZeroDevice, SparseHuge };

struct NotAFile {
    Kind kind;
    const char* name;
    const char* reason;  // in the log line and in `why`
};

const NotAFile kKinds[] = {
    {Kind::Folder, "folder.png", "is a folder"},
    {Kind::Pipe, "pipe.png", "is a pipe"},
    {Kind::ZeroDevice, "zero.png", "is a device"},
    {Kind::SparseHuge, "huge.png", "bytes, more than"},
};

void make(const TempFolder& folder, const NotAFile& k) {
    const std::string path = folder.file(k.name);
    switch (k.kind) {
        case Kind::Folder: fs::create_directory(path); break;
        case Kind::Pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
        case Kind::ZeroDevice: fs::create_symlink("/dev/zero", path); break;
        case Kind::SparseHuge: {
            // Three gigabytes on paper, none on the disk.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, off_t{3} << 30), 0);
            ::close(fd);
            break;
        }
    }
}

TEST(AssetFiles, WhatIsNotARegularFileOfASaneSizeIsRefusedByNameWithoutReadingIt) {
    for (const NotAFile& k : kKinds) {
        SCOPED_TRACE(k.name);
        AssetScope scope;
        make(scope.folder, k);
        std::vector<unsigned char> bytes = {1, 2, 3};
        std::string why;
        EXPECT_EQ(readAsset(k.name, bytes, why), AssetRead::Refused);
        EXPECT_NE(why.find(scope.folder.file(k.name)), std::string::npos) << why;
        EXPECT_NE(why.find(k.reason), std::string::npos) << why;
        EXPECT_EQ(bytes, (std::vector<unsigned char>{1, 2, 3})) << "nothing is taken from a refused file";
        EXPECT_FALSE(readAsset(k.name, bytes));
        why.clear();
        EXPECT_FALSE(checkAssetFile(scope.folder.file(k.name), why));
        EXPECT_NE(why.find(k.reason), std::string::npos) << why;
    }
}

TEST(AssetFiles, AFileIsReadWholeUpToItsLimitAndAMissingOneIsToldApart) {
    AssetScope scope;
    scope.folder.writeBytes("ten.bin", "0123456789");
    std::vector<unsigned char> bytes;
    std::string why;
    ASSERT_EQ(readAsset("ten.bin", bytes, why), AssetRead::Read) << why;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
    EXPECT_EQ(readAsset("ten.bin", bytes, why, 10), AssetRead::Read) << "the limit itself is allowed";
    EXPECT_EQ(readAsset("ten.bin", bytes, why, 9), AssetRead::Refused);
    EXPECT_NE(why.find("holds 10 bytes"), std::string::npos) << why;
    EXPECT_EQ(readAsset("nowhere.bin", bytes, why), AssetRead::Missing);
    EXPECT_EQ(why, "file not found in the asset folders");
    // A link to a regular file is that file.
    fs::create_symlink(scope.folder.file("ten.bin"), scope.folder.file("link.bin"));
    EXPECT_EQ(readAsset("link.bin", bytes, why), AssetRead::Read) << why;
}

TEST(AssetFiles, AnImageThatIsNotAFileIsAPlaceholderLoggedOnceWithItsName) {
    for (const NotAFile& k : kKinds) {
        SCOPED_TRACE(k.name);
        AssetScope scope;
        make(scope.folder, k);
        LogCapture log;
        // Listed for the background loader too: it leaves the file to the cache, which logs it.
        scope.folder.writeBytes("list.txt", std::string(k.name) + "\n");
        TextureCache::instance().setBackgroundLoading(true);
        ASSERT_TRUE(TextureCache::instance().prefetchList("list.txt"));
        TextureCache::instance().waitForBackgroundLoading();
        Texture* t = TextureCache::instance().get(k.name);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isPlaceholder());
        EXPECT_EQ(log.countContaining("\"" + std::string(k.name) + "\"", k.reason), 1u);
        EXPECT_EQ(log.countContaining(k.name), 1u);
        TextureCache::instance().setBackgroundLoading(false);
    }
}

// The mesh beside a picture is read the same way: the picture is then drawn whole.
TEST(AssetFiles, AMeshThatIsNotAFileLeavesThePictureWholeAndIsLogged) {
    for (const NotAFile& k : kKinds) {
        SCOPED_TRACE(k.name);
        AssetScope scope;
        const std::string stem = fs::path(k.name).stem().string();
        scope.folder.writePng(k.name, 8, 8, [](int, int) { return Color4B{255, 255, 255, 255}; });
        NotAFile mesh = k;
        const std::string meshName = stem + ".mesh";
        mesh.name = meshName.c_str();
        make(scope.folder, mesh);
        LogCapture log;
        Texture* t = TextureCache::instance().get(k.name);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->isPlaceholder());
        EXPECT_EQ(t->mesh(), nullptr);
        EXPECT_EQ(log.countContaining(meshName + "\"", k.reason), 1u);
    }
}

}  // namespace
}  // namespace rtest
