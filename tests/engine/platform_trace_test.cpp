/*
 * Checks the trace, a stream of one-line JSON events stamped with time and frame, and the layers
 * that feed it. Events reach it directly, from an audio engine that wraps another, from calls to
 * host methods, and from a log sink. Trace and scene manager are process-wide, so the fixture
 * resets them around each test and keeps the lines in memory for comparison. Expected lines are
 * spelled out in full, which pins field order and number format as well as content.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/diagnostics/Trace.h"
#include "engine/diagnostics/TracingAudioEngine.h"
#include "engine/hostmethods/HostMethods.h"
#include "engine/platform/FrameRunner.h"
#include "engine/platform/Startup.h"
#include "engine/scene/SceneManager.h"

namespace {

// The trace kept in memory, from a clean start at frame 0.
class PlatformTrace : public ::testing::Test {
protected:
    // The scene manager supplies the frame number, so resetting it gives the "t":0.000,"frame":0
    // seen in most expected lines. Closing comes first so that no file left open by another test
    // receives these events.
    void SetUp() override {
        eng::SceneManager::resetInstance();
        eng::Trace::instance().close();
        eng::Trace::instance().clear();
        eng::Trace::instance().keepInMemory(true);
    }
    void TearDown() override {
        eng::Trace::instance().keepInMemory(false);
        eng::Trace::instance().clear();
        // Drops the installed host, whose functions refer to local variables of the finished test
        // and must not be called by a later one.
        eng::setHostMethods(nullptr);
    }
    const std::vector<std::string>& lines() { return eng::Trace::instance().lines(); }
};

TEST(PlatformJson, QuotesAndNumbers) {
    EXPECT_EQ(eng::jsonQuote("plain"), "\"plain\"");
    EXPECT_EQ(eng::jsonQuote("a\"b\\c\nd\te\x01"), "\"a\\\"b\\\\c\\nd\\te\\u0001\"");
    EXPECT_EQ(eng::jsonQuote("Tap Button2.mp3 é"), "\"Tap Button2.mp3 é\"");
    // At most three decimals with trailing zeros dropped. 1/60 becomes 0.017, -0.0001 rounds to 0
    // without a minus sign, and NaN, which JSON cannot express, becomes null.
    const struct {
        double v;
        const char* text;
    } numbers[] = {{0, "0"},         {1, "1"},     {0.5, "0.5"},      {1.0 / 60, "0.017"}, {-0.0001, "0"},
                   {-2.25, "-2.25"}, {768, "768"}, {0.0005, "0.001"}, {1e9, "1000000000"}, {std::nan(""), "null"}};
    for (const auto& n : numbers) EXPECT_EQ(eng::jsonNumber(n.v), n.text) << n.v;
}

TEST_F(PlatformTrace, LinesCarryTimeFrameEventAndFieldsInOrder) {
    eng::trace(eng::TraceEvent("store").str("key", "FirstLaunch").boolean("value", true));
    // 75 frames at 60 per second put the second event at 1.250 s. The stamp belongs to the moment
    // of the event, so the first line keeps frame 0.
    for (int i = 0; i < 75; ++i) eng::SceneManager::instance().stepFrame(nullptr);
    eng::trace(eng::TraceEvent("mix").integer("n", -3).num("x", 2.5).null("none"));
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[0], R"({"t":0.000,"frame":0,"ev":"store","key":"FirstLaunch","value":true})");
    EXPECT_EQ(lines()[1], R"({"t":1.250,"frame":75,"ev":"mix","n":-3,"x":2.5,"none":null})");
}

TEST_F(PlatformTrace, FileGetsTheSameLinesAndNothingWhenClosed) {
    const std::string path = (std::filesystem::temp_directory_path() / "platform_trace_test.jsonl").string();
    ASSERT_TRUE(eng::Trace::instance().open(path));
    eng::trace(eng::TraceEvent("flush"));
    eng::trace(eng::TraceEvent("stopall"));
    // Closed before the file is read back, so that buffered lines are on disk.
    eng::Trace::instance().close();
    eng::trace(eng::TraceEvent("after"));  // memory only
    std::ifstream f(path);
    std::vector<std::string> fileLines;
    for (std::string l; std::getline(f, l);) fileLines.push_back(l);
    // Removed ahead of the asserts, so a failed size check leaves no file behind.
    std::remove(path.c_str());
    ASSERT_EQ(fileLines.size(), 2u);
    EXPECT_EQ(fileLines[0], lines()[0]);
    EXPECT_EQ(fileLines[1], R"({"t":0.000,"frame":0,"ev":"stopall"})");
    // Memory has the two lines of the file and the one traced after close().
    EXPECT_EQ(lines().size(), 3u);
    EXPECT_FALSE(eng::Trace::instance().open("/nonexistent-folder/x.jsonl"));
}

TEST_F(PlatformTrace, AudioCallsBecomeEvents) {
    auto recording = std::make_unique<eng::RecordingAudioEngine>();
    // Taken before the move: the wrapper owns the engine from then on, and rec is valid only as
    // long as a lives.
    eng::RecordingAudioEngine* rec = recording.get();
    eng::TracingAudioEngine a(std::move(recording));
    a.playMusic("background.mp3", true);
    const eng::SoundHandle h = a.playEffect("Tap Button.mp3", false, 1.5f, -0.25f, 0.75f);
    a.stopEffect(h);
    a.stopAllEffects();
    // One volume event carries both volumes, so this one also shows the untouched effects volume
    // of 1.
    a.setMusicVolume(0.0f);
    a.setEffectsVolume(0.5f);
    // The handle is chosen at run time, so it is spliced into the sound line and the stop line,
    // which must agree.
    const std::vector<std::string> expected = {
        R"({"t":0.000,"frame":0,"ev":"music","file":"background.mp3","loop":true})",
        R"({"t":0.000,"frame":0,"ev":"sound","file":"Tap Button.mp3","loop":false,"pitch":1.5,"pan":-0.25,"gain":0.75,"handle":)" +
            std::to_string(h) + "}",
        R"({"t":0.000,"frame":0,"ev":"stop","handle":)" + std::to_string(h) + "}",
        R"({"t":0.000,"frame":0,"ev":"stopall"})",
        R"({"t":0.000,"frame":0,"ev":"volume","music":0,"effects":1})",
        R"({"t":0.000,"frame":0,"ev":"volume","music":0,"effects":0.5})",
    };
    std::vector<std::string> got;
    for (const auto& l : lines())
        if (l.find("\"ev\":\"log\"") == std::string::npos) got.push_back(l);  // missing-file notes
    EXPECT_EQ(got, expected);
    EXPECT_NE(h, 0u);
    // The backend behind it got every call.
    EXPECT_EQ(rec->countPlays("Tap Button.mp3"), 1);
    EXPECT_FLOAT_EQ(a.getEffectsVolume(), 0.5f);
}

TEST_F(PlatformTrace, HostCallsAreTracedAndPollsOnlyWhenTheyChange) {
    auto host = std::make_unique<eng::FunctionHostRegistry>();
    float ratio = 0.0f;
    std::vector<std::string> opened;
    host->addFloat("org/app/Host", "getAdScaleRatio", "()F", [&] { return ratio; });
    host->addVoid("org/app/Host", "openURL", "(Ljava/lang/String;)V",
                  [&](const std::string* url) { opened.push_back(url ? *url : "<none>"); });
    eng::setHostMethods(std::move(host));

    // Makes a full round of lookup, call and release, as a program polling each frame would. The
    // -1 for a failed lookup cannot be mistaken for either ratio used here.
    auto poll = [] {
        eng::HostMethodRef m;
        if (!eng::hostMethods().lookupStatic("org/app/Host", "getAdScaleRatio", "()F", m)) return -1.0f;
        const float r = eng::hostMethods().callStaticFloat(m);
        eng::hostMethods().release(m);
        return r;
    };
    // Five polls returning 0 leave one line, and the change to 1 adds one more; the other six are
    // not written.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(poll(), 0.0f);
    ratio = 1.0f;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(poll(), 1.0f);

    eng::HostMethodRef m;
    // The signature is in JNI form: one String argument, no result.
    ASSERT_TRUE(eng::hostMethods().lookupStatic("org/app/Host", "openURL", "(Ljava/lang/String;)V", m));
    const std::string url = "https://example.org/apps";
    eng::hostMethods().callStaticVoid(m, &url);
    // Every successful lookup is paired with a release; the count of outstanding references at the
    // end depends on it.
    eng::hostMethods().release(m);
    // A method the host lacks: a failed lookup, written each time it is tried.
    EXPECT_FALSE(eng::hostMethods().lookupStatic("org/app/Host", "ShowFullScreenAd", "()V", m));
    EXPECT_FALSE(eng::hostMethods().lookupStatic("org/app/Host", "ShowFullScreenAd", "()V", m));

    const std::vector<std::string> expected = {
        R"({"t":0.000,"frame":0,"ev":"host","method":"getAdScaleRatio","argument":null,"found":true,"result":0})",
        R"({"t":0.000,"frame":0,"ev":"host","method":"getAdScaleRatio","argument":null,"found":true,"result":1})",
        R"({"t":0.000,"frame":0,"ev":"host","method":"openURL","argument":"https://example.org/apps","found":true,"result":null})",
        R"({"t":0.000,"frame":0,"ev":"host","method":"ShowFullScreenAd","argument":null,"found":false,"result":null})",
        R"({"t":0.000,"frame":0,"ev":"host","method":"ShowFullScreenAd","argument":null,"found":false,"result":null})",
    };
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(opened, std::vector<std::string>{url});
    // The cast is valid because the installed object is the registry created at the top of this
    // test, not the tracing layer that hostMethods() goes through.
    EXPECT_EQ(static_cast<eng::FunctionHostRegistry&>(eng::installedHostMethods()).outstandingRefs(), 0);
}

TEST_F(PlatformTrace, FailedPollIsWrittenOnceUntilItChanges) {
    // With no host installed each lookup fails. For this polled method the repeats are dropped, so
    // four tries give one line, unlike the two lines for ShowFullScreenAd above.
    eng::setHostMethods(nullptr);
    eng::HostMethodRef m;
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(eng::hostMethods().lookupStatic("a/B", "getAdScaleRatio", "()F", m));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(
        lines()[0],
        R"({"t":0.000,"frame":0,"ev":"host","method":"getAdScaleRatio","argument":null,"found":false,"result":null})");
}

TEST(PlatformHost, FunctionRegistryLooksUpByClassNameAndSignature) {
    eng::FunctionHostRegistry r;
    int shown = 0;
    // A call without an argument must arrive as a null pointer, not as an empty string.
    r.addVoid("org/app/Host", "ShowRewardedVideo", "()V", [&](const std::string* arg) {
        EXPECT_EQ(arg, nullptr);
        ++shown;
    });
    r.addFloat("org/app/Host", "getAdScaleRatio", "()F", [] { return 0.75f; });
    // Each failing row differs from a registered method in one part: signature, class, or the case
    // of a letter in the name.
    const struct {
        const char* cls;
        const char* name;
        const char* sig;
        bool found;
    } lookups[] = {
        {"org/app/Host", "ShowRewardedVideo", "()V", true},   {"org/app/Host", "ShowRewardedVideo", "()F", false},
        {"org/app/Other", "ShowRewardedVideo", "()V", false}, {"org/app/Host", "showRewardedVideo", "()V", false},
        {"org/app/Host", "getAdScaleRatio", "()F", true},
    };
    for (const auto& l : lookups) {
        eng::HostMethodRef m;
        EXPECT_EQ(r.lookupStatic(l.cls, l.name, l.sig, m), l.found) << l.cls << "." << l.name << l.sig;
        if (!l.found) continue;
        EXPECT_EQ(m.name, l.name);
        EXPECT_EQ(m.signature, l.sig);
        EXPECT_EQ(r.outstandingRefs(), 1);
        // Compared as strings, since == on two char pointers would compare addresses.
        if (std::string(l.sig) == "()V") {
            r.callStaticVoid(m, nullptr);
        } else {
            EXPECT_FLOAT_EQ(r.callStaticFloat(m), 0.75f);
        }
        r.release(m);
        // The count must stay at 0 and not drop to -1.
        r.release(m);  // a second release is harmless
        EXPECT_EQ(r.outstandingRefs(), 0);
    }
    // Two rows are found, but only one of them is the void method.
    EXPECT_EQ(shown, 1);
}

TEST_F(PlatformTrace, LogLinesBecomeEventsWithTagAndPriorityForPlatformLines) {
    // Log lines reach the trace only while this sink is installed; the returned id is what takes
    // it out again, and the line logged after that leaves no event.
    const int sink = eng::installTraceLogSink();
    eng::log("pos[%d]=Vec2(%0.2f,%0.2f);", 0, 12.5, 300.0);
    eng::platformLog(eng::LogPriority::Debug, "main", "entry %s", "here");
    eng::removeLogSink(sink);
    eng::log("not traced");
    const std::vector<std::string> expected = {
        R"({"t":0.000,"frame":0,"ev":"log","text":"pos[0]=Vec2(12.50,300.00);"})",
        R"({"t":0.000,"frame":0,"ev":"log","text":"entry here","tag":"main","priority":"debug"})",
    };
    EXPECT_EQ(lines(), expected);
}

}  // namespace
