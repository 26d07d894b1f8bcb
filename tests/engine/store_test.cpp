// The persistent key-value store: values, the file on disk, damaged files and unwritable folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/diagnostics/Trace.h"
#include "engine/storage/KeyValueStore.h"

namespace eng {
namespace {

std::string readText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

class Store : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pp-store-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        sink_ = addLogSink([](void* user, const char* text, const char*, LogPriority,
                              bool) { static_cast<Store*>(user)->log_.push_back(text); },
                           this);
    }
    void TearDown() override {
        removeLogSink(sink_);
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string file() const { return dir_ + "/settings.xml"; }
    int logged(const std::string& part) const {
        int n = 0;
        for (const auto& l : log_) n += l.find(part) != std::string::npos;
        return n;
    }

    std::string dir_;
    int sink_ = 0;
    std::vector<std::string> log_;
};

TEST_F(Store, BoolsAndFloatsSurviveAReopen) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        std::string key;
        std::optional<bool> b;
        float f = 0;
    };
    const std::vector<Row> rows = {
        {"FirstLaunch", true},
        {"isLevel3_Open", false},
        {"AdScaleRatio", std::nullopt, 1.0f},
        {"tenth", std::nullopt, 0.1f},
        {"negative", std::nullopt, -2.5f},
        {"tiny", std::nullopt, 1e-38f},
        {"huge", std::nullopt, 3.4028235e38f},
        {"infinite", std::nullopt, -inf},
        {"markup <a & b> \"q\" 'a'", true},
        {"gr\xc3\xbc\xc3\x9f", std::nullopt, 7.0f},  // UTF-8
        {" ", true},
        {"", std::nullopt, 2.0f},
        {"tab\tline\nreturn\r", false},
        {"control \x01\x1f", true},
    };
    {
        KeyValueStore s(dir_);
        for (const Row& r : rows) r.b ? s.setBool(r.key, *r.b) : s.setFloat(r.key, r.f);
        ASSERT_TRUE(s.flush());
    }
    KeyValueStore s(dir_);
    for (const Row& r : rows) {
        EXPECT_TRUE(s.has(r.key)) << r.key;
        if (r.b) {
            EXPECT_EQ(s.getBool(r.key, !*r.b), *r.b) << r.key;
        } else {
            EXPECT_EQ(s.getFloat(r.key, -1), r.f) << r.key;
        }
    }
    EXPECT_TRUE(log_.empty()) << log_.front();

    // Not-a-number is kept too.
    s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(s.flush());
    EXPECT_TRUE(std::isnan(KeyValueStore(dir_).getFloat("nan")));
}

TEST_F(Store, AbsentKeysAndOtherTypesGiveTheDefault) {
    KeyValueStore s(dir_);
    EXPECT_FALSE(s.has("FirstLaunch"));
    EXPECT_FALSE(s.getBool("FirstLaunch"));
    EXPECT_TRUE(s.getBool("FirstLaunch", true));
    EXPECT_EQ(s.getFloat("AdScaleRatio"), 0.0f);
    EXPECT_EQ(s.getFloat("AdScaleRatio", 2.5f), 2.5f);
    s.setBool("flag", true);
    s.setFloat("ratio", 1.0f);
    EXPECT_EQ(s.getFloat("flag", 9.0f), 9.0f);
    EXPECT_TRUE(s.getBool("ratio", true));
    EXPECT_FALSE(s.getBool("ratio", false));
    // A later write of the other type replaces the value.
    s.setFloat("flag", 3.0f);
    EXPECT_EQ(s.getFloat("flag"), 3.0f);
    EXPECT_FALSE(s.getBool("flag"));
}

