// The persistent key-value store: values, the file on disk, damaged, foreign and unreadable files,
// failing writes and their retries, and two copies of the game sharing one folder.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/diagnostics/Trace.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/StoreFiles.h"
#include "engine/testing/TestRunner.h"
#include "fuzz_fixtures.h"

namespace eng {
namespace {

// Runs KeyValueStore on a fresh folder per test and watches it from three sides: its getters, the
// raw bytes of settings.xml and the log. A test typically sets values, flushes, then opens a
// second KeyValueStore on the same folder, since a new instance shows what reached the disk and
// not what the first one remembers. The Store fixture routes the store's system calls through
// FailingFiles, so a test can make chosen calls fail with a chosen errno and later heal them. File
// layer, log sink, global store and environment are shared by the process, so whatever a test
// changes there is put back.
std::string readText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The temporary stream is destroyed at the end of the statement, so the file is written out and
// closed when the function returns. Existing content is replaced.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// stat follows symbolic links, so a link counts as existing when its target does.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The store's file layer with chosen calls failing: the next `times` calls of a kind fail with
// the error given, the rest go to the system.
class FailingFiles : public StoreFiles {
public:
    // kCalls comes last and so equals the number of kinds; it sizes the two arrays below.
    enum Call { OpenToRead, OpenToWrite, Read, Write, Fsync, Rename, Lock, kCalls };
    // Sets the count for one kind and leaves the others alone; a second call for the same kind
    // replaces the count instead of adding to it. The default is so large that the fault in effect
    // lasts until heal().
    void failNext(Call call, int error, int times = 1 << 30) {
        error_[call] = error;
        left_[call] = times;
    }
    // Clearing the counts is enough: fails() looks at the count before it uses the stored error.
    void heal() {
        for (int& n : left_) n = 0;
    }

    // O_ACCMODE strips flags such as O_CREAT, leaving the access mode. Read-only opens and opens
    // that can write thus fail independently, and a test can block writing while loading still
    // works.
    int open(const char* path, int flags, mode_t mode) override {
        return fails((flags & O_ACCMODE) == O_RDONLY ? OpenToRead : OpenToWrite) ? -1
                                                                                 : StoreFiles::open(path, flags, mode);
    }
    ssize_t read(int fd, void* buffer, size_t size) override {
        return fails(Read) ? -1 : StoreFiles::read(fd, buffer, size);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        return fails(Write) ? -1 : StoreFiles::write(fd, data, size);
    }
    int fsync(int fd) override { return fails(Fsync) ? -1 : StoreFiles::fsync(fd); }
    int rename(const char* from, const char* to) override { return fails(Rename) ? -1 : StoreFiles::rename(from, to); }
    int lock(int fd) override { return fails(Lock) ? -1 : StoreFiles::lock(fd); }

private:
    // Uses up one planned failure and sets errno just before the caller returns -1, as a failing
    // system call would. After failNext(Write, ENOSPC, 1) the first write fails and takes the
    // count to 0; the second goes to the system.
    bool fails(Call call) {
        if (left_[call] <= 0) return false;
        --left_[call];
        errno = error_[call];
        return true;
    }
    // Zeroed, so a new object passes each call through. The whole state is these two arrays, which
    // lets a test copy the object to save a fault and assign it back later.
    int error_[kCalls] = {};
    int left_[kCalls] = {};
};

// GoogleTest builds a new fixture object for each test, so the folder, the collected log lines and
// the planned faults start out fresh.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X characters, so this has to be a modifiable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/pp-store-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The sink is a plain function without captures, so the fixture travels as the user
        // pointer. Each logged text is appended to log_.
        sink_ = addLogSink([](void* user, const char* text, const char*, LogPriority,
                              bool) { static_cast<Store*>(user)->log_.push_back(text); },
                           this);
        setStoreFiles(&files_);
    }
    void TearDown() override {
        // The file layer and the sink both point into this fixture, so they are unhooked before it
        // is destroyed.
        setStoreFiles(nullptr);
        removeLogSink(sink_);
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    // The names in the folder, sorted, space-separated.
    std::string listing(const std::string& folder) const {
        std::vector<std::string> names;
        // With an error code, a folder that cannot be opened gives an empty listing in place of an
        // exception.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename());
        // Directory order is unspecified; sorting makes the result comparable with a fixed string.
        std::sort(names.begin(), names.end());
        std::string out;
        for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
        return out;
    }
    std::string file() const { return dir_ + "/settings.xml"; }
    // Counts log lines, not occurrences: a line that contains the part twice adds 1.
    int logged(const std::string& part) const {
        int n = 0;
        for (const auto& l : log_) n += l.find(part) != std::string::npos;
        return n;
    }

    std::string dir_;
    int sink_ = 0;
    std::vector<std::string> log_;
    FailingFiles files_;
};

TEST_F(Store, BoolsAndFloatsSurviveAReopen) {
    const float inf = std::numeric_limits<float>::infinity();
    // A row with b set is a bool; without it the row is a float and f is its value.
    struct Row {
        std::string key;
        std::optional<bool> b;
        float f = 0;
    };
    // Floats must come back exactly: 0.1f has no finite binary form, "tiny" lies below the
    // smallest normal float and "huge" is the largest finite one. The keys cover what XML makes
    // awkward: markup characters, both quotes, line breaks, control characters, a lone blank and
    // the empty name.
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
            // The default passed is the opposite of the expected value, so a lost key cannot pass
            // by luck. The float branch uses -1, which is no row's value.
            EXPECT_EQ(s.getBool(r.key, !*r.b), *r.b) << r.key;
        } else {
            EXPECT_EQ(s.getFloat(r.key, -1), r.f) << r.key;
        }
    }
    // Reading the awkward keys back logged nothing, so the file was not taken for a damaged one.
    EXPECT_TRUE(log_.empty()) << log_.front();

    // Not-a-number is kept too.
    s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(s.flush());
    // NaN differs from itself, so EXPECT_EQ could not check it.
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
    // No conversion between the types: the stored true is not read as 1, and the caller gets its
    // own default of 9. The ratio below is asked for with both defaults, which shows that 1.0 is
    // not read as true either.
    EXPECT_EQ(s.getFloat("flag", 9.0f), 9.0f);
    EXPECT_TRUE(s.getBool("ratio", true));
    EXPECT_FALSE(s.getBool("ratio", false));
    // A later write of the other type replaces the value.
    s.setFloat("flag", 3.0f);
    EXPECT_EQ(s.getFloat("flag"), 3.0f);
    // A key holds one value. Once it is a float the earlier true is gone, and a bool read falls
    // back to false.
    EXPECT_FALSE(s.getBool("flag"));
}

