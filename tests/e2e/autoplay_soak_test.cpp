// The soak: an hour of virtual time of the autoplay bot playing all four levels again and again in
// the program's own run (label `long`: soak_one_hour). Memory stays flat: at the first frame of
// every loading screen the counted objects and cached textures are the same, and memory grows by
// less than 8 MiB from the end of the first ten minutes to the end of the hour: resident memory, or
// in the sanitizer build the heap in use (its resident memory also holds the freed blocks it keeps
// back to catch a use after free, and grows with them up to its quarantine's size).
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator statistics (its public interface; GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "bot/AutoplayBot.h"
#include "engine/scene/Node.h"
#include "game/screens/LoadingScreen.h"
#include "tests/e2e/autoplay_support.h"

namespace whole_test {
namespace {

long memoryKiB() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return residentKiB();
#endif
}

TEST(AutoplaySoak, DISABLED_AnHourOfAutoplayLoopsKeepsMemoryFlat) {
    constexpr uint64_t kMinute = 60 * 60;
    std::vector<Counts> atLoading;
    std::vector<long> resident;  // KiB (memoryKiB), once a virtual minute
    uint64_t frame = 0;
    eng::Node* seen = nullptr;
    bot::BotProgram program;
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("pp-soak-" + std::to_string(::getpid()));
    struct Removed {
        std::filesystem::path p;
        ~Removed() {
            std::error_code ec;
            std::filesystem::remove_all(p, ec);
        }
    } removed{data};
    const int status =
        runProgram({"--seconds", "3600", "--seed", "31", "--autoplay-loop", "--data", data.string()}, program, [&] {
            ++frame;
            eng::Node* screen = bot::runningScreen();
            if (screen != seen && dynamic_cast<game::LoadingScreen*>(screen)) atLoading.push_back(countsNow());
            seen = screen;
            if (frame % kMinute == 0) resident.push_back(memoryKiB());
        });
    ASSERT_EQ(status, 0);
    ASSERT_NE(program.player(), nullptr);
    EXPECT_EQ(program.player()->failure(), "");
    EXPECT_GE(program.player()->rounds(), 5);
    ASSERT_GE(atLoading.size(), 3u);
    for (size_t i = 2; i < atLoading.size(); ++i) EXPECT_EQ(atLoading[i], atLoading[1]) << "loading screen " << i;
    ASSERT_EQ(resident.size(), 60u);
    std::printf("soak: %d rounds of four levels; memory %ld KiB at 10 min, %ld KiB at 60 min, peak %ld KiB\n",
                program.player()->rounds(), resident[9], resident.back(),
                *std::max_element(resident.begin(), resident.end()));
    std::printf("soak: memory KiB every 10 min:");
    for (size_t i = 9; i < resident.size(); i += 10) std::printf(" %ld", resident[i]);
    std::printf("\n");
    EXPECT_LT(resident.back() - resident[9], 8 * 1024);
}

}  // namespace
}  // namespace whole_test
