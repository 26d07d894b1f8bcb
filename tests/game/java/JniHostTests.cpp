// The host bridge over real JNI: an embedded JVM (run with -Xcheck:jni) holding small Java host
// classes compiled by the build.
#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"

#include "engine/hostmethods/HostMethods.h"
#include "engine/hostmethods/jni/JniHostRegistry.h"
#include "game/shell/BridgeClass.h"
#include "game/shell/GameState.h"

namespace {

// Log lines written while it lives.
class LogLines {
public:
    // The sink is given this object's address, so the object must stay in place until the
    // destructor removes the sink by its id. A copy would hold the same id but receive no lines.
    LogLines() : id_(eng::addLogSink(&LogLines::add, this)) { eng::resetLogOnce(); }
    ~LogLines() { eng::removeLogSink(id_); }
    // Counts lines, not occurrences: a line holding the text twice adds one. An empty text matches
    // every line.
    size_t containing(const std::string& text) const {
        size_t n = 0;
        for (const std::string& l : lines_) n += l.find(text) != std::string::npos;
        return n;
    }

private:
    // A plain function, so the object comes back through `self`, the pointer passed at
    // registration. The text is copied into a string and need not outlive the call.
    static void add(void* self, const char* text, const char*, eng::LogPriority, bool) {
        static_cast<LogLines*>(self)->lines_.emplace_back(text);
    }
    int id_;
    std::vector<std::string> lines_;
};

// Class paths in the slash form that FindClass takes, not the dotted Java form.
constexpr const char* kFullHost = "com/panandplate/game/AppActivity";
constexpr const char* kPartialHost = "com/panandplate/game/PartialActivity";
constexpr const char* kThrowingHost = "com/panandplate/game/ThrowingActivity";
constexpr const char* kMissingHost = "com/panandplate/game/NoSuchActivity";

// Shared by the whole process. The environment pointer belongs to the thread that created the VM
// and must be used on that thread.
JavaVM* gVm = nullptr;
JNIEnv* gEnv = nullptr;

class JniHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The suite set-up runs again when the tests are repeated in one process, where a second
        // JNI_CreateJavaVM would fail.
        if (gVm) return;
        // The option below points into this string, so it has to live until the VM has been
        // created.
        std::string classPath = std::string("-Djava.class.path=") + PP_JAVA_CLASSES;
        JavaVMOption options[2];
        options[0].optionString = const_cast<char*>(classPath.c_str());
        options[1].optionString = const_cast<char*>("-Xcheck:jni");
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = 2;
        args.options = options;
        // An option the VM does not know makes creation fail instead of being skipped silently.
        args.ignoreUnrecognized = JNI_FALSE;
        void* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&gVm, &env, &args), JNI_OK);
        gEnv = static_cast<JNIEnv*>(env);
    }

    void SetUp() override {
        ASSERT_NE(gVm, nullptr);
        // Tests point this global at different host classes; TearDown puts the saved pointer back.
        savedClass_ = game::AppActivityClassName;
        // Each test gets its own registry. AMissingClassIsLookedUpAndLoggedOnce expects exactly
        // one lookup although other tests use the same missing class, so remembered failures must
        // not carry over.
        eng::setHostMethods(std::make_unique<eng::JniHostRegistry>(gVm));
        resetHost();
    }
    void TearDown() override {
        game::AppActivityClassName = savedClass_;
        eng::setHostMethods(std::make_unique<eng::FunctionHostRegistry>());
    }

    // Static Java fields live as long as their class, so counts from one test would otherwise show
    // up in the next. `lastUrl` is left as it was: read it only after a call that sets it.
    static void resetHost() {
        setInt(kFullHost, "fullScreenAds", 0);
        setInt(kFullHost, "rewardedVideos", 0);
        setInt(kFullHost, "urlCalls", 0);
        setInt(kFullHost, "ratioCalls", 0);
        setRatio(0.0f);
        setInt(kPartialHost, "fullScreenAds", 0);
        setInt(kPartialHost, "urlCalls", 0);
    }

    // Returns a new local reference that the caller must delete. This thread runs native code with
    // no Java caller to return to, so nothing frees such references between tests.
    static jclass cls(const char* path) {
        jclass c = gEnv->FindClass(path);
        EXPECT_NE(c, nullptr) << path;
        return c;
    }
    // The field must be a static Java int, because "I" is part of the lookup.
    static int getInt(const char* path, const char* field) {
        jclass c = cls(path);
        jint v = gEnv->GetStaticIntField(c, gEnv->GetStaticFieldID(c, field, "I"));
        gEnv->DeleteLocalRef(c);
        return v;
    }
    static void setInt(const char* path, const char* field, int value) {
        jclass c = cls(path);
        gEnv->SetStaticIntField(c, gEnv->GetStaticFieldID(c, field, "I"), value);
        gEnv->DeleteLocalRef(c);
    }
    static void setRatio(float value) {
        jclass c = cls(kFullHost);
        gEnv->SetStaticFloatField(c, gEnv->GetStaticFieldID(c, "ratio", "F"), value);
        gEnv->DeleteLocalRef(c);
    }
    // Reads the raw UTF-16 units, so surrogate pairs can be compared exactly. A null Java string
    // gives an empty result.
    static std::u16string lastUrl16() {
        jclass c = cls(kFullHost);
        auto s = static_cast<jstring>(
            gEnv->GetStaticObjectField(c, gEnv->GetStaticFieldID(c, "lastUrl", "Ljava/lang/String;")));
        std::u16string out;
        if (s) {
            const jchar* units = gEnv->GetStringChars(s, nullptr);
            // The units carry no guaranteed terminator, so the length is passed explicitly. The
            // copy is made before the units are released.
            out.assign(reinterpret_cast<const char16_t*>(units), static_cast<size_t>(gEnv->GetStringLength(s)));
            gEnv->ReleaseStringChars(s, units);
            gEnv->DeleteLocalRef(s);
        }
        gEnv->DeleteLocalRef(c);
        return out;
    }
    // GetStringUTFChars gives modified UTF-8, which matches ordinary UTF-8 for the accented letter
    // tested here but not for characters beyond the basic plane; use lastUrl16 for those.
    static std::string lastUrl() {
        jclass c = cls(kFullHost);
        auto s = static_cast<jstring>(
            gEnv->GetStaticObjectField(c, gEnv->GetStaticFieldID(c, "lastUrl", "Ljava/lang/String;")));
        std::string out;
        if (s) {
            const char* chars = gEnv->GetStringUTFChars(s, nullptr);
            out = chars;
            gEnv->ReleaseStringUTFChars(s, chars);
            gEnv->DeleteLocalRef(s);
        }
        gEnv->DeleteLocalRef(c);
        return out;
    }

    // Runs `fn` with the environment's function table wrapped so that every local reference made
    // by FindClass, NewString(UTF) or ExceptionOccurred and every DeleteLocalRef is counted;
    // returns made - deleted.
    template <class Fn>
    static long liveLocalRefsAfter(Fn fn) {
        // JNI table entries are plain function pointers, so the replacement lambdas cannot capture
        // and must reach their counters and the real table through statics.
        static long made = 0;
        static long deleted = 0;
        static const JNINativeInterface_* real = nullptr;
        made = deleted = 0;
        real = gEnv->functions;
        // Starting from a full copy keeps the functions that are not replaced working as before.
        JNINativeInterface_ counting = *real;
        counting.FindClass = [](JNIEnv* env, const char* name) -> jclass {
            jclass c = real->FindClass(env, name);
            if (c) ++made;
            return c;
        };
        counting.NewStringUTF = [](JNIEnv* env, const char* text) -> jstring {
            jstring s = real->NewStringUTF(env, text);
            if (s) ++made;
            return s;
        };
        // ExceptionOccurred also hands out a local reference, so code that fetches an exception
        // must delete it as well as clear it.
        counting.ExceptionOccurred = [](JNIEnv* env) -> jthrowable {
            jthrowable t = real->ExceptionOccurred(env);
            if (t) ++made;
            return t;
        };
        counting.NewString = [](JNIEnv* env, const jchar* units, jsize length) -> jstring {
            jstring s = real->NewString(env, units, length);
            if (s) ++made;
            return s;
        };
        // Deletions are counted whatever made the reference. Calling lastUrl inside `fn` would
        // give -1 for a non-null string: one counted FindClass, an uncounted GetStaticObjectField
        // and two deletions.
        counting.DeleteLocalRef = [](JNIEnv* env, jobject ref) {
            if (ref) ++deleted;
            real->DeleteLocalRef(env, ref);
        };
        // The VM has one environment per attached thread, so bridge calls made on this thread go
        // through the counting table too.
        gEnv->functions = &counting;
        fn();
        // `counting` is a local, so the real table has to be back before this function returns.
        gEnv->functions = real;
        return made - deleted;
    }

    const char* savedClass_ = nullptr;
};

