// The image list the background loader walks (assets/manifest/images.txt) is in the order a
// playthrough first shows its pictures, then the pictures it never showed in name order. The loader
// decodes ahead only what fits in its budget, in the list's order: in name order, the first
// pictures held would be those of whatever screen sorts first, and the menu's own would be decoded
// in the frame that builds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bot/AutoplayBot.h"
#include "engine/render/TextureCache.h"
#include "tests/e2e/autoplay_support.h"

namespace whole_test {
namespace {

const std::string kList = "assets/manifest/images.txt";

std::vector<std::string> listed() {
    std::ifstream in(std::string(PP_SOURCE_DIR) + "/" + kList);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() != '#') lines.push_back(line);
    return lines;
}

// Every picture the cache loads in a whole playthrough (seed 1, all four levels), in the order of
// its first load.
std::vector<std::string> firstShown() {
    std::vector<std::string> order;
    std::set<std::string> seen;
    eng::TextureCache::instance().setLoadObserver([&](const std::string& file) {
        if (seen.insert(file).second) order.push_back(file);
    });
    {
        WholeGame game(1);
        bot::AutoplayBot::Options o;
        o.seed = 1;
        bot::AutoplayBot player(o);
        const int status = game.drive([&](int& s) { return player.everyFrame(s); }, 60ull * 60 * 30);
        EXPECT_EQ(status, 0) << player.summary();
        EXPECT_EQ(player.levelsCompleted(), 4);
    }
    eng::TextureCache::instance().setLoadObserver({});
    return order;
}

TEST(ImageList, IsInTheOrderAPlaythroughFirstShowsItsPictures) {
    const std::vector<std::string> list = listed();
    ASSERT_FALSE(list.empty()) << kList << " is missing or empty";
    const std::set<std::string> names(list.begin(), list.end());

    std::vector<std::string> wanted;
    for (const std::string& file : firstShown())
        if (names.count(file) > 0) wanted.push_back(file);
    ASSERT_GT(wanted.size(), list.size() / 2) << "the playthrough showed few of the listed pictures";
    std::vector<std::string> rest;
    const std::set<std::string> shown(wanted.begin(), wanted.end());
    for (const std::string& file : names)
        if (shown.count(file) == 0) rest.push_back(file);
    wanted.insert(wanted.end(), rest.begin(), rest.end());

    if (list == wanted) return;
    const auto differ = std::mismatch(list.begin(), list.end(), wanted.begin());
    const std::string proposal = ::testing::TempDir() + "images.txt";
    {
        std::ofstream out(proposal);
        for (const std::string& file : wanted) out << file << "\n";
    }
    ADD_FAILURE() << kList << " is not in the order the game first shows its pictures: line "
                  << (differ.first - list.begin()) + 1 << " is " << *differ.first << ", the playthrough wants "
                  << *differ.second << " there. The list it wants is in " << proposal << ": copy it to " << kList
                  << " (tools/art/make_images.py keeps the order it finds).";
}

}  // namespace
}  // namespace whole_test
