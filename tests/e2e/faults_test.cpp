// Bad input and faults, one row each: the whole program (its runner, the silent audio of a headless
// run, the overlay host and the autoplay bot) plays through with one asset file missing, empty or
// garbage, with something that is no file in an asset's place (a folder, a pipe, a link to a device,
// a huge sparse file), with the settings file damaged or unwritable, or with no audio device. The game starts,
// plays every level asked for, never crashes, and logs the problem once, naming the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bot/BotProgram.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "game/shell/GameState.h"
#include "game/shell/SceneCodes.h"
#include "tests/e2e/autoplay_support.h"

namespace whole_test {
namespace {

namespace fs = std::filesystem;

enum class Damage {
    Missing,
    Empty,
    Garbage,
    Folder,
    Pipe,
    ZeroLink,
    SparseHuge,
    FirstLineOnly,
    SettingsCorrupt,
    SettingsTruncated,
    SettingsUnwritable,
    NoAudio
};

struct Fault {
    Damage damage;
    std::string file;    // the asset file damaged, or "settings.xml"
    std::string levels;  // the levels the bot plays
    int flavour = 0;     // the bot's options for the run (see Showing below)
    bool soundOff = false;
    std::string ads = "video";
};
void PrintTo(const Fault& f, std::ostream* os) { *os << f.file; }

std::vector<std::string> g_lines;
void collect(void*, const char* text, const char*, eng::LogPriority, bool) { g_lines.emplace_back(text ? text : ""); }

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test, removed whole: a parameterised test's name holds a '/', which would
        // make a folder in a folder and leave the outer one behind.
        std::string pattern = (fs::temp_directory_path() / "pp-faults-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
        root_ = pattern;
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
            case Damage::Folder:
                fs::remove(asset);
                fs::create_directory(asset);
                break;
            case Damage::Pipe:
                fs::remove(asset);
                ASSERT_EQ(::mkfifo(asset.c_str(), 0600), 0);
                break;
            case Damage::ZeroLink:
                fs::remove(asset);
                fs::create_symlink("/dev/zero", asset);
                break;
            case Damage::SparseHuge: {
                const int fd = ::open(asset.c_str(), O_WRONLY | O_TRUNC);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::ftruncate(fd, off_t{3} << 30), 0);  // three gigabytes, none of them on the disk
                ::close(fd);
                break;
            }
            case Damage::FirstLineOnly: {
                std::ifstream in(asset);
                std::string first;
                std::getline(in, first);
                in.close();
                writeFile(asset, first + "\n");  // cut on a line boundary
                break;
            }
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
    int play(const Fault& f, uint64_t seed) {
        game::resetGameState();
        eng::resetLogOnce();
        eng::setAssetSearchPath({assets_.string()});
        g_lines.clear();
        const int sink = eng::addLogSink(&collect, nullptr);
        bot::BotProgram program;
        // A file where the settings folder's parent should be: no folder can be made there (a file
        // named by --data itself is refused at start).
        const fs::path data = f.damage == Damage::SettingsUnwritable ? data_ / "settings" : data_;
        std::vector<std::string> args = {"--data", data.string(), "--seed", std::to_string(seed), "--autoplay-levels",
                                         f.levels, "--ads",       f.ads};
        if (f.flavour) args.insert(args.end(), {"--autoplay-flavour", std::to_string(f.flavour)});
        if (f.soundOff) args.push_back("--autoplay-sound-off");
        const int status = runProgram(args, program);
        eng::removeLogSink(sink);
        return status;
    }

    static size_t linesNaming(const std::string& name) {
        return static_cast<size_t>(std::count_if(
            g_lines.begin(), g_lines.end(), [&](const std::string& l) { return l.find(name) != std::string::npos; }));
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
        ASSERT_EQ(play(f, seed), 0) << f.file;
        if (f.damage == Damage::NoAudio) return;
        // The problem is logged once, by name: "\"name\"" for assets (a mesh by its path), the settings
        // file's path, or the folder that cannot be made.
        const std::string name = f.damage == Damage::SettingsUnwritable    ? "cannot make the folder " + data_.string()
                                 : f.file == "settings.xml"                ? (data_ / "settings.xml").string()
                                 : fs::path(f.file).extension() == ".mesh" ? "\"" + (assets_ / f.file).string() + "\""
                                                                           : "\"" + f.file + "\"";
        EXPECT_EQ(linesNaming(name), 1u) << f.file;
    }

