// The store across processes. Fault injection: a writer playing launches and unlocks on the store
// is killed with SIGKILL at random moments, over and over; the file must always open and hold one
// whole version, never nothing, with every key of the seed (a host's entry among them) still there.
// And two copies of the game on one folder, setting keys of their own, lose none of each other's;
// nor does a run killed over and over beside a second copy and a program that keeps taking the
// lock, with links planted at the temporary names pointing out of the folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"

namespace eng {
namespace {

#ifdef PP_STORE_FLUSHER
constexpr const char* kFlusher = PP_STORE_FLUSHER;
#else
constexpr const char* kFlusher = nullptr;
#endif

constexpr int kPadding = 200;
constexpr const char* kHostEntry = "<array><integer>3</integer><string>a &amp; b</string></array>";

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
    std::ifstream file(folder + "/settings.xml");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (text.find(std::string("<key>host</key>\n    ") + kHostEntry) == std::string::npos)
        return "the host's entry is lost";
    KeyValueStore s(folder);
    if (s.getFloat("AdScaleRatio") != 1.0f) return "the ratio is lost";
    const float value = s.getFloat("value", -1);
    if (value != 1.0f && value != 2.0f) return "value is " + std::to_string(value);
    if (s.getBool("odd", value == 1.0f) != (value == 2.0f)) return "value and its marker disagree";
    for (int i = 0; i < kPadding; ++i) {
        if (s.getFloat("padding_" + std::to_string(i), -1) != float(i)) return "padding " + std::to_string(i) + " lost";
    }
    return "";
}

TEST(StoreKill, EveryKillLeavesOneWholeVersion) {
    if (!kFlusher) GTEST_SKIP() << "the store_flusher helper is not built";
    char tmpl[] = "/tmp/pp-store-kill-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string folder = tmpl;
    {
        std::ofstream seed(folder + "/settings.xml");
        seed << "<plist><dict><key>value</key><real>1</real><key>odd</key><false/>"
             << "<key>AdScaleRatio</key><real>1</real><key>host</key>" << kHostEntry;
        for (int i = 0; i < kPadding; ++i) seed << "<key>padding_" << i << "</key><real>" << i << "</real>";
        seed << "</dict></plist>";
    }
    ASSERT_TRUE(KeyValueStore(folder).flush());  // in the store's own layout
    ASSERT_EQ(checkStore(folder), "");

    std::mt19937 rng(20240601);
    const int kKills = 1000;
    int kills = 0, failures = 0, midWrite = 0, duringLaunch = 0;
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
        duringLaunch += flushes == 0;  // the helper's first write is a launch's, then three unlocks
        midWrite += exists(folder + "/settings.xml.tmp-" + std::to_string(pid));
        const std::string fault = checkStore(folder);
        if (!fault.empty()) {
            ADD_FAILURE() << "after kill " << kills << ": " << fault;
            ++failures;
        }
    }
    std::printf(
        "store kill test: %d kills (%d aimed at a launch, %d at an unlock), %d failures, %d killed while "
        "writing the temporary file\n",
        kills, duringLaunch, kills - duringLaunch, failures, midWrite);
    EXPECT_EQ(kills, kKills);
    EXPECT_EQ(failures, 0);
    // Opening the store cleared what the killed writers left behind.
    KeyValueStore last(folder);
    EXPECT_EQ(std::system(("test \"$(ls -A '" + folder + "')\" = settings.xml").c_str()), 0);
    std::system(("rm -rf '" + folder + "'").c_str());
}

