// The first launch's defaults on a folder another copy of the game writes to at the same time.
#include <fstream>
#include <string>

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/StoreFiles.h"
#include "shell_Support.h"

namespace {

using shelltest::Game;

// Another copy unlocks level 3 between this copy's read of the fresh folder and its first write:
// its value is on disk when this copy's write takes the lock.
class AnotherCopyWritesFirst : public eng::StoreFiles {
public:
    explicit AnotherCopyWritesFirst(std::string file) : file_(std::move(file)) {}
    // The first lock is the launch's read; the second its first write.
    int lock(int fd) override {
        if (++locks_ == 2) std::ofstream(file_) << "<plist><dict><key>isLevel3_Open</key><true/></dict></plist>";
        return eng::StoreFiles::lock(fd);
    }

private:
    std::string file_;
    int locks_ = 0;
};

TEST_F(Game, FirstLaunchDefaultsKeepAnUnlockAnotherCopyWroteMeanwhile) {
    shelltest::TempFolder data;
    AnotherCopyWritesFirst files(data.path + "/settings.xml");
    eng::setStoreFiles(&files);
    launch(0, data.options());
    eng::setStoreFiles(nullptr);
    EXPECT_TRUE(eng::store().getBool("isLevel3_Open")) << "the game shows the other copy's unlock";
    eng::KeyValueStore onDisk(data.path);
    EXPECT_TRUE(onDisk.getBool("isLevel3_Open"));
    EXPECT_TRUE(onDisk.getBool("FirstLaunch"));
    EXPECT_TRUE(onDisk.has("isLevel4_Open"));
    EXPECT_FALSE(onDisk.getBool("isLevel4_Open", true));
}

}  // namespace