TEST_F(JniHost, EveryCallReachesItsJavaMethodWithItsArgument) {
    game::AppActivityClassName = kFullHost;
    game::BridgeClass::openURL("https://example.org/maker?id=7&x=\xc3\xa9");
    EXPECT_EQ(getInt(kFullHost, "urlCalls"), 1);
    EXPECT_EQ(lastUrl(), "https://example.org/maker?id=7&x=\xc3\xa9");

    game::BridgeClass::ShowFullScreenAd();
    game::BridgeClass::ShowFullScreenAd();
    EXPECT_EQ(getInt(kFullHost, "fullScreenAds"), 2);

    game::BridgeClass::ShowRewardedVideo();
    EXPECT_EQ(getInt(kFullHost, "rewardedVideos"), 1);

    EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());
    // Shows that false came from Java's ratio, set to 0 by resetHost, and not from a failed
    // lookup.
    EXPECT_EQ(getInt(kFullHost, "ratioCalls"), 1);
    // Calls of one kind never reach another method.
    EXPECT_EQ(getInt(kFullHost, "urlCalls"), 1);
    EXPECT_EQ(getInt(kFullHost, "fullScreenAds"), 2);
}

TEST_F(JniHost, RatioAboveOneHalfCountsAsWatched) {
    game::AppActivityClassName = kFullHost;
    struct Case {
        float ratio;
        bool watched;
    };
    // The limit is exclusive: 0.5 is exact in a float and does not count, while 0.50001 does.
    const Case cases[] = {{0.0f, false}, {0.5f, false}, {0.50001f, true}, {0.51f, true}, {1.0f, true}, {-1.0f, false}};
    for (const Case& c : cases) {
        setRatio(c.ratio);
        EXPECT_EQ(game::BridgeClass::checkVideoLoaded(), c.watched) << "ratio " << c.ratio;
    }
}

