// The autoplay bot plays the whole game in-process from the splash screen: every level through its
// chain of stations, locked levels opened by the rewarded video, home and out through the exit
// popup's Yes. Every screen gives back what it held: at the first frame of each loading screen the
// counted objects and the cached textures are what they were at the first one.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "bot/AutoplayBot.h"
#include "bot/BotProgram.h"
#include "engine/base/Random.h"
#include "engine/render/ImageCodec.h"
#include "engine/scene/Node.h"
#include "game/screens/LoadingScreen.h"
#include "tests/e2e/autoplay_support.h"

namespace whole_test {
namespace {

// The stations of each level, in the order a child meets them.
const std::map<int, std::vector<std::string>> kChains = {
    {1, {"FryRecipeView", "TosterView", "ColdDrinkView", "EatingView"}},
    {2, {"FryRecipeView", "TosterView", "ColdDrinkView", "EatingView"}},
    {3, {"FryRecipeView", "SandwichView", "TosterView", "ColdDrinkView", "EatingView"}},
    {4, {"FryRecipeView", "HotDogView", "TosterView", "ColdDrinkView", "EatingView"}},
};

// The stations completed in `level`, each once, in the order first completed.
std::vector<std::string> firstCompletions(const std::vector<std::string>& stations, int level) {
    const std::string prefix = "level " + std::to_string(level) + ": ";
    std::vector<std::string> out;
    for (const std::string& s : stations) {
        if (s.rfind(prefix, 0) != 0) continue;
        const std::string name = s.substr(prefix.size());
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
    return out;
}

struct Playthrough {
    uint64_t seed;
    std::vector<int> levels;  // empty: all four
};
void PrintTo(const Playthrough& p, std::ostream* os) { *os << "seed " << p.seed; }

class AutoplayPlaythrough : public ::testing::TestWithParam<Playthrough> {};

TEST_P(AutoplayPlaythrough, PlaysEveryLevelAndEveryScreenGivesBackWhatItHeld) {
    Playthrough p = GetParam();
    const bool all = p.levels.empty();
    WholeGame game(p.seed);
    bot::AutoplayBot::Options o;
    o.seed = p.seed;
    o.levels = p.levels;
    bot::AutoplayBot player(o);

    std::vector<Counts> atLoading;
    eng::Node* seen = nullptr;
    const int status = game.drive([&](int& s) { return player.everyFrame(s); }, 60ull * 60 * 30,
                                  [&] {
                                      eng::Node* screen = bot::runningScreen();
                                      if (screen != seen && dynamic_cast<game::LoadingScreen*>(screen))
                                          atLoading.push_back(countsNow());
                                      seen = screen;
                                  });

    ASSERT_EQ(status, 0) << player.summary();
    if (all) p.levels = {1, 2, 3, 4};
    EXPECT_TRUE(player.succeeded());
    EXPECT_TRUE(game.runner().ended()) << "the game was left through the exit popup's Yes";
    EXPECT_EQ(player.levelsCompleted(), static_cast<int>(p.levels.size()));
    for (int level : p.levels)
        EXPECT_EQ(firstCompletions(player.completedStations(), level), kChains.at(level)) << "level " << level;

    // Splash, menu, level selection, frying first; then back home at the end.
    const std::vector<int>& route = player.route();
    ASSERT_GE(route.size(), 5u);
    EXPECT_EQ(std::vector<int>(route.begin(), route.begin() + 3), (std::vector<int>{1, 2, 6}));
    EXPECT_EQ(std::vector<int>(route.end() - 2, route.end()), (std::vector<int>{2, 1}));
    for (int level : {3, 4}) {
        if (std::find(p.levels.begin(), p.levels.end(), level) != p.levels.end()) {
            EXPECT_TRUE(game::loadBool(level == 3 ? game::kKeyLevel3Open : game::kKeyLevel4Open)) << level;
        }
    }

    ASSERT_GE(atLoading.size(), 4u);
    for (size_t i = 1; i < atLoading.size(); ++i) EXPECT_EQ(atLoading[i], atLoading[0]) << "loading screen " << i;
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoplayPlaythrough, ::testing::Values(Playthrough{11, {}}, Playthrough{12, {3, 1}}),
                         [](const auto& info) { return "Seed" + std::to_string(info.param.seed); });

// The bot with a palm resting through every gesture plays the very game it plays without one: same
// route, same stations, same length, every level completed.
// A screen added to the scene table needs a planner in the bot's table (bot/AutoplayBot.cpp).
TEST(AutoplayBot, HasAPlannerForEveryScreenOfTheSceneTable) {
    for (const std::string& screen : bot::AutoplayBot::screensWithoutPlanner())
        ADD_FAILURE() << "the bot's planner table (AutoplayBot::plannerOf) lacks " << screen;
}

TEST(AutoplayBot, APalmRestingThroughEveryGestureChangesNothingInPlay) {
    struct Run {
        int status = -1;
        std::vector<int> route;
        std::vector<std::string> stations;
        uint64_t frames = 0;
        int gestures = 0, palmGestures = 0, palmMoves = 0;
    };
    auto play = [](bool palm) {
        WholeGame game(5);
        bot::AutoplayBot::Options o;
        o.seed = 5;
        o.palm = palm;
        bot::AutoplayBot player(o);
        Run r;
        r.status = game.drive([&](int& s) { return player.everyFrame(s); }, 60ull * 60 * 30);
        r.route = player.route();
        r.stations = player.completedStations();
        r.frames = player.frames();
        r.gestures = player.gestures();
        r.palmGestures = player.palmGestures();
        r.palmMoves = player.palmMoves();
        return r;
    };
    const Run alone = play(false);
    const Run palm = play(true);
    ASSERT_EQ(alone.status, 0);
    ASSERT_EQ(palm.status, 0);
    EXPECT_EQ(palm.route, alone.route);
    EXPECT_EQ(palm.stations, alone.stations);
    EXPECT_EQ(palm.frames, alone.frames);
    EXPECT_EQ(palm.gestures, alone.gestures);
    EXPECT_EQ(alone.palmGestures, 0);
    EXPECT_EQ(palm.palmGestures, palm.gestures);  // the palm was down at every lift
    EXPECT_GT(palm.palmMoves, palm.gestures);
}

TEST(AutoplayBot, DrawsNothingFromTheGamesRandomStream) {
    eng::seedRandom(7);
    const uint32_t expected = eng::Random(7).next();
    eng::seedRandom(7);
    bot::AutoplayBot::Options o;
    o.seed = 7;
    bot::AutoplayBot player(o);
    EXPECT_EQ(eng::gameRandom().next(), expected);
}

TEST(AutoplayBot, AScreenWithNoWayOnEndsTheRunWithAFailureNamingIt) {
    WholeGame game(3, 99);  // a loading screen towards a code that names no screen never leaves
    bot::AutoplayBot::Options o;
    o.screenLimitSeconds = 12;
    bot::AutoplayBot player(o);
    const int status = game.drive([&](int& s) { return player.everyFrame(s); }, 60 * 60);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(player.succeeded());
    EXPECT_EQ(player.failure(), "no way on from LoadingScreen");
}

// A soak plays the levels round after round until --seconds ends the run, however long that is: the
// hour one playthrough may take is no limit on it.
TEST(AutoplayBot, ALoopPlaysOnPastAnHourUntilTheRunsSeconds) {
    bot::BotProgram program;
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("pp-loop-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    const int status =
        runProgram({"--seconds", "3700", "--seed", "3", "--autoplay-loop", "--data", data.string()}, program);
    std::filesystem::remove_all(data);
    EXPECT_EQ(status, 0);
    ASSERT_NE(program.player(), nullptr);
    EXPECT_EQ(program.player()->failure(), "");
    EXPECT_GT(program.player()->rounds(), 1) << "played round after round";
}

struct LevelsCase {
    const char* text;
    bool ok;
    std::vector<int> levels;
};
const LevelsCase kLevelsCases[] = {
    {"1,2,3,4", true, {1, 2, 3, 4}},
    {"3", true, {3}},
    {"4,1", true, {4, 1}},
    {"", false, {}},
    {"0", false, {}},
    {"5", false, {}},
    {"1,1", false, {}},
    {"1,", false, {}},
    {",1", false, {}},
    {"12", false, {}},
    {"1;2", false, {}},
    {"one", false, {}},
};

TEST(AutoplayBot, ReadsTheListOfLevels) {
    for (const LevelsCase& c : kLevelsCases) {
        std::vector<int> out = {9};
        EXPECT_EQ(bot::AutoplayBot::parseLevels(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.levels : std::vector<int>{9}) << c.text;
    }
}

}  // namespace
}  // namespace whole_test

namespace whole_test {
namespace {

// The animated preview of a recording: made from the recorded frames when ImageMagick's convert is
// there; refused with a reason when there are no frames.
TEST(AutoplayPreview, IsAGifMadeFromTheRecordedFrames) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("pp-preview-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string note;
    EXPECT_FALSE(bot::BotProgram::writePreview(dir.string(), 10, note));
    EXPECT_NE(note.find("no recorded frames"), std::string::npos) << note;

    for (int i = 0; i < 5; ++i) {
        std::vector<unsigned char> rgba(16 * 16 * 4, static_cast<unsigned char>(40 * i));
        const std::vector<unsigned char> png = eng::encodePng(16, 16, rgba.data());
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", i * 6);
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    const bool made = bot::BotProgram::writePreview(dir.string(), 3, note);
    if (!made && note.find("not found") != std::string::npos) {
        fs::remove_all(dir);
        GTEST_SKIP() << note;
    }
    ASSERT_TRUE(made) << note;
    std::ifstream gif(dir / "preview.gif", std::ios::binary);
    char head[6] = {};
    gif.read(head, 6);
    EXPECT_EQ(std::string(head, 6), "GIF89a");
    EXPECT_NE(note.find("(3 frames)"), std::string::npos) << note;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace whole_test