    fs::path root_, assets_, data_;
};

const Fault kRows[] = {
    {Damage::Missing, "Toaster_Switch.png", "1"},    // the lever a finger pulls
    {Damage::Empty, "setting_next.png", "2"},        // every station's next control
    {Damage::Garbage, "SauceRedSadow.png", "4"},     // the ketchup bottle a finger takes
    {Damage::Missing, "background.mp3", "1"},        // the music
    {Damage::Empty, "Tap Button.mp3", "1"},          // every control's sound
    {Damage::Garbage, "drink fill sound.mp3", "1"},  // the pouring and drinking sound
    {Damage::Missing, "ToolComplete.plist", "1"},    // every station's completion effect
    {Damage::Empty, "EatingParticle.plist", "1"},    // the crumbs of a bite
    {Damage::Garbage, "FryPanBubble.plist", "1"},    // the frying bubbles
    {Damage::Folder, "CommonBG.png", "1"},           // the stations' background
    {Damage::Folder, "CommonBG.mesh", "1"},          // drawn whole instead
    {Damage::Folder, "Tap Button.mp3", "1"},
    {Damage::Pipe, "setting_next.png", "2"},  // a pipe is never opened: nothing waits for its writer
    {Damage::Pipe, "Toaster_Switch.mesh", "1"},
    {Damage::Pipe, "FryPanBubble.plist", "1"},
    {Damage::Pipe, "images.txt", "1"},          // the background loader's list
    {Damage::ZeroLink, "background.mp3", "1"},  // endless bytes
    {Damage::ZeroLink, "Egg_1.png", "1"},
    {Damage::SparseHuge, "SauceRedSadow.png", "4"},  // refused by its size, before a byte is read
    {Damage::SparseHuge, "EatingParticle.plist", "1"},
    {Damage::FirstLineOnly, "CommonBG.mesh", "1"},   // the background then drawn whole
    {Damage::SettingsCorrupt, "settings.xml", "3"},  // levels 3 and 4 locked again, opened by video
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

// ---- Every built asset file in turn ------------------------------------------------------------
// The run that shows each file of the built asset folder (the images of assets/images/ and its host
// folder, the sounds and particle files of assets/manifest/): the levels the bot plays, the flavour it
// pours, the sound switch, the advertisement mode, and for a file that shows only on a choice the bot
// makes by chance, a seed on which it makes it. The first row whose name matches decides; a name
// ending in '*' is a prefix. A new asset falls under the last row (every level by turns) unless a row
// above names it; the sweep fails naming any file its run did not show.
struct Showing {
    const char* name;
    const char* levels;  // "" : level 1 to 4 by turns
    int flavour;         // the drink poured, 1 to 4; 0: the bot's choice
    bool soundOff;       // the menu's sound switch turned off
    const char* ads;     // --ads
    uint64_t seed;       // 0: a seed of its own per file
    const char* what;
};
const Showing kShowing[] = {
    {"Egg*", "1", 0, false, "video", 0, "the fried egg, its yolk and its drop sound (level 1)"},
    {"Meet_*", "2", 0, false, "video", 0, "the meat (level 2)"},
    {"PutSound.mp3", "2", 0, false, "video", 0, "a food other than the egg put in the pan"},
    {"HotDog_*", "4", 0, false, "video", 0, "the sausage (level 4)"},
    {"Sauce*", "3", 0, false, "video", 0, "ketchup and mustard of the assembly stations"},
    {"brush.png", "4", 0, false, "video", 0, "the sauce brush of the assembly stations"},
    {"PepperUse.png", "1", 0, false, "video", 4, "pepper over the pan (seed 4: the bot shakes salt and pepper)"},
    {"SaltUse.png", "1", 0, false, "video", 4, "salt over the pan (seed 4: the bot shakes salt and pepper)"},
    {"salt drop sound.mp3", "1", 0, false, "video", 4, "a shaker over the pan (seed 4: the bot shakes both)"},
    {"Liquid_1.png", "1", 1, false, "video", 0, "the first flavour in the glass"},
    {"Liquid_2.png", "1", 2, false, "video", 0, "the second flavour in the glass"},
    {"Liquid_3.png", "1", 3, false, "video", 0, "the third flavour in the glass"},
    {"Liquid_4.png", "1", 4, false, "video", 0, "the fourth flavour in the glass"},
    {"Paricle_Liquid_1.png", "1", 1, false, "video", 0, "the drops of the first flavour"},
    {"Paricle_Liquid_2.png", "1", 2, false, "video", 0, "the drops of the second flavour"},
    {"Paricle_Liquid_3.png", "1", 3, false, "video", 0, "the drops of the third flavour"},
    {"Paricle_Liquid_4.png", "1", 4, false, "video", 0, "the drops of the fourth flavour"},
    {"MS_Sound_0.png", "1", 0, true, "video", 0, "the menu's sound switch, off"},
    {"Wiggle.mp3", "2", 0, false, "video", 5, "a locked item touched (seed 5: the bot drags the meat before the oil)"},
    {"Host_HouseAd.png", "1", 0, false, "all", 0, "the house card over level selection (--ads all)"},
    {"Host_*", "3", 0, false, "video", 0, "the rewarded video that opens level 3: picture, bar, close control"},
    {"*", "", 0, false, "video", 0, "the screens, stations and effects every level shows"},
};

// Files no autoplay run shows, with the reason; the sweep leaves them out. Names as in kShowing.
struct NeverShown {
    const char* name;
    const char* why;
};
const NeverShown kNeverShown[] = {
    {"Host_Gate*",
     "the parental gate (panel, slots, star) opens only from the menu's more-apps control, which the "
     "bot never touches (it would leave the game for a web page); the overlay host's tests show it"},
    {"Host_Key_*", "the gate's keypad: as Host_Gate*"},
    {"Host_Word_*", "the number the gate spells in words: as Host_Gate*"},
    {"AppIcon.png", "the window's icon, read only when a window opens; the sweep's runs are headless"},
    {"Band_*",
     "the bands beside the design, shown only in a window of another shape than the sweep's 3:5 one; "
     "the screen fit's tests show them"},
};

bool nameMatches(const std::string& pattern, const std::string& file) {
    if (!pattern.empty() && pattern.back() == '*') return file.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
    return file == pattern;
}

// The pictures only one screen shows, from the scene table, in the runs of the levels that reach it.
const std::vector<Showing>& screensShowing() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const game::SceneRoute& r : game::sceneRoutes())
            if (r.ownPictures) out.push_back(std::string(r.ownPictures) + "*");
        return out;
    }();
    static const std::vector<Showing> rows = [] {
        std::vector<Showing> out;
        size_t i = 0;
        for (const game::SceneRoute& r : game::sceneRoutes())
            if (r.ownPictures)
                out.push_back({names[i++].c_str(), r.reachedOn ? r.reachedOn : "", 0, false, "video", 0, r.screen});
        return out;
    }();
    return rows;
}