TEST_F(Store, OnlyAFlushReachesTheDisk) {
    KeyValueStore s(dir_);
    s.setBool("isLevel3_Open", true);
    EXPECT_FALSE(KeyValueStore(dir_).has("isLevel3_Open"));
    ASSERT_TRUE(s.flush());
    EXPECT_TRUE(KeyValueStore(dir_).getBool("isLevel3_Open"));
    s.setBool("isLevel3_Open", false);
    s.setFloat("AdScaleRatio", 1.0f);
    ASSERT_TRUE(s.flush());
    KeyValueStore again(dir_);
    EXPECT_FALSE(again.getBool("isLevel3_Open", true));
    EXPECT_EQ(again.getFloat("AdScaleRatio"), 1.0f);
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::system(("test \"$(ls -A '" + dir_ + "')\" = settings.xml").c_str()), 0);
}

TEST_F(Store, FileIsAReadablePropertyList) {
    KeyValueStore s(dir_);
    s.setBool("FirstLaunch", true);
    s.setBool("isLevel4_Open", false);
    s.setFloat("AdScaleRatio", 1.0f);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(readText(file()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "    <key>AdScaleRatio</key>\n"
              "    <real>1</real>\n"
              "    <key>FirstLaunch</key>\n"
              "    <true/>\n"
              "    <key>isLevel4_Open</key>\n"
              "    <false/>\n"
              "</dict>\n"
              "</plist>\n");
    // Hand-written files with other layout and comments read as well.
    writeText(file(),
              "<plist><!-- edited --><dict><key>a</key> <real> 2.5 "
              "</real>\n<key>b</key><true></true></dict></plist>");
    KeyValueStore edited(dir_);
    EXPECT_EQ(edited.getFloat("a"), 2.5f);
    EXPECT_TRUE(edited.getBool("b"));
}

TEST_F(Store, DamagedFilesAreMovedAsideAndTheStoreStartsEmpty) {
    std::string valid;
    {
        KeyValueStore s(dir_);
        s.setBool("FirstLaunch", true);
        s.setFloat("AdScaleRatio", 1.0f);
        ASSERT_TRUE(s.flush());
        valid = readText(file());
    }
    std::string junk(600, '\0');
    std::mt19937 rng(7);
    for (char& c : junk) c = static_cast<char>(rng());
    struct Row {
        const char* name;
        std::string content;
    };
    const std::vector<Row> rows = {
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"truncated before the last tag", valid.substr(0, valid.rfind("</plist>"))},
        {"garbage", "FirstLaunch=true\nthis is not a store\n"},
        {"wrong type", "<plist><dict><key>FirstLaunch</key><string>yes</string></dict></plist>"},
        {"not a number", "<plist><dict><key>AdScaleRatio</key><real>one</real></dict></plist>"},
        {"key without value", "<plist><dict><key>FirstLaunch</key></dict></plist>"},
        {"value without key", "<plist><dict><true/></dict></plist>"},
        {"other root", "<settings><dict/></settings>"},
        {"empty file", ""},
        {"only whitespace", "\n\n  \n"},
        {"binary junk", junk},
    };
    int moved = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        writeText(file(), r.content);
        log_.clear();
        KeyValueStore s(dir_);
        EXPECT_FALSE(s.has("FirstLaunch"));
        EXPECT_FALSE(s.has("AdScaleRatio"));
        const std::string aside = file() + ".corrupt-" + std::to_string(++moved);
        EXPECT_FALSE(exists(file()));
        EXPECT_EQ(readText(aside), r.content) << "the damaged file is kept for inspection";
        EXPECT_EQ(logged(file()), 1);
        EXPECT_EQ(logged(aside), 1);
        // The store works again at once.
        s.setBool("FirstLaunch", true);
        ASSERT_TRUE(s.flush());
        EXPECT_TRUE(KeyValueStore(dir_).getBool("FirstLaunch"));
    }
}

TEST_F(Store, UnwritableFolderIsALoggedErrorAndValuesStayInMemory) {
    // The tests may run as root, which writes anywhere: a folder below a plain file cannot exist.
    writeText(dir_ + "/plain", "x");
    const std::string folder = dir_ + "/plain/pan-and-plate";
    KeyValueStore s(folder);
    EXPECT_TRUE(log_.empty());
    s.setBool("isLevel3_Open", true);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(logged(folder), 1);
    EXPECT_TRUE(s.getBool("isLevel3_Open"));
    // Every write flushes: the same failure is not repeated in the log.
    s.setFloat("AdScaleRatio", 1.0f);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(logged(folder), 1);
    EXPECT_EQ(s.getFloat("AdScaleRatio"), 1.0f);
}