TEST_F(Store, OnlyAFlushReachesTheDisk) {
    KeyValueStore s(dir_);
    s.setBool("isLevel3_Open", true);
    // A second instance reads the folder itself, so it cannot see a value that so far lives in the
    // first one's memory.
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

// The store fuzz target's finding: a value or key whose text a comment or processing instruction
// splits was read from its first piece, so the file the store wrote read differently the next time.
TEST_F(Store, TextSplitByMarkupIsReadWholeAndWrittenBackTheSame) {
    // The fixture file has such splits in it. The defaults 7 and true below differ from the
    // expected values, so an entry that was skipped would show.
    writeText(file(), fuzzfix::text("store_text_split_by_markup.xml"));
    std::string written;
    {
        KeyValueStore s(dir_);
        EXPECT_FLOAT_EQ(s.getFloat("AdScaleRatio", 7), -0.002f);
        EXPECT_FALSE(s.getBool("FirstLaunch", true));
        ASSERT_TRUE(s.flush());
        written = readText(file());
    }
    KeyValueStore again(dir_);
    EXPECT_FLOAT_EQ(again.getFloat("AdScaleRatio", 7), -0.002f);
    ASSERT_TRUE(again.flush());
    // Reading the store's own output and flushing it again must give identical bytes; a value read
    // differently the second time would change them.
    EXPECT_EQ(readText(file()), written);
}

TEST_F(Store, FileIsAReadablePropertyList) {
    KeyValueStore s(dir_);
    s.setBool("FirstLaunch", true);
    s.setBool("isLevel4_Open", false);
    s.setFloat("AdScaleRatio", 1.0f);
    ASSERT_TRUE(s.flush());
    // Compared byte for byte. Keys come out sorted and not in the order they were set:
    // AdScaleRatio was set last and stands first. The float 1.0 is written as "1".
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
    // Blanks around a number are accepted, and <true></true> means the same as <true/>.
    KeyValueStore edited(dir_);
    EXPECT_EQ(edited.getFloat("a"), 2.5f);
    EXPECT_TRUE(edited.getBool("b"));
}

std::string repeated(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

TEST_F(Store, DamagedFilesAreMovedAsideKeepingTheWholeEntriesBeforeTheDamage) {
    std::string valid;
    {
        KeyValueStore s(dir_);
        s.setFloat("AdScaleRatio", 1.0f);
        s.setBool("FirstLaunch", true);
        s.setBool("isLevel3_Open", true);
        ASSERT_TRUE(s.flush());
        // The store's own output is the base for the cuts. Its keys are sorted, so AdScaleRatio,
        // FirstLaunch and isLevel3_Open follow each other, and the place of a cut decides how many
        // of them survive.
        valid = readText(file());
    }
    std::string junk(600, '\0');
    // A fixed seed, so the junk is the same on each run.
    std::mt19937 rng(7);
    for (char& c : junk) c = static_cast<char>(rng());
    struct Row {
        const char* name;
        std::string content;
        std::vector<std::string> kept;  // the keys read from before the damage
    };
    // In the first row the cut 3 characters into the last <true/> leaves "<tr", so isLevel3_Open
    // has no whole value and is dropped while the two entries before it stay. Files that lose just
    // their closing tags keep all three entries but still count as damaged. An empty file is
    // damage too, unlike a missing one.
    const std::vector<Row> rows = {
        {"cut inside the last value", valid.substr(0, valid.rfind("<true/>") + 3), {"AdScaleRatio", "FirstLaunch"}},
        {"cut inside a key", valid.substr(0, valid.find("First")), {"AdScaleRatio"}},
        {"cut after the last entry",
         valid.substr(0, valid.rfind("</dict>")),
         {"AdScaleRatio", "FirstLaunch", "isLevel3_Open"}},
        {"cut before the last tag",
         valid.substr(0, valid.rfind("</plist>")),
         {"AdScaleRatio", "FirstLaunch", "isLevel3_Open"}},
        {"cut in the header", valid.substr(0, 30), {}},
        {"garbage", "FirstLaunch=true\nthis is not a store\n", {}},
        {"key without value", "<plist><dict><key>FirstLaunch</key></dict></plist>", {}},
        {"two keys in a row", "<plist><dict><key>a</key><key>b</key><true/></dict></plist>", {}},
        {"value without key", "<plist><dict><true/></dict></plist>", {}},
        {"other root", "<settings><dict/></settings>", {}},
        {"empty file", "", {}},
        {"only whitespace", "\n\n  \n", {}},
        {"binary junk", junk, {}},
        // Read by a copy one call deeper per level: once a stack overflow at every start.
        {"nested a hundred thousand deep",
         "<plist><dict><key>FirstLaunch</key>" + repeated("<a>", 100000) + repeated("</a>", 100000) + "</dict></plist>",
         {}},
    };
    // The files set aside stay in the folder through the loop, so their numbers climb: the first
    // row expects .corrupt-1, the second .corrupt-2.
    int moved = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        writeText(file(), r.content);
        log_.clear();
        KeyValueStore s(dir_);
        for (const char* key : {"AdScaleRatio", "FirstLaunch", "isLevel3_Open"}) {
            const bool kept = std::find(r.kept.begin(), r.kept.end(), key) != r.kept.end();
            EXPECT_EQ(s.has(key), kept) << key;
        }
        if (!r.kept.empty()) {
            EXPECT_EQ(s.getFloat("AdScaleRatio"), 1.0f);
        }
        const std::string aside = file() + ".corrupt-" + std::to_string(++moved);
        // Opening alone moves the file away; no flush has happened yet.
        EXPECT_FALSE(exists(file()));
        EXPECT_EQ(readText(aside), r.content) << "the damaged file is kept for inspection";
        // The name of the file set aside begins with the store's own path, so one line naming the
        // new place satisfies both counts. Two separate lines would make the first count 2.
        EXPECT_EQ(logged(file()), 1);
        EXPECT_EQ(logged(aside), 1);
        // The store works again at once, with what it kept.
        s.setBool("isLevel4_Open", true);
        ASSERT_TRUE(s.flush());
        KeyValueStore again(dir_);
        EXPECT_TRUE(again.getBool("isLevel4_Open"));
        // The entries rescued from the damaged file must reach the new one as well, not just the
        // key set here.
        EXPECT_EQ(again.has("isLevel3_Open"), s.has("isLevel3_Open"));
        std::remove(file().c_str());
    }
}

TEST_F(Store, EntriesOfOtherTypesAreKeptAndWrittenBackAsTheyWere) {
    // As a host sharing the store might write them (and one of our keys with a type we never write).
    const std::vector<std::pair<std::string, std::string>> foreign = {
        {"hostAdCounter", "<integer>3</integer>"},
        {"negative", "<integer>-17</integer>"},
        {"name", "<string>Pan &amp; Plate &lt;3&gt; \"quoted\" 'too'</string>"},
        {"lines", "<string>one\n\ttwo</string>"},
        {"spaces", "<string>  </string>"},
        {"empty", "<string/>"},
        {"unicode", "<string>gr\xc3\xbc\xc3\x9f \xe2\x82\xac</string>"},
        {"notANumber", "<real>one</real>"},
        {"when", "<date>2024-06-01T12:00:00Z</date>"},
        {"blob", "<data>AAECAwQFBgc=</data>"},
        {"list", "<array><integer>1</integer><string>x</string><array/><true/></array>"},
        {"nested", "<dict><key>a</key><true/><key>b</key><dict><key>c</key><real>2</real></dict></dict>"},
        {"verbatim", "<string><![CDATA[a < b && c]]></string>"},
        {"FirstLaunch", "<string>yes</string>"},
    };
    // Indented by two blanks on purpose: the store writes four, so the check below shows that
    // entries are laid out anew while the text of each value stays as it was.
    std::string text = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, xml] : foreign) text += "  <key>" + key + "</key>\n  " + xml + "\n";
    text += "  <key>isLevel3_Open</key>\n  <true/>\n</dict>\n</plist>\n";
    writeText(file(), text);

    {
        KeyValueStore s(dir_);
        EXPECT_TRUE(log_.empty()) << log_.front();
        EXPECT_TRUE(s.getBool("isLevel3_Open"));
        // The game reads only its own types: anything else is its default.
        EXPECT_FALSE(s.getBool("FirstLaunch"));
        // The element is a <real>, but its text is not a number. It is treated like a foreign
        // entry: the caller gets the default and the text survives the flush.
        EXPECT_EQ(s.getFloat("notANumber", -1), -1);
        EXPECT_TRUE(s.getBool("hostAdCounter", true));
        s.setBool("isLevel4_Open", true);
        ASSERT_TRUE(s.flush());
    }
    const std::string written = readText(file());
    for (const auto& [key, xml] : foreign) {
        // Searches for key, line break, indentation and value in one piece, so a value that moved
        // to another key or had its entities or CDATA rewritten would fail.
        EXPECT_NE(written.find("<key>" + key + "</key>\n    " + xml + "\n"), std::string::npos) << key;
    }
    // Unknown types are not damage, so no .corrupt file may appear.
    EXPECT_EQ(listing(dir_), "settings.xml") << "nothing set aside";
    // Read and written again: the same bytes.
    {
        KeyValueStore s(dir_);
        EXPECT_TRUE(s.getBool("isLevel4_Open"));
        s.setBool("isLevel4_Open", true);
        ASSERT_TRUE(s.flush());
    }
    // One round through the store must be enough to settle the layout; a file that changed with
    // each rewrite would fail here.
    EXPECT_EQ(readText(file()), written);
    // Our own key written over a foreign value takes our type.
    KeyValueStore s(dir_);
    s.setBool("FirstLaunch", true);
    ASSERT_TRUE(s.flush());
    EXPECT_TRUE(KeyValueStore(dir_).getBool("FirstLaunch"));
}

