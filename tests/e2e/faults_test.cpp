// Bad input and faults, one row each: the whole program (its runner, the silent audio of a headless
// run, the overlay host and the autoplay bot) plays through with one asset file missing, empty or
// garbage, with the settings file damaged or unwritable, or with no audio device. The game starts,
// plays every level asked for, never crashes, and logs the problem once, naming the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "game/shell/GameState.h"
#include "tests/e2e/autoplay_support.h"
#include "bot/BotProgram.h"

namespace whole_test {
namespace {

namespace fs = std::filesystem;

enum class Damage { Missing, Empty, Garbage, SettingsCorrupt, SettingsTruncated, SettingsUnwritable, NoAudio };

struct Fault {
    Damage damage;
    std::string file;    // the asset file damaged, or "settings.xml"
    std::string levels;  // the levels the bot plays
};
void PrintTo(const Fault& f, std::ostream* os) { *os << f.file; }

std::vector<std::string> g_lines;
void collect(void*, const char* text, const char*, eng::LogPriority, bool) { g_lines.emplace_back(text ? text : ""); }

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// A level in which the file shows: the sandwich's and the hot dog's own files in theirs, the meat in
// level 2, any other file in each level by turns.
std::string levelShowing(const std::string& file, size_t turn) {
    auto has = [&](const char* part) { return file.find(part) != std::string::npos; };
    if (has("SW_")) return "3";
    if (has("HD_") || has("HotDog") || has("Sauce") || has("brush")) return "4";
    if (has("Meet")) return "2";
    return std::to_string(turn % 4 + 1);
}

class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("pp-faults-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        assets_ = root_ / "assets";
        data_ = root_ / "data";
        fs::create_directories(data_);
        fs::copy(PP_ASSET_DIR, assets_, fs::copy_options::recursive);
    }
    void TearDown() override {
        eng::setAssetSearchPath(eng::defaultAssetSearchPath());
        game::resetGameState();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    void damage(const Fault& f) {
        const fs::path asset = assets_ / f.file;
        switch (f.damage) {
            case Damage::Missing: fs::remove(asset); break;
            case Damage::Empty: writeFile(asset, ""); break;
            case Damage::Garbage: writeFile(asset, "this is no file of this kind \x01\x02\xff\xfe garbage"); break;
            case Damage::SettingsCorrupt: writeFile(data_ / "settings.xml", "<plist><dict><key>First"); break;
            case Damage::SettingsTruncated:
                writeFile(data_ / "settings.xml",
                          "<plist version=\"1.0\"><dict><key>FirstLaunch</key><true/><key>isLevel3_Open</key><fal");
                break;
            case Damage::SettingsUnwritable:
                fs::remove_all(data_);
                writeFile(data_, "a file where the settings folder should be");
                break;
            case Damage::NoAudio: break;
        }
    }

    // The program's run, in this process, over the damaged copy only.
    int play(const std::string& levels, uint64_t seed) {
        game::resetGameState();
        eng::resetLogOnce();
        eng::setAssetSearchPath({assets_.string()});
        g_lines.clear();
        const int sink = eng::addLogSink(&collect, nullptr);
        bot::BotProgram program;
        const int status = runProgram({"--data", data_.string(), "--seed", std::to_string(seed), "--autoplay-levels", levels},
                                      program);
        eng::removeLogSink(sink);
        return status;
    }

    static size_t linesNaming(const std::string& name) {
        return static_cast<size_t>(std::count_if(g_lines.begin(), g_lines.end(), [&](const std::string& l) {
            return l.find(name) != std::string::npos;
        }));
    }

    void playsThrough(const Fault& f, uint64_t seed) {
        damage(f);
        if (f.damage == Damage::NoAudio) {
            ::setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
            g_lines.clear();
            const int sink = eng::addLogSink(&collect, nullptr);
            EXPECT_EQ(eng::createMixerAudioEngine(), nullptr);
            eng::removeLogSink(sink);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            EXPECT_EQ(linesNaming("audio:"), 1u) << "no audio device is logged once";
        }
        ASSERT_EQ(play(f.levels, seed), 0) << f.file;
        if (f.damage == Damage::NoAudio) return;
        // The problem is logged once, by name: "\"name\"" for assets, the settings file's path, or
        // the folder that cannot be made.
        const std::string name = f.damage == Damage::SettingsUnwritable ? "cannot make the folder " + data_.string()
                                 : f.file == "settings.xml"             ? (data_ / "settings.xml").string()
                                                                        : "\"" + f.file + "\"";
        EXPECT_EQ(linesNaming(name), 1u) << f.file;
    }

    fs::path root_, assets_, data_;
};

const Fault kRows[] = {
    {Damage::Missing, "Toaster_Switch.png", "1"},       // the lever a finger pulls
    {Damage::Empty, "setting_next.png", "2"},           // every station's next control
    {Damage::Garbage, "SauceRedSadow.png", "4"},        // the ketchup bottle a finger takes
    {Damage::Missing, "background.mp3", "1"},           // the music
    {Damage::Empty, "Tap Button.mp3", "1"},             // every control's sound
    {Damage::Garbage, "drink fill sound.mp3", "1"},     // the pouring and drinking sound
    {Damage::Missing, "ToolComplete.plist", "1"},       // every station's completion effect
    {Damage::Empty, "EatingParticle.plist", "1"},       // the crumbs of a bite
    {Damage::Garbage, "FryPanBubble.plist", "1"},       // the frying bubbles
    {Damage::SettingsCorrupt, "settings.xml", "3"},     // levels 3 and 4 locked again, opened by video
    {Damage::SettingsTruncated, "settings.xml", "4"},
    {Damage::SettingsUnwritable, "settings.xml", "3"},  // played on with the settings in memory
    {Damage::NoAudio, "(no audio device)", "1"},
};

class FaultRow : public Faults, public ::testing::WithParamInterface<Fault> {};

TEST_P(FaultRow, StartsPlaysThroughAndLogsTheProblemOnce) { playsThrough(GetParam(), 3); }

INSTANTIATE_TEST_SUITE_P(Rows, FaultRow, ::testing::ValuesIn(kRows), [](const auto& info) {
    std::string n = std::to_string(info.index) + "_" + info.param.file;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

// Every file of the built asset folder in turn, missing, empty or garbage by turns, each with a level
// that shows it where the file's name tells (run by the `long` label's faults_every_asset_file).
TEST_F(Faults, DISABLED_EveryAssetFileInTurn) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(PP_ASSET_DIR))
        if (e.is_regular_file()) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    const Damage kinds[] = {Damage::Missing, Damage::Empty, Damage::Garbage};
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& f = files[i];
        const std::string level = levelShowing(f, i);
        const fs::path keep = root_ / "kept";
        fs::copy_file(assets_ / f, keep, fs::copy_options::overwrite_existing);
        SCOPED_TRACE(f);
        playsThrough({kinds[i % 3], f, level}, 100 + i);
        fs::copy_file(keep, assets_ / f, fs::copy_options::overwrite_existing);
    }
}

// A damaged settings file is kept aside, not lost; the new one is whole again.
TEST_F(Faults, ACorruptSettingsFileIsKeptAsideAndWrittenAnew) {
    damage({Damage::SettingsCorrupt, "settings.xml", "1"});
    ASSERT_EQ(play("1", 4), 0);
    std::ifstream aside(data_ / "settings.xml.corrupt-1");
    std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "<plist><dict><key>First");
    std::ifstream now(data_ / "settings.xml");
    std::string fresh((std::istreambuf_iterator<char>(now)), std::istreambuf_iterator<char>());
    EXPECT_NE(fresh.find("<key>FirstLaunch</key>"), std::string::npos) << fresh;
    EXPECT_NE(fresh.find("<key>isLevel3_Open</key>"), std::string::npos) << fresh;
}


}  // namespace
}  // namespace whole_test