TEST_F(Store, MakesItsFolderAtTheFirstFlush) {
    const std::string folder = dir_ + "/a/b/pan-and-plate";
    KeyValueStore s(folder);
    EXPECT_FALSE(exists(folder));
    s.setBool("FirstLaunch", true);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(s.filePath(), folder + "/settings.xml");
    EXPECT_TRUE(KeyValueStore(folder).getBool("FirstLaunch"));
}

TEST_F(Store, TemporaryFilesOfDeadWritersAreRemoved) {
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string stale = file() + ".tmp-" + std::to_string(dead);
    const std::string live = file() + ".tmp-" + std::to_string(getppid());
    const std::string other = file() + ".tmp-notapid";
    for (const auto& p : {stale, live, other}) writeText(p, "<plist>");
    KeyValueStore s(dir_);
    EXPECT_FALSE(exists(stale));
    EXPECT_TRUE(exists(live)) << "a running writer's file is left alone";
    EXPECT_TRUE(exists(other));
}

TEST_F(Store, KeysWithNulAreRefused) {
    KeyValueStore s(dir_);
    const std::string bad("a\0b", 3);
    s.setBool(bad, true);
    s.setFloat(bad, 1.0f);
    EXPECT_FALSE(s.has(bad));
    EXPECT_FALSE(s.has("a"));
    EXPECT_EQ(logged("NUL"), 2);
}

TEST_F(Store, WritesAndFlushesAreTraced) {
    Trace& trace = Trace::instance();
    trace.clear();
    trace.keepInMemory(true);
    KeyValueStore s(dir_);
    s.setBool("FirstLaunch", true);
    s.setFloat("AdScaleRatio", 1.0f);
    s.flush();
    trace.keepInMemory(false);
    const std::vector<std::string> expected = {
        "\"ev\":\"store\",\"key\":\"FirstLaunch\",\"value\":true}",
        "\"ev\":\"store\",\"key\":\"AdScaleRatio\",\"value\":1",
        "\"ev\":\"flush\"}",
    };
    ASSERT_EQ(trace.lines().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(trace.lines()[i].find(expected[i]), std::string::npos) << trace.lines()[i];
    }
    trace.clear();
}

TEST(StoreFolder, ComesFromTheEnvironment) {
    struct Row {
        const char* data;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"/srv/pp", "/x", "/home/kid", "/srv/pp"},
        {nullptr, "/x/data", "/home/kid", "/x/data/pan-and-plate"},
        {"", "/x/data", "/home/kid", "/x/data/pan-and-plate"},
        {nullptr, "relative/ignored", "/home/kid", "/home/kid/.local/share/pan-and-plate"},
        {nullptr, nullptr, "/home/kid", "/home/kid/.local/share/pan-and-plate"},
    };
    const char* names[] = {"PAN_AND_PLATE_DATA", "XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> saved;
    for (const char* n : names)
        saved.push_back(getenv(n) ? std::optional<std::string>(getenv(n)) : std::nullopt);
    for (const Row& r : rows) {
        const char* values[] = {r.data, r.xdg, r.home};
        for (int i = 0; i < 3; ++i) values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
        EXPECT_EQ(KeyValueStore::defaultFolder(), r.expected);
    }
    for (int i = 0; i < 3; ++i) saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
}

TEST_F(Store, GlobalStoreIsTheOneSet) {
    auto own = std::make_unique<KeyValueStore>(dir_);
    KeyValueStore* raw = own.get();
    setStore(std::move(own));
    EXPECT_EQ(&store(), raw);
    store().setBool("FirstLaunch", true);
    EXPECT_TRUE(store().flush());
    setStore(nullptr);
    EXPECT_TRUE(KeyValueStore(dir_).getBool("FirstLaunch"));
}

}  // namespace
}  // namespace eng