TEST_F(Store, AFileThatCannotBeReadIsNeverWrittenOver) {
    const std::string unlocked =
        "<plist><dict><key>FirstLaunch</key><true/><key>isLevel3_Open</key><true/></dict></plist>";
    struct Row {
        const char* name;
        // A function, because the state has to be made inside the loop, after the folder is
        // emptied, and because some states are a planned fault and not a file.
        std::function<void()> make;
        const char* reason;
        bool holdsUnlock;  // a regular file with level 3 open, readable once the fault is gone
    };
    // The first two faults are planned in files_, so they do not depend on the rights of the user
    // running the tests. Opening a FIFO to read can wait for a writer, and /dev/zero has no end,
    // so a store that simply read them would hang. The oversized file holds a whole list first and
    // exceeds the limit through the blanks after it.
    const std::vector<Row> rows = {
        {"permission denied",
         [&] {
             writeText(file(), unlocked);
             files_.failNext(FailingFiles::OpenToRead, EACCES);
         },
         "Permission denied", true},
        {"I/O error",
         [&] {
             writeText(file(), unlocked);
             files_.failNext(FailingFiles::Read, EIO);
         },
         "Input/output error", true},
        {"a folder",
         [&] {
             ::mkdir(file().c_str(), 0755);
             writeText(file() + "/inside", "x");
         },
         "it is a folder", false},
        {"a FIFO", [&] { ::mkfifo(file().c_str(), 0644); }, "it is a FIFO", false},
        {"a device", [&] { ASSERT_EQ(::symlink("/dev/zero", file().c_str()), 0); }, "it is a device", false},
        {"oversized", [&] { writeText(file(), unlocked + std::string(KeyValueStore::kMaxFileBytes, ' ')); },
         "more than the 1048576", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::system(("rm -rf '" + dir_ + "'/*").c_str());
        r.make();
        struct stat before {};
        // lstat describes the link itself, so the device row compares the symbolic link and not
        // /dev/zero.
        ASSERT_EQ(::lstat(file().c_str(), &before), 0);
        // Read for regular files alone, since reading the FIFO or the device would not return.
        // readText does not go through files_, so the planned faults do not affect it.
        const std::string bytes = S_ISREG(before.st_mode) ? readText(file()) : "";
        log_.clear();
        {
            KeyValueStore s(dir_);
            EXPECT_TRUE(s.inMemoryOnly());
            ASSERT_EQ(log_.size(), 1u);
            EXPECT_NE(log_[0].find(file()), std::string::npos) << log_[0];
            EXPECT_NE(log_[0].find(r.reason), std::string::npos) << log_[0];
            // A launch's seeding and an unlock: the game plays on with what it set.
            s.setBool("FirstLaunch", true);
            EXPECT_FALSE(s.flush());
            // This value would wipe out the unlock if it reached the disk. The check after the
            // loop body's heal() looks for the old value.
            s.setBool("isLevel3_Open", false);
            EXPECT_FALSE(s.flush());
            s.setBool("isLevel4_Open", true);
            EXPECT_FALSE(s.flush());
            // False although a write is not merely late: flushPending() returns true when nothing
            // is owed, and here the values set can reach no file.
            EXPECT_FALSE(s.flushPending());
            EXPECT_TRUE(s.getBool("isLevel4_Open"));
            // Three flushes and a flushPending() have failed by now, and the one line from opening
            // is still the only one.
            EXPECT_EQ(log_.size(), 1u) << "logged once";
        }
        struct stat after {};
        ASSERT_EQ(::lstat(file().c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // The store writes a temporary file and renames it over the old one, which would give a
        // new inode. An equal inode therefore means the file was not replaced, even by equal
        // bytes.
        EXPECT_EQ(after.st_ino, before.st_ino);
        if (S_ISREG(before.st_mode)) {
            EXPECT_EQ(readText(file()), bytes);
        }
        // Neither a temporary file nor a .corrupt copy: a file that cannot be read is not treated
        // as a damaged one.
        EXPECT_EQ(listing(dir_), "settings.xml");
        // The open and read faults last until healed, so without this the next store could not
        // read the file either.
        files_.heal();
        if (r.holdsUnlock) {
            EXPECT_TRUE(KeyValueStore(dir_).getBool("isLevel3_Open")) << "the unlock is still there";
        }
    }
}

TEST_F(Store, AFailedWriteStaysPendingAndIsRetriedUntilItSucceeds) {
    struct Row {
        const char* name;
        FailingFiles::Call call;
        int error;
    };
    const std::vector<Row> rows = {
        {"no space", FailingFiles::Write, ENOSPC},
        {"over quota", FailingFiles::Write, EDQUOT},
        {"read-only", FailingFiles::OpenToWrite, EROFS},
        {"no permission", FailingFiles::OpenToWrite, EACCES},
        {"sync fails", FailingFiles::Fsync, EIO},
        {"rename fails", FailingFiles::Rename, EIO},
        {"another copy keeps the lock", FailingFiles::Lock, EWOULDBLOCK},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::system(("rm -rf '" + dir_ + "'/*").c_str());
        writeText(file(), "<plist><dict><key>FirstLaunch</key><true/><key>isLevel3_Open</key><false/></dict></plist>");
        log_.clear();
        KeyValueStore s(dir_);
        files_.failNext(r.call, r.error, 3);
        s.setBool("isLevel3_Open", true);
        EXPECT_FALSE(s.flush());
        EXPECT_TRUE(s.pending());
        EXPECT_TRUE(s.getBool("isLevel3_Open")) << "the game shows what it will write";
        EXPECT_EQ(logged(r.call == FailingFiles::Lock ? "locked" : std::strerror(r.error)), 1);
        {
            const FailingFiles saved = files_;  // the look at the disk does not use up the fault
            files_.heal();
            EXPECT_FALSE(KeyValueStore(dir_).getBool("isLevel3_Open", true)) << "not on disk yet";
            files_ = saved;
        }
        // A held lock leaves the values in this run's journal; no other fault leaves a file.
        const std::string journal = "settings.xml.journal-" + std::to_string(::getpid());
        EXPECT_EQ(listing(dir_), r.call == FailingFiles::Lock ? "settings.xml " + journal : "settings.xml")
            << "no temporary file left";
        // A later write, then the background, then the exit: each tries again.
        s.setFloat("AdScaleRatio", 1.0f);
        EXPECT_FALSE(s.flush());
        EXPECT_FALSE(s.flushPending());
        EXPECT_TRUE(s.flushPending());
        EXPECT_FALSE(s.pending());
        EXPECT_EQ(log_.size(), 2u) << "one line for the failure, one for the success";
        EXPECT_EQ(logged("wrote " + file() + " again"), 1);
        EXPECT_EQ(listing(dir_), "settings.xml") << "the journal goes once its values are written";
        KeyValueStore onDisk(dir_);
        EXPECT_TRUE(onDisk.getBool("isLevel3_Open"));
        EXPECT_EQ(onDisk.getFloat("AdScaleRatio"), 1.0f);
        EXPECT_TRUE(onDisk.getBool("FirstLaunch"));
        // Nothing owed: no write.
        files_.failNext(FailingFiles::OpenToWrite, EROFS, 1);
        EXPECT_TRUE(s.flushPending());
        files_.heal();
    }
}

TEST_F(Store, GoingToTheBackgroundRetriesAPendingWrite) {
    TestRunner::Options options;
    options.dataFolder = dir_;
    TestRunner runner(options);
    files_.failNext(FailingFiles::Write, ENOSPC, 1);
    store().setBool("isLevel3_Open", true);
    EXPECT_FALSE(store().flush());
    runner.step();
    EXPECT_TRUE(store().pending()) << "a frame alone does not write";
    runner.background();
    EXPECT_FALSE(store().pending());
    EXPECT_TRUE(KeyValueStore(dir_).getBool("isLevel3_Open"));
    // At exit the same: whatever is still owed is written.
    files_.failNext(FailingFiles::Write, ENOSPC, 1);
    store().setBool("isLevel4_Open", true);
    EXPECT_FALSE(store().flush());
    finishPendingStore();
    EXPECT_TRUE(KeyValueStore(dir_).getBool("isLevel4_Open"));
}

TEST_F(Store, AWriteKeepsWhatAnotherCopyWroteSinceTheRead) {
    KeyValueStore early(dir_);  // a copy of the game started first
    early.setBool("FirstLaunch", true);
    early.setBool("isLevel3_Open", false);
    ASSERT_TRUE(early.flush());
    KeyValueStore late(dir_);  // a second copy unlocks level 3
    late.setBool("isLevel3_Open", true);
    ASSERT_TRUE(late.flush());
    // The first copy writes again: level 3 stays open, and it now sees so itself.
    early.setFloat("AdScaleRatio", 1.0f);
    // A flush merges: keys this instance set since its last write go over what the file holds, and
    // the rest comes from the file. Its own isLevel3_Open = false was written long before, so the
    // file's true wins, and AdScaleRatio is added.
    ASSERT_TRUE(early.flush());
    EXPECT_TRUE(early.getBool("isLevel3_Open"));
    KeyValueStore onDisk(dir_);
    EXPECT_TRUE(onDisk.getBool("isLevel3_Open"));
    EXPECT_EQ(onDisk.getFloat("AdScaleRatio"), 1.0f);
    // A key this run set and has not written yet goes over what is on disk.
    files_.failNext(FailingFiles::Write, ENOSPC, 1);
    // This write fails, so the key stays unwritten in early. late then stores false for the same
    // key, and the retry puts early's true over it, although late wrote in between.
    early.setBool("isLevel4_Open", true);
    EXPECT_FALSE(early.flush());
    late.setBool("isLevel4_Open", false);
    ASSERT_TRUE(late.flush());
    ASSERT_TRUE(early.flushPending());
    EXPECT_TRUE(KeyValueStore(dir_).getBool("isLevel4_Open"));
    // A key lost from the file (it was damaged and set aside) is still written from memory.
    writeText(file(), "<plist><dict><key>AdScaleRatio</key>");
    late.setBool("isVideoLoaded", false);
    // The damaged file offers no whole entry to merge with. late's memory supplies isLevel3_Open,
    // which it wrote earlier and did not set again.
    ASSERT_TRUE(late.flush());
    KeyValueStore after(dir_);
    EXPECT_TRUE(after.getBool("isLevel3_Open"));
    EXPECT_TRUE(after.has("isVideoLoaded"));
}

// The browser build's write-back: the stored copy is put in place of the file before the merge,
// so keys set by this run stay "unwritten" until the browser has kept them.
TEST_F(Store, UnwrittenKeysWaitForTheCommitWhenAskedTo) {
    KeyValueStore tab(dir_);
    // From here a successful flush does not end a key's unwritten state; committed() does.
    tab.keepUnwrittenUntilCommitted(true);
    tab.setBool("isLevel3_Open", true);
    ASSERT_TRUE(tab.flush());
    // Stands for the changes made so far, and is handed back once they are known to be kept.
    const unsigned mark = tab.changeMark();
    // Another tab's copy lands before the browser kept ours: the next merge still writes ours.
    writeText(file(), "<plist><dict><key>isLevel3_Open</key><false/><key>isLevel4_Open</key><true/></dict></plist>");
    // Nothing was set since the last flush, and still the tab's own true replaces the false in the
    // file. isLevel4_Open, which the tab did not set, is taken over from the file.
    ASSERT_TRUE(tab.flush());
    KeyValueStore merged(dir_);
    EXPECT_TRUE(merged.getBool("isLevel3_Open"));
    EXPECT_TRUE(merged.getBool("isLevel4_Open"));
    // Once kept, the other tab's later value of the key wins as it would on a desktop.
    tab.committed(mark);
    writeText(file(), "<plist><dict><key>isLevel3_Open</key><false/></dict></plist>");
    // After committed(mark) the key counts as written, so this merge takes the file's false into
    // the tab's memory too.
    ASSERT_TRUE(tab.flush());
    EXPECT_FALSE(tab.getBool("isLevel3_Open", true));
}

// The browser's quick storage, in memory: what survives a reload of the page.
class QuickFiles : public FailingFiles {
public:
    std::string readQuickJournal(const std::string& name) override { return kept[name]; }
    void writeQuickJournal(const std::string& name, const std::string& text) override {
        ++writes;
        if (text.empty())
            kept.erase(name);
        else
            kept[name] = text;
    }
    std::map<std::string, std::string> kept;
    int writes = 0;
};

// A tab reloaded right after a set: the file's copy never reached the browser's storage (the
// file goes back to what the browser had), yet the key is there at the next start.
TEST_F(Store, AKeySetInTheBrowserSurvivesAReloadRightAfterIt) {
    QuickFiles files;
    setStoreFiles(&files);
    const std::string stored =
        "<plist><dict><key>FirstLaunch</key><true/><key>isLevel3_Open</key><false/></dict></plist>";
    writeText(file(), stored);
    {
        KeyValueStore tab(dir_);
        tab.keepUnwrittenUntilCommitted(true);
        tab.seedBool("isLevel4_Open", false);
        EXPECT_EQ(files.writes, 0) << "a first-launch default is not journaled";
        tab.setBool("isLevel3_Open", true);
        ASSERT_TRUE(tab.flush());
    }
    writeText(file(), stored);  // the reload: only what the browser kept
    {
        KeyValueStore reloaded(dir_);
        reloaded.keepUnwrittenUntilCommitted(true);
        EXPECT_TRUE(reloaded.getBool("isLevel3_Open"));
        EXPECT_FALSE(reloaded.has("isLevel4_Open"));
        EXPECT_TRUE(reloaded.pending());
        ASSERT_EQ(files.kept.size(), 1u);
        // Written back and kept by the browser: the journal empties.
        const unsigned mark = reloaded.changeMark();
        ASSERT_TRUE(reloaded.flush());
        reloaded.committed(mark);
        EXPECT_TRUE(files.kept.empty());
    }
    EXPECT_TRUE(KeyValueStore(dir_).getBool("isLevel3_Open"));
    // Another tab's journaled key stays when this tab commits a value of its own.
    KeyValueStore a(dir_), b(dir_);
    a.keepUnwrittenUntilCommitted(true);
    b.keepUnwrittenUntilCommitted(true);
    a.setBool("isLevel4_Open", true);
    const unsigned mark = b.changeMark() + 1;
    b.setBool("isVideoLoaded", false);
    ASSERT_TRUE(b.flush());
    b.committed(mark);
    const std::string journal = files.kept.begin()->second;
    EXPECT_NE(journal.find("<key>isLevel4_Open</key><true/>"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("isVideoLoaded"), std::string::npos) << journal;
}

// Every state the settings file can be in, then what the game does next: a launch (the first-launch
// seeding and the ratio, as start-up writes them), unlocking level 4, the sound switch (not
// stored), going to the background, the exit, and the next launch once the fault is gone. A cell
// shows what the game sees for levels 3 and 4 ("+" open, "-" locked), then what the file holds
// ("untouched": not written at all), and "pending" while a failed write is owed. Checked after every event
// as well: an unlock the file held in readable form is never lost, foreign entries stay intact,
// and a file set aside stays byte for byte what it was.
TEST_F(Store, EveryFileStateThroughLaunchUnlockSoundBackgroundAndExit) {
    const std::string unlocked =
        "<plist><dict><key>AdScaleRatio</key><real>1</real><key>FirstLaunch</key><true/>"
        "<key>isLevel3_Open</key><true/>";
    const std::string host =
        "<key>hostAdCounter</key><integer>3</integer><key>hostName</key><string>a &amp; b</string>"
        "<key>hostWhen</key><date>2024-06-01T12:00:00Z</date><key>hostData</key><data>AAEC</data>"
        "<key>hostReal</key><real>0.5</real><key>hostList</key><array><integer>1</integer></array>"
        "<key>hostDict</key><dict><key>k</key><false/></dict>";
    const std::vector<std::string> hostEntries = {
        "<integer>3</integer>", "<string>a &amp; b</string>",          "<date>2024-06-01T12:00:00Z</date>",
        "<data>AAEC</data>",    "<array><integer>1</integer></array>", "<dict><key>k</key><false/></dict>"};
    struct Row {
        const char* state;
        std::function<void()> make;
        bool heldUnlock;                 // the file holds level 3 open in readable form
        std::vector<std::string> cells;  // launch, unlock, sound switch, background, exit, next launch
    };
    const std::vector<Row> rows = {
        {"absent", [] {}, false, {"-- --", "-+ -+", "-+ -+", "-+ -+", "-+ -+", "-+"}},
        {"unreadable",
         [&] {
             writeText(file(), unlocked + "</dict></plist>");
             files_.failNext(FailingFiles::OpenToRead, EACCES);
         },
         true,
         {"-- untouched", "-+ untouched", "-+ untouched", "-+ untouched", "-+ untouched", "+-"}},
        {"not a property list",
         [&] { writeText(file(), "isLevel3_Open = yes\n"); },
         false,
         {"-- --", "-+ -+", "-+ -+", "-+ -+", "-+ -+", "-+"}},
        {"truncated",
         [&] { writeText(file(), unlocked + "<key>isLevel4_Open</key><fa"); },
         true,
         {"+- +-", "++ ++", "++ ++", "++ ++", "++ ++", "++"}},
        {"foreign entries",
         [&] { writeText(file(), unlocked + host + "</dict></plist>"); },
         true,
         {"+- +-", "++ ++", "++ ++", "++ ++", "++ ++", "++"}},
        {"a folder",
         [&] { ::mkdir(file().c_str(), 0755); },
         false,
         {"-- untouched", "-+ untouched", "-+ untouched", "-+ untouched", "-+ untouched", "--"}},
        {"a FIFO",
         [&] { ::mkfifo(file().c_str(), 0644); },
         false,
         {"-- untouched", "-+ untouched", "-+ untouched", "-+ untouched", "-+ untouched", "--"}},
        {"a device",
         [&] { ASSERT_EQ(::symlink("/dev/zero", file().c_str()), 0); },
         false,
         {"-- untouched", "-+ untouched", "-+ untouched", "-+ untouched", "-+ untouched", "--"}},
        {"oversized",
         [&] { writeText(file(), unlocked + std::string(KeyValueStore::kMaxFileBytes, ' ') + "</dict></plist>"); },
         false,
         {"-- untouched", "-+ untouched", "-+ untouched", "-+ untouched", "-+ untouched", "--"}},
        {"read-only folder",
         [&] {
             writeText(file(), unlocked + "</dict></plist>");
             files_.failNext(FailingFiles::OpenToWrite, EROFS);
         },
         true,
         {"+- untouched pending", "++ untouched pending", "++ untouched pending", "++ untouched pending",
          "++ untouched pending", "+-"}},
        {"full disk, freed before the background",
         [&] {
             writeText(file(), unlocked + "</dict></plist>");
             files_.failNext(FailingFiles::Write, ENOSPC, 2);
         },
         true,
         {"+- untouched pending", "++ untouched pending", "++ untouched pending", "++ ++", "++ ++", "++"}},
    };
    const char* events[] = {"launch", "unlock", "sound switch", "background", "exit", "next launch"};
    auto symbols = [](const KeyValueStore& s) {
        return std::string(s.getBool("isLevel3_Open") ? "+" : "-") + (s.getBool("isLevel4_Open") ? "+" : "-");
    };
    std::string printed = "| file state |";
    for (const char* e : events) printed += std::string(" ") + e + " |";
    printed += "\n|---|---|---|---|---|---|---|\n";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        std::system(("rm -rf '" + dir_ + "'/*").c_str());
        r.make();
        struct stat original {};
        const bool existed = ::lstat(file().c_str(), &original) == 0;
        const std::string originalBytes = existed && S_ISREG(original.st_mode) ? readText(file()) : "";
        const std::string aside = file() + ".corrupt-1";
        std::vector<std::string> cells;
        // What the file holds now, and the checks that hold after every event.
        auto look = [&]() -> std::string {
            struct stat now {};
            const bool present = ::lstat(file().c_str(), &now) == 0;
            const bool untouched = existed && present && now.st_ino == original.st_ino &&
                                   (!S_ISREG(now.st_mode) || readText(file()) == originalBytes);
            if (exists(aside)) {
                EXPECT_EQ(readText(aside), originalBytes) << "set aside byte for byte";
            }
            if (untouched) return "untouched";
            if (!present) return "absent";
            const std::string text = readText(file());
            if (r.heldUnlock) {
                EXPECT_NE(text.find("<key>isLevel3_Open</key>\n    <true/>"), std::string::npos);
            }
            if (r.state == std::string("foreign entries")) {
                for (const auto& entry : hostEntries) EXPECT_NE(text.find(entry), std::string::npos) << entry;
            }
            files_.heal();  // the look itself reads past the fault
            return symbols(KeyValueStore(dir_));
        };
        auto cell = [&](const KeyValueStore& s) {
            std::string c = symbols(s) + " ";
            // The fault stays through the run: the look at the file must not lift it.
            const FailingFiles saved = files_;
            c += look();
            files_ = saved;
            if (s.pending() && !s.inMemoryOnly()) c += " pending";
            return c;
        };
        {
            TestRunner::Options options;
            options.dataFolder = dir_;
            TestRunner runner(options);
            KeyValueStore& s = store();
            if (!s.getBool("FirstLaunch")) {
                for (const char* key : {"FirstLaunch", "isLevel3_Open", "isLevel4_Open"}) {
                    s.setBool(key, key[0] == 'F');
                    s.flush();
                }
            }
            s.setFloat("AdScaleRatio", 1.0f);
            s.flush();
            cells.push_back(cell(s));
            s.setBool("isLevel4_Open", true);
            s.flush();
            cells.push_back(cell(s));
            runner.step();  // the sound switch changes the volumes only: nothing is stored
            cells.push_back(cell(s));
            runner.background();
            cells.push_back(cell(s));
            finishPendingStore();  // what the runner does at exit
            cells.push_back(cell(s));
        }
        files_.heal();
        KeyValueStore next(dir_);
        cells.push_back(symbols(next));
        if (r.heldUnlock) {
            EXPECT_TRUE(next.getBool("isLevel3_Open")) << "the unlock the file held";
        }
        EXPECT_EQ(cells, r.cells);
        printed += std::string("| ") + r.state + " |";
        for (const auto& c : cells) printed += " " + c + " |";
        printed += "\n";
    }
    std::printf("%s", printed.c_str());
}

TEST_F(Store, UnwritableFolderIsALoggedErrorAndValuesStayInMemory) {
    // The tests may run as root, which writes anywhere: a folder below a plain file cannot exist.
    writeText(dir_ + "/plain", "x");
    const std::string folder = dir_ + "/plain/pan-and-plate";
    KeyValueStore s(folder);
    // A folder that does not exist yet is normal for a first start, so opening logs nothing; the
    // failure shows at the first flush.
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
    // Opening a store creates nothing. The flush makes the missing parents too: a, then b, then
    // the last folder.
    EXPECT_FALSE(exists(folder));
    s.setBool("FirstLaunch", true);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(s.filePath(), folder + "/settings.xml");
    EXPECT_TRUE(KeyValueStore(folder).getBool("FirstLaunch"));
}

TEST_F(Store, TemporaryFilesOfDeadWritersAreRemoved) {
    const pid_t dead = fork();
    // _exit leaves the child at once, without running the exit handlers or flushing the buffers it
    // inherited from the test program.
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    // Once waited for, the child is gone and its pid names no process. Without the wait it would
    // remain as a zombie, which still holds its pid.
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string stale = file() + ".tmp-" + std::to_string(dead);
    // The parent of the test program serves as a process that is still running.
    const std::string live = file() + ".tmp-" + std::to_string(getppid());
    const std::string other = file() + ".tmp-notapid";
    for (const auto& p : {stale, live, other}) writeText(p, "<plist>");
    KeyValueStore s(dir_);
    // The cleaning happens on opening, before any flush. It goes by the pid in the name, so a
    // suffix that is not a number is left alone.
    EXPECT_FALSE(exists(stale));
    EXPECT_TRUE(exists(live)) << "a running writer's file is left alone";
    EXPECT_TRUE(exists(other));
}

// Holds the folder's lock as another program would (a flock of its own open file), until released.
class OutsideLock {
public:
    explicit OutsideLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY)) {
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~OutsideLock() { release(); }
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The files of the tests, with the store's waits counted instead of slept; `then` runs at a given
// wait (the lock freed meanwhile).
class CountingFiles : public FailingFiles {
public:
    void pause(int ms) override {
        waitedMs += ms;
        if (++pauses == thenAt && then) then();
    }
    int waitedMs = 0, pauses = 0, thenAt = 0;
    std::function<void()> then;
};

// A process id that is gone: a child that ended at once.
pid_t deadPid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST_F(Store, AHeldLockNeverWaitsAndTheJournalKeepsTheValuesForTheNextLaunch) {
    CountingFiles files;
    setStoreFiles(&files);
    const std::string before =
        "<plist><dict><key>FirstLaunch</key><true/><key>isLevel3_Open</key><false/></dict></plist>";
    writeText(file(), before);
    OutsideLock held(dir_);
    // A run that unlocks level 3 while the lock is held, and ends without waiting.
    const pid_t run = fork();
    if (run == 0) {
        KeyValueStore s(dir_);
        s.setBool("isLevel3_Open", true);
        const bool written = s.flush() || s.finish(0);
        _exit(written ? 1 : files.pauses == 0 ? 0 : 2);
    }
    int status = -1;
    ASSERT_EQ(waitpid(run, &status, 0), run);
    EXPECT_EQ(status, 0) << "the write failed without a wait";
    const std::string journal = "settings.xml.journal-" + std::to_string(run);
    EXPECT_EQ(listing(dir_), "settings.xml " + journal);
    EXPECT_NE(readText(dir_ + "/" + journal).find("<key>isLevel3_Open</key><true/>"), std::string::npos);
    EXPECT_EQ(readText(file()), before) << "not in the file yet";
    {
        // The next launch, the lock still held: it sees the unlock, keeps it owed and the journal.
        KeyValueStore next(dir_);
        EXPECT_TRUE(next.getBool("isLevel3_Open"));
        EXPECT_TRUE(next.pending());
        EXPECT_EQ(listing(dir_), "settings.xml " + journal);
        // Its exit waits a bounded while, then leaves its own journal beside.
        EXPECT_FALSE(next.finish());
        EXPECT_EQ(files.waitedMs, KeyValueStore::kExitWaitMs);
        EXPECT_EQ(logged("stayed locked"), 1);
        EXPECT_TRUE(exists(dir_ + "/" + journal));
        EXPECT_NE(readText(next.journalPath()).find("<key>isLevel3_Open</key><true/>"), std::string::npos);
    }
    held.release();
    // Once free, the launch after writes it under the lock and the journals go.
    KeyValueStore after(dir_);
    EXPECT_FALSE(after.pending());
    EXPECT_EQ(listing(dir_), "settings.xml");
    EXPECT_TRUE(KeyValueStore(dir_).getBool("isLevel3_Open"));
    EXPECT_TRUE(KeyValueStore(dir_).getBool("FirstLaunch"));
    EXPECT_EQ(files.pauses, KeyValueStore::kExitWaitMs / 20) << "only the exit waited";
}

TEST_F(Store, TheExitWritesAtOnceWhenTheLockFreesWithinItsWait) {
    CountingFiles files;
    setStoreFiles(&files);
    auto held = std::make_unique<OutsideLock>(dir_);
    KeyValueStore s(dir_);
    s.setBool("isLevel4_Open", true);
    EXPECT_FALSE(s.flush());
    files.thenAt = 7;
    files.then = [&] { held.reset(); };
    EXPECT_TRUE(s.finish());
    EXPECT_EQ(files.pauses, 7);
    EXPECT_EQ(listing(dir_), "settings.xml") << "no journal left";
    EXPECT_TRUE(KeyValueStore(dir_).getBool("isLevel4_Open"));
}

TEST_F(Store, JournalsOfRunsStillGoingAreLeftToThemAndDamagedOnesRemoved) {
    const std::string live = file() + ".journal-" + std::to_string(getppid());
    const std::string damaged = file() + ".journal-" + std::to_string(deadPid());
    writeText(live, "<plist><dict><key>isLevel3_Open</key><true/></dict></plist>");
    writeText(damaged, "<plist><dict><key>isLevel4_Open</key>");
    KeyValueStore s(dir_);
    EXPECT_FALSE(s.getBool("isLevel3_Open")) << "a running copy writes its own";
    EXPECT_FALSE(s.getBool("isLevel4_Open"));
    EXPECT_TRUE(exists(live));
    EXPECT_FALSE(exists(damaged));
    EXPECT_EQ(logged("cannot read the journal"), 1);
}

// First-launch defaults against another copy's unlock written after this copy read the file.
TEST_F(Store, FirstLaunchDefaultsAreWrittenOnlyWhereTheFileHasNoValue) {
    KeyValueStore early(dir_);  // both copies read a fresh folder
    KeyValueStore other(dir_);
    other.setBool("isLevel3_Open", true);
    ASSERT_TRUE(other.flush());
    early.seedBool("FirstLaunch", true);
    early.seedBool("isLevel3_Open", false);
    early.seedBool("isLevel4_Open", false);
    EXPECT_FALSE(early.getBool("isLevel3_Open", true)) << "what it read, until its write";
    ASSERT_TRUE(early.flush());
    EXPECT_TRUE(early.getBool("isLevel3_Open")) << "the other copy's unlock, now seen";
    KeyValueStore onDisk(dir_);
    EXPECT_TRUE(onDisk.getBool("isLevel3_Open"));
    EXPECT_TRUE(onDisk.getBool("FirstLaunch"));
    EXPECT_TRUE(onDisk.has("isLevel4_Open"));
    // A default over a value read at the start does nothing; a set after a default is a set.
    KeyValueStore later(dir_);
    later.seedBool("isLevel3_Open", false);
    EXPECT_TRUE(later.getBool("isLevel3_Open"));
    later.seedBool("isVideoLoaded", true);
    later.setBool("isVideoLoaded", false);
    other.setBool("isVideoLoaded", true);
    ASSERT_TRUE(other.flush());
    ASSERT_TRUE(later.flush());
    EXPECT_FALSE(KeyValueStore(dir_).getBool("isVideoLoaded", true));
}

// The reader refuses a file over kMaxFileBytes; nothing the store writes may be such a file.
TEST_F(Store, WhatTheStoreWritesItAlwaysReads) {
    // Entries of the game's types filling `bytes`, the last `layout` of them spaces between entries.
    auto ownEntries = [](size_t bytes, size_t layout) {
        std::string text = "<plist><dict>";
        for (int i = 0; text.size() + layout + 40 < bytes; ++i) text += "<key>k" + std::to_string(i) + "</key><true/>";
        text += std::string(bytes - text.size() - 15, ' ') + "</dict></plist>";
        return text;
    };
    const std::string greater(300000, '>');
    struct Row {
        const char* name;
        std::string text;
        size_t newKey;                  // the length of a key the game sets besides (0: none)
        bool written;                   // else refused, the file left as it was
        std::vector<std::string> kept;  // keys still there after the write
        std::vector<std::string> gone;
    };
    const std::vector<Row> rows = {
        {"own entries just below the limit", ownEntries(1048536, 2000), 0, true, {"k0", "k20000"}, {}},
        {"a host's text full of '>'",
         "<plist><dict><key>host</key><string>" + greater + "</string><key>" + greater + "</key><true/></dict></plist>",
         0,
         true,
         {"host", greater},
         {}},
        {"host entries past the limit with the game's",
         "<plist><dict><key>big</key><string>" + std::string(500000, 'x') + "</string><key>small</key><string>" +
             std::string(300000, 'y') + "</string><key>tiny</key><integer>1</integer>" +
             ownEntries(200000, 0).substr(13),
         100000,
         true,
         {"small", "tiny", "k0"},
         {"big"}},
        {"the game's own entries past the limit", ownEntries(1048570, 0), 0, false, {"k0"}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::system(("rm -rf '" + dir_ + "'/*").c_str());
        writeText(file(), r.text);
        ASSERT_LE(r.text.size(), KeyValueStore::kMaxFileBytes);
        log_.clear();
        KeyValueStore s(dir_);
        ASSERT_FALSE(s.inMemoryOnly());
        s.setBool("isLevel3_Open", true);
        s.setFloat("AdScaleRatio", 0.123456789f);
        if (r.newKey) s.setBool(std::string(r.newKey, 'n'), true);
        EXPECT_EQ(s.flush(), r.written);
        if (!r.written) {
            EXPECT_EQ(readText(file()), r.text) << "left as it was";
            EXPECT_TRUE(s.pending());
            EXPECT_EQ(logged("game's own entries alone"), 1);
        }
        EXPECT_LE(readText(file()).size(), KeyValueStore::kMaxFileBytes);
        KeyValueStore again(dir_);
        EXPECT_FALSE(again.inMemoryOnly());
        EXPECT_EQ(again.getBool("isLevel3_Open"), r.written);
        for (const auto& key : r.kept) EXPECT_TRUE(again.has(key)) << key.substr(0, 10);
        for (const auto& key : r.gone) EXPECT_FALSE(again.has(key)) << key;
        EXPECT_EQ(logged("dropped"), r.gone.empty() ? 0 : 1);
    }
}

TEST_F(Store, TheTemporaryFileIsNeverWrittenThroughALink) {
    const std::string outside = dir_ + "-outside";
    writeText(outside, "not the store's");
    const std::string temp = file() + ".tmp-" + std::to_string(::getpid());
    ASSERT_EQ(::symlink(outside.c_str(), temp.c_str()), 0);
    KeyValueStore s(dir_);
    s.setBool("isLevel3_Open", true);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(readText(outside), "not the store's");
    EXPECT_TRUE(KeyValueStore(dir_).getBool("isLevel3_Open"));
    EXPECT_EQ(listing(dir_), "settings.xml");
    // The journal is written by way of the same temporary name.
    ASSERT_EQ(::symlink(outside.c_str(), temp.c_str()), 0);
    OutsideLock held(dir_);
    s.setBool("isLevel4_Open", true);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(readText(outside), "not the store's");
    EXPECT_TRUE(exists(s.journalPath()));
    ::unlink(outside.c_str());
}

// The rename lasts through a power cut only once the folder's entry is on disk too: every replace
// of the file (or of the journal) syncs the file, renames it into place, then syncs the folder.
class RecordingFiles : public FailingFiles {
public:
    int fsync(int fd) override {
        struct stat st {};
        ::fstat(fd, &st);
        calls.push_back(S_ISDIR(st.st_mode) ? "sync folder" : "sync file");
        return FailingFiles::fsync(fd);
    }
    int rename(const char* from, const char* to) override {
        calls.push_back("rename to " + std::filesystem::path(to).filename().string());
        return FailingFiles::rename(from, to);
    }
    std::vector<std::string> calls;
};

TEST_F(Store, EveryRenameIsFollowedByASyncOfTheFolder) {
    RecordingFiles files;
    setStoreFiles(&files);
    KeyValueStore s(dir_);
    s.setBool("isLevel3_Open", true);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(files.calls, (std::vector<std::string>{"sync file", "rename to settings.xml", "sync folder"}));
    files.calls.clear();
    OutsideLock held(dir_);
    s.setBool("isLevel4_Open", true);
    EXPECT_FALSE(s.flush());
    const std::string journal = std::filesystem::path(s.journalPath()).filename().string();
    EXPECT_EQ(files.calls, (std::vector<std::string>{"sync file", "rename to " + journal, "sync folder"}));
}

TEST_F(Store, KeysWithNulAreRefused) {
    KeyValueStore s(dir_);
    // The length is given, because a string built from the bare literal would end at the NUL and
    // be just "a".
    const std::string bad("a\0b", 3);
    s.setBool(bad, true);
    s.setFloat(bad, 1.0f);
    EXPECT_FALSE(s.has(bad));
    // The key is refused whole and not cut short to "a". Each of the two setters logs its own
    // refusal.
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
    // Stopped before the checks, so the lines compared are just those of the two sets and the
    // flush.
    trace.keepInMemory(false);
    const std::vector<std::string> expected = {
        "\"ev\":\"store\",\"key\":\"FirstLaunch\",\"value\":true}",
        "\"ev\":\"store\",\"key\":\"AdScaleRatio\",\"value\":1",
        "\"ev\":\"flush\"}",
    };
    // The count comes first as an ASSERT, since the loop indexes the lines by position. Order
    // matters too: both sets, then the flush.
    ASSERT_EQ(trace.lines().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(trace.lines()[i].find(expected[i]), std::string::npos) << trace.lines()[i];
    }
    // The trace is shared by the process, so its lines are dropped for the tests that follow.
    trace.clear();
}

TEST(StoreFolder, ComesFromTheEnvironment) {
    // A null pointer means the variable is unset, which is not the same as set to an empty string.
    struct Row {
        const char* data;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // The game's own variable wins and is used as it stands. When it is unset or empty, an
    // absolute XDG_DATA_HOME comes next, with the game's folder added; a relative one is passed
    // over in favour of .local/share below HOME.
    const std::vector<Row> rows = {
        {"/srv/pp", "/x", "/home/kid", "/srv/pp"},
        {nullptr, "/x/data", "/home/kid", "/x/data/pan-and-plate"},
        {"", "/x/data", "/home/kid", "/x/data/pan-and-plate"},
        {nullptr, "relative/ignored", "/home/kid", "/home/kid/.local/share/pan-and-plate"},
        {nullptr, nullptr, "/home/kid", "/home/kid/.local/share/pan-and-plate"},
    };
    const char* names[] = {"PAN_AND_PLATE_DATA", "XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> saved;
    // Copied into strings because the setenv calls below may invalidate what getenv returned. An
    // empty optional remembers that the variable was unset.
    for (const char* n : names) saved.push_back(getenv(n) ? std::optional<std::string>(getenv(n)) : std::nullopt);
    for (const Row& r : rows) {
        const char* values[] = {r.data, r.xdg, r.home};
        for (int i = 0; i < 3; ++i) values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
        EXPECT_EQ(KeyValueStore::defaultFolder(), r.expected);
    }
    // Puts back the three variables, removing those that were not set before.
    for (int i = 0; i < 3; ++i) saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
}

TEST_F(Store, GlobalStoreIsTheOneSet) {
    auto own = std::make_unique<KeyValueStore>(dir_);
    // The address is noted before ownership moves to the global store, and serves for the
    // comparison alone.
    KeyValueStore* raw = own.get();
    setStore(std::move(own));
    EXPECT_EQ(&store(), raw);
    store().setBool("FirstLaunch", true);
    EXPECT_TRUE(store().flush());
    setStore(nullptr);
    // The value was flushed before the global store was let go, so a new instance finds it on
    // disk.
    EXPECT_TRUE(KeyValueStore(dir_).getBool("FirstLaunch"));
}

}  // namespace
}  // namespace eng