TEST_F(JniHost, MissingMethodsAndClassesHaveNoEffect) {
    game::AppActivityClassName = kPartialHost;
    game::BridgeClass::ShowRewardedVideo();               // absent
    game::BridgeClass::openURL("https://example.org");    // present with another signature
    EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());  // present with another result type
    // Still zero, so the method with the other signature was not called by mistake.
    EXPECT_EQ(getInt(kPartialHost, "urlCalls"), 0);
    game::BridgeClass::ShowFullScreenAd();  // the one it has still works after the failed lookups
    EXPECT_EQ(getInt(kPartialHost, "fullScreenAds"), 1);

    game::AppActivityClassName = kMissingHost;
    game::BridgeClass::ShowFullScreenAd();
    game::BridgeClass::openURL("https://example.org");
    EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());
    // A failed FindClass leaves a Java error pending, and most JNI calls are not allowed until it
    // is cleared.
    EXPECT_FALSE(gEnv->ExceptionCheck());
    // The real host saw none of this.
    EXPECT_EQ(getInt(kFullHost, "fullScreenAds"), 0);
    EXPECT_EQ(getInt(kFullHost, "urlCalls"), 0);
}

TEST_F(JniHost, JavaExceptionsAreClearedAndCountAsNotWatched) {
    game::AppActivityClassName = kThrowingHost;
    game::BridgeClass::ShowFullScreenAd();
    EXPECT_FALSE(gEnv->ExceptionCheck());
    EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());
    EXPECT_FALSE(gEnv->ExceptionCheck());
    // The environment is still usable.
    game::AppActivityClassName = kFullHost;
    game::BridgeClass::ShowFullScreenAd();
    EXPECT_EQ(getInt(kFullHost, "fullScreenAds"), 1);
}