const Showing& showingOf(const std::string& file) {
    for (const Showing& s : kShowing)
        if (s.name != kShowing[std::size(kShowing) - 1].name && nameMatches(s.name, file)) return s;
    for (const Showing& s : screensShowing())
        if (nameMatches(s.name, file)) return s;
    return kShowing[std::size(kShowing) - 1];
}

bool neverShown(const std::string& file) {
    return std::any_of(std::begin(kNeverShown), std::end(kNeverShown),
                       [&](const NeverShown& n) { return nameMatches(n.name, file); });
}

std::vector<std::string> manifest(const char* list) {
    std::vector<std::string> names;
    std::ifstream in(std::string(PP_SOURCE_DIR) + "/assets/manifest/" + list);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') names.push_back(line);
    return names;
}

// The assets the build makes, from their sources: a PNG for every SVG under assets/images/ (its
// folders included), the sounds and particle files of the manifest's other lists. Not the built folder's listing,
// which also holds its image list (images.txt, the copy of the manifest the background loading
// reads; no asset) and whatever an older build left there.
std::vector<std::string> builtAssets() {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(std::string(PP_SOURCE_DIR) + "/assets/images"))
        if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path().stem().string() + ".png");
    for (const auto& e : fs::directory_iterator(std::string(PP_SOURCE_DIR) + "/assets/manifest")) {
        const std::string list = e.path().filename().string();
        if (list == "images.txt" || e.path().extension() != ".txt") continue;
        for (const std::string& f : manifest(list.c_str())) files.push_back(f);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The table follows the assets: every name it gives is an asset (each unshown name, or prefix, at
// least one), every asset is in the built folder, and so is every image the manifest names.
TEST(FaultSweepTable, NamesOnlyAssetsAndEveryAssetIsBuilt) {
    const std::vector<std::string> assets = builtAssets();
    auto isAsset = [&](const std::string& f) { return std::binary_search(assets.begin(), assets.end(), f); };
    for (const Showing& s : kShowing) {
        if (std::string(s.name).back() == '*') continue;
        EXPECT_TRUE(isAsset(s.name)) << s.name << " is in the table but no asset";
    }
    for (const NeverShown& n : kNeverShown) {
        EXPECT_TRUE(
            std::any_of(assets.begin(), assets.end(), [&](const std::string& f) { return nameMatches(n.name, f); }))
            << n.name << " is listed but no asset has that name";
    }
    for (const Showing& s : screensShowing()) {
        EXPECT_TRUE(
            std::any_of(assets.begin(), assets.end(), [&](const std::string& f) { return nameMatches(s.name, f); }))
            << s.what << "'s pictures " << s.name << " (the scene table) name no asset";
    }
    for (const std::string& f : assets)
        EXPECT_TRUE(fs::is_regular_file(fs::path(PP_ASSET_DIR) / f)) << f << " is not built";
    const std::vector<std::string> images = manifest("images.txt");
    EXPECT_FALSE(images.empty());
    for (const std::string& f : images) EXPECT_TRUE(isAsset(f)) << f << " of images.txt has no source";
    EXPECT_EQ(std::string(kShowing[std::size(kShowing) - 1].name), "*");
}

// Every built asset in turn, missing, empty or garbage by turns, in the run its row names (run by the
// `long` label's faults_every_asset_file).
TEST_F(Faults, DISABLED_EveryAssetFileInTurn) {
    const std::vector<std::string> files = builtAssets();
    const Damage kinds[] = {Damage::Missing, Damage::Empty, Damage::Garbage};
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& f = files[i];
        if (neverShown(f)) continue;
        const Showing& s = showingOf(f);
        Fault fault{kinds[i % 3], f, *s.levels ? s.levels : std::to_string(i % 4 + 1)};
        fault.flavour = s.flavour;
        fault.soundOff = s.soundOff;
        fault.ads = s.ads;
        fs::remove_all(data_);  // a new install each time: levels 3 and 4 locked, opened by the video
        fs::create_directories(data_);
        const fs::path keep = root_ / "kept";
        fs::copy_file(assets_ / f, keep, fs::copy_options::overwrite_existing);
        SCOPED_TRACE(f + " (" + s.what + ", levels " + fault.levels + ")");
        playsThrough(fault, s.seed ? s.seed : 100 + i);
        fs::copy_file(keep, assets_ / f, fs::copy_options::overwrite_existing);
    }
}

// A damaged settings file is kept aside, not lost; the new one is whole again.
TEST_F(Faults, ACorruptSettingsFileIsKeptAsideAndWrittenAnew) {
    damage({Damage::SettingsCorrupt, "settings.xml", "1"});
    ASSERT_EQ(play({Damage::SettingsCorrupt, "settings.xml", "1"}, 4), 0);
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