// Runs the helper's key mode; returns its pid.
pid_t startKeys(const std::string& folder, const char* prefix, int rounds, int in, int out) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string r = std::to_string(rounds), i = std::to_string(in), o = std::to_string(out);
        execl(kFlusher, kFlusher, "--keys", folder.c_str(), prefix, r.c_str(), i.c_str(), o.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

TEST(StoreCopies, TwoProcessesSettingKeysOfTheirOwnLoseNoneOfEachOthers) {
    if (!kFlusher) GTEST_SKIP() << "the store_flusher helper is not built";
    constexpr int kRounds = 200;
    struct Row {
        const char* name;
        bool inTurn;  // strictly alternating, each writing right after the other; else both at once
    };
    for (const Row& r : {Row{"in turn", true}, Row{"at once", false}}) {
        SCOPED_TRACE(r.name);
        char tmpl[] = "/tmp/pp-store-copies-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        const std::string folder = tmpl;
        int aToB[2], bToA[2];
        ASSERT_EQ(pipe(aToB), 0);
        ASSERT_EQ(pipe(bToA), 0);
        const pid_t a = startKeys(folder, "a", kRounds, r.inTurn ? bToA[0] : -1, r.inTurn ? aToB[1] : -1);
        const pid_t b = startKeys(folder, "b", kRounds, r.inTurn ? aToB[0] : -1, r.inTurn ? bToA[1] : -1);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        if (r.inTurn) {
            ASSERT_EQ(write(bToA[1], "x", 1), 1);  // a goes first
        }
        for (const pid_t pid : {a, b}) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        for (int fd : {aToB[0], aToB[1], bToA[0], bToA[1]}) close(fd);
        KeyValueStore s(folder);
        int present = 0;
        for (const char* prefix : {"a", "b"}) {
            for (int i = 0; i < kRounds; ++i) present += s.getBool(std::string(prefix) + "_" + std::to_string(i));
        }
        std::printf("store copies (%s): %d of %d keys present\n", r.name, present, 2 * kRounds);
        EXPECT_EQ(present, 2 * kRounds);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
}

// Starts the helper with `args` (after the program's name), a link planted at the temporary name
// the child will use before it starts; returns its pid.
pid_t startWith(const std::vector<std::string>& args, const std::string& plantAt = "",
                const std::string& pointingTo = "") {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!plantAt.empty()) {
            const std::string link = plantAt + std::to_string(getpid());
            if (::symlink(pointingTo.c_str(), link.c_str()) != 0) _exit(126);
        }
        std::vector<char*> argv{const_cast<char*>(kFlusher)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(kFlusher, argv.data());
        _exit(127);
    }
    return pid;
}

// `kills` runs killed while unlocking, beside a second copy setting keys of its own (one a kill)
// and another program taking the lock again and again. Every unlock a run reported, every key of
// the second copy and the host's entry are in the file at the end; the file the planted links
// point to is never written.
void killsBesideACopyAndALockHolder(int kills) {
    char tmpl[] = "/tmp/pp-store-crowd-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string folder = tmpl;
    const std::string outside = folder + "-outside";
    { std::ofstream(outside) << "not the store's"; }
    {
        std::ofstream seed(folder + "/settings.xml");
        seed << "<plist><dict><key>host</key>" << kHostEntry << "</dict></plist>";
    }
    int pace[2];
    ASSERT_EQ(pipe(pace), 0);
    const pid_t copy = startWith({"--keys", folder, "b", std::to_string(kills), std::to_string(pace[0]), "-1"});
    const pid_t holder = startWith({"--hold", folder, "7"});
    ASSERT_GT(copy, 0);
    ASSERT_GT(holder, 0);
    close(pace[0]);
    std::mt19937 rng(20270102);
    long reported = 0;
    int lost = 0, journaled = 0;
    for (int round = 0; round < kills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = startWith({"--unlocks", folder, std::to_string(fds[1]), std::to_string(reported)},
                                    folder + "/settings.xml.tmp-", outside);
        ASSERT_GT(pid, 0);
        close(fds[1]);
        const int flushes = static_cast<int>(rng() % 4);
        for (int i = 0; i < flushes; ++i) {
            char c;
            if (read(fds[0], &c, 1) != 1) break;
            ++reported;
        }
        volatile unsigned spin = rng() % 200000;
        while (spin > 0) spin = spin - 1;
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the run ended by itself (status " << status << ")";
        char c;
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        while (read(fds[0], &c, 1) == 1) ++reported;  // reported before the kill struck
        close(fds[0]);
        journaled += exists(folder + "/settings.xml.journal-" + std::to_string(pid));
        ASSERT_EQ(write(pace[1], "x", 1), 1);  // the second copy's next key
        // The next launch sees every unlock reported so far.
        KeyValueStore next(folder);
        for (long n = 0; n < reported; ++n) lost += !next.getBool("unlock_" + std::to_string(n));
    }
    close(pace[1]);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    int status = 0;
    ASSERT_EQ(waitpid(copy, &status, 0), copy);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    KeyValueStore last(folder);  // the lock free now: every journal left is written
    EXPECT_FALSE(last.pending());
    KeyValueStore onDisk(folder);
    long onDiskUnlocks = 0;
    int copyKeys = 0;
    for (long n = 0; n < reported; ++n) onDiskUnlocks += onDisk.getBool("unlock_" + std::to_string(n));
    for (int i = 0; i < kills; ++i) copyKeys += onDisk.getBool("b_" + std::to_string(i));
    std::ifstream file(folder + "/settings.xml");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::ifstream outsideFile(outside);
    const std::string outsideText{std::istreambuf_iterator<char>(outsideFile), std::istreambuf_iterator<char>()};
    std::printf(
        "store kills beside a copy and a lock holder: %d kills, %ld unlocks reported, %d lost at the next launch, "
        "%ld of them in the file at the end, %d runs left a journal, %d of %d keys of the second copy\n",
        kills, reported, lost, onDiskUnlocks, journaled, copyKeys, kills);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(onDiskUnlocks, reported);
    EXPECT_EQ(copyKeys, kills);
    EXPECT_NE(text.find(std::string("<key>host</key>\n    ") + kHostEntry), std::string::npos) << "the host's entry";
    EXPECT_EQ(outsideText, "not the store's");
    EXPECT_EQ(std::system(("test \"$(ls -A '" + folder + "')\" = settings.xml").c_str()), 0);
    std::system(("rm -rf '" + folder + "' '" + outside + "'").c_str());
}

TEST(StoreKill, RunsKilledBesideACopyAndALockHolderLoseNothing) {
    if (!kFlusher) GTEST_SKIP() << "the store_flusher helper is not built";
    killsBesideACopyAndALockHolder(60);
}

// The long run (store_kill_crowd_long, labelled long).
TEST(StoreKill, DISABLED_ThousandRunsKilledBesideACopyAndALockHolderLoseNothing) {
    if (!kFlusher) GTEST_SKIP() << "the store_flusher helper is not built";
    killsBesideACopyAndALockHolder(1000);
}

}  // namespace
}  // namespace eng