TEST_F(JniHost, NoLocalReferenceIsLeaked) {
    game::AppActivityClassName = kFullHost;
    // Above one half, so the loop below takes the path where checkVideoLoaded returns true.
    setRatio(0.75f);
    long live = liveLocalRefsAfter([] {
        for (int i = 0; i < 50; ++i) {
            game::BridgeClass::openURL("https://example.org");
            game::BridgeClass::ShowFullScreenAd();
            game::BridgeClass::ShowRewardedVideo();
            EXPECT_TRUE(game::BridgeClass::checkVideoLoaded());
        }
        // Failed lookups release what they found too.
        game::AppActivityClassName = kPartialHost;
        for (int i = 0; i < 20; ++i) EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());
        game::AppActivityClassName = kMissingHost;
        for (int i = 0; i < 20; ++i) game::BridgeClass::ShowFullScreenAd();
    });
    EXPECT_EQ(live, 0);
    // Proves the calls reached Java; a balance of zero would also result if they had done nothing.
    EXPECT_EQ(getInt(kFullHost, "rewardedVideos"), 50);
}

// The count above can fail: class references found and not deleted are seen.
TEST_F(JniHost, TheLocalReferenceCountSeesALeak) {
    long live = liveLocalRefsAfter([] {
        for (int i = 0; i < 3; ++i) {
            jclass c = gEnv->FindClass(kFullHost);
            if (i == 0) gEnv->DeleteLocalRef(c);
        }
    });
    // Three references found, one deleted in the first pass, two left.
    EXPECT_EQ(live, 2);
}

// Strings reach Java as UTF-16: characters beyond the basic plane intact, invalid UTF-8 as U+FFFD.
TEST_F(JniHost, AddressesArriveAsTheirCharacters) {
    game::AppActivityClassName = kFullHost;
    struct Case {
        const char* name;
        std::string sent;
        std::u16string arrived;
    };
    // The four-byte character becomes the pair D83C DF73. The truncated case sends two bytes of a
    // three-byte sequence and expects one U+FFFD, not two. The literals are split before "egg"
    // because its "e" would be read as another hex digit of the escape.
    const Case cases[] = {
        {"beyond the basic plane",
         "https://example.org/\xf0\x9f\x8d\xb3"
         "egg",
         u"https://example.org/\U0001F373egg"},
        {"accent", "https://example.org/caf\xc3\xa9", u"https://example.org/caf\u00e9"},
        {"invalid byte",
         "https://example.org/\xff"
         "egg",
         u"https://example.org/\ufffdegg"},
        {"truncated sequence", "https://example.org/\xe2\x82", u"https://example.org/\ufffd"},
    };
    for (const Case& c : cases) {
        game::BridgeClass::openURL(c.sent.c_str());
        EXPECT_EQ(lastUrl16(), c.arrived) << c.name;
        EXPECT_FALSE(gEnv->ExceptionCheck()) << c.name;
    }
}

// A method that throws: no exception left pending, one log line naming the exception, however
// often it is called.
TEST_F(JniHost, AThrowingMethodIsLoggedOnceAndCleared) {
    game::AppActivityClassName = kThrowingHost;
    LogLines log;
    for (int i = 0; i < 5; ++i) {
        game::BridgeClass::ShowFullScreenAd();
        EXPECT_FALSE(gEnv->ExceptionCheck());
    }
    // Five calls, one line. The sink was added after the host class was chosen and sees just this
    // test's lines.
    ASSERT_EQ(log.containing("ShowFullScreenAd"), 1u);
    EXPECT_EQ(log.containing("no advertisement today"), 1u) << "the exception's own words";
}

// A missing host class, polled every frame for ten seconds as level selection does while a reward
// is awaited: one class lookup, one log line, never a pending exception.
TEST_F(JniHost, AMissingClassIsLookedUpAndLoggedOnce) {
    game::AppActivityClassName = kMissingHost;
    LogLines log;
    static int lookups = 0;
    static const JNINativeInterface_* real = nullptr;
    // The lambda below cannot capture, hence the statics, which keep their values when the test is
    // repeated and are set afresh here.
    lookups = 0;
    real = gEnv->functions;
    JNINativeInterface_ counting = *real;
    counting.FindClass = [](JNIEnv* env, const char* name) -> jclass {
        ++lookups;
        return real->FindClass(env, name);
    };
    gEnv->functions = &counting;
    // 600 frames are ten seconds at 60 frames per second.
    for (int frame = 0; frame < 600; ++frame) {
        EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());
        ASSERT_FALSE(gEnv->ExceptionCheck());
    }
    gEnv->functions = real;
    // One lookup for 600 calls means the failure itself is remembered, not just successful
    // lookups.
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(log.containing("NoSuchActivity"), 1u);
}

}  // namespace
