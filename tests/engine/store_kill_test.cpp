// Fault injection: a writer flushing the store is killed with SIGKILL at random moments, over and
// over; the file must always open and hold one whole version, never nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/storage/KeyValueStore.h"

namespace eng {
namespace {

#ifdef PP_STORE_FLUSHER
constexpr const char* kFlusher = PP_STORE_FLUSHER;
#else
constexpr const char* kFlusher = nullptr;
#endif

constexpr int kPadding = 200;  // as written by the helper

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Starts the helper on `folder`; returns its pid and the read end of its progress pipe.
pid_t startFlusher(const std::string& folder, int& progress) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execl(kFlusher, kFlusher, folder.c_str(), fd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    progress = fds[0];
    return pid;
}

// What is wrong with the store on disk, or "" when it holds one whole version.
std::string checkStore(const std::string& folder) {
    if (exists(folder + "/settings.xml.corrupt-1")) return "the file was damaged and moved aside";
    KeyValueStore s(folder);
    const float value = s.getFloat("value", -1);
    if (value != 1.0f && value != 2.0f) return "value is " + std::to_string(value);
    if (s.getBool("odd", value == 1.0f) != (value == 2.0f)) return "value and its marker disagree";
    for (int i = 0; i < kPadding; ++i) {
        if (s.getFloat("padding_" + std::to_string(i), -1) != float(i))
            return "padding " + std::to_string(i) + " lost";
    }
    return "";
}

TEST(StoreKill, EveryKillLeavesOneWholeVersion) {
    if (!kFlusher) GTEST_SKIP() << "the store_flusher helper is not built";
    char tmpl[] = "/tmp/pp-store-kill-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string folder = tmpl;
    {
        KeyValueStore seed(folder);
        for (int i = 0; i < kPadding; ++i) seed.setFloat("padding_" + std::to_string(i), float(i));
        seed.setFloat("value", 1.0f);
        seed.setBool("odd", false);
        ASSERT_TRUE(seed.flush());
    }

    std::mt19937 rng(20240601);
    const int kKills = 250;
    int kills = 0, failures = 0, midWrite = 0;
    for (int round = 0; round < kKills; ++round) {
        int progress = -1;
        const pid_t pid = startFlusher(folder, progress);
        ASSERT_GT(pid, 0);
        // Let it finish a random number of flushes (none included), then strike somewhere in the
        // next one: after a random spin, since a flush takes about as long as the spin can run.
        const int flushes = static_cast<int>(rng() % 4);
        bool alive = true;
        for (int i = 0; i < flushes && alive; ++i) {
            char c;
            alive = read(progress, &c, 1) == 1;
        }
        volatile unsigned spin = rng() % 200000;
        while (spin > 0) spin = spin - 1;
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(progress);
        if (!alive || !WIFSIGNALED(status)) {
            ADD_FAILURE() << "the helper ended by itself (status " << status << ")";
            ++failures;
            continue;
        }
        ++kills;
        midWrite += exists(folder + "/settings.xml.tmp-" + std::to_string(pid));
        const std::string fault = checkStore(folder);
        if (!fault.empty()) {
            ADD_FAILURE() << "after kill " << kills << ": " << fault;
            ++failures;
        }
    }
    std::printf("store kill test: %d kills, %d failures, %d killed while writing the temporary file\n", kills,
                failures, midWrite);
    EXPECT_EQ(kills, kKills);
    EXPECT_EQ(failures, 0);
    // Opening the store cleared what the killed writers left behind.
    KeyValueStore last(folder);
    EXPECT_EQ(std::system(("test \"$(ls -A '" + folder + "')\" = settings.xml").c_str()), 0);
    std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
}  // namespace eng
