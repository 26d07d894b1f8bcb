// The overlay host behind the bridge: advertisement modes, the rewarded video, the parental gate.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "engine/base/Random.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"
#include "game/screens/LevelScreen.h"
#include "game/screens/MainScreen.h"
#include "overlayhost/GateLanguages.h"
#include "overlayhost/OverlayHost.h"
#include "shell_Support.h"

namespace {

// Fixture of the host tests. A test calls start(), or installs a host itself, asks for an overlay
// through the bridge as the game does, and drives touches and time with `runner`. It then reads
// the result from the host, from the trace lines or from `opened`.
class Desktop : public shelltest::Game {
protected:
    // The main menu, awake, with an overlay host in `mode` behind the bridge.
    host::OverlayHost& start(host::AdMode mode) {
        launchAt(1, "MainScreen");
        runner->runFor(2.1);
        host::OverlayHost::Options options;
        // Installing replaces the host that served the bridge before, so a test that calls start()
        // again must go on with the newly returned reference.
        options.mode = mode;
        options.headless = true;
        // Takes the place of a real browser. The closure writes into this fixture's `opened`, so
        // it may run only while the test object lives.
        options.opener = [this](const std::string& url) { opened.push_back(url); };
        options.gateSeed = 7;  // the same numbers at every run of the test
        return host::installOverlayHost(options);
    }
    void touch(eng::Vec2 p) { runner->tap(p); }
    // Taps the gate's keys of `digits`.
    void type(const std::string& digits) {
        // `digits` must hold characters '0' to '9': the difference to '0' is the key's number, so
        // '7' gives key 7. A frame runs after each key, which keeps two taps from falling into the
        // same one.
        for (char d : digits) {
            touch(host::gateKeyPoint(d - '0'));
            runner->step();
        }
    }
    // The files of every picture the host layer shows, in drawing order.
    static std::vector<std::string> shownPictures() {
        std::vector<std::string> files;
        // A std::function, because the lambda calls itself through the captured name. A node is
        // noted before its children, so a parent's picture comes ahead of those it holds;
        // spelled() relies on this order to read the digits from first to last.
        std::function<void(const eng::Node&)> visit = [&](const eng::Node& n) {
            if (const std::string file = shelltest::fileOf(&n); !file.empty()) files.push_back(file);
            for (const auto& child : n.getChildren()) visit(*child);
        };
        visit(*eng::SceneManager::instance().hostLayer());
        return files;
    }
    // The gate's answer slots shown filled.
    static int filledSlots() {
        int filled = 0;
        std::function<void(const eng::Node&)> count = [&](const eng::Node& n) {
            // Slots are known by their picture's file name alone. If that picture gets another
            // name this string must follow, or the count stays 0 whatever has been typed.
            if (shelltest::fileOf(&n) == "Host_GateSlotFull.png") ++filled;
            for (const auto& child : n.getChildren()) count(*child);
        };
        count(*eng::SceneManager::instance().hostLayer());
        return filled;
    }
    // Addresses handed to the opener, in order. The list belongs to the fixture and not to a host,
    // so it outlives a second start() in the same test; tests that loop over cases clear it
    // themselves.
    std::vector<std::string> opened;
};

TEST_F(Desktop, AWatchedVideoIsRewardedOnceAfterFiveSeconds) {
    host::OverlayHost& h = start(host::AdMode::Video);
    game::BridgeClass::ShowRewardedVideo();
    EXPECT_TRUE(h.videoShown());
    // 4.9 s and then 0.2 s more put the two looks at 4.9 s and 5.1 s, on both sides of the
    // five-second end.
    runner->runFor(4.9);
    // Asking while the video still plays answers false and must not use up the reward that comes
    // later.
    EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());
    runner->runFor(0.2);
    EXPECT_FALSE(h.videoShown());
    EXPECT_TRUE(game::BridgeClass::checkVideoLoaded());
    EXPECT_FALSE(game::BridgeClass::checkVideoLoaded()) << "reported once";
    // A later request does not bring the old reward back.
    game::BridgeClass::ShowRewardedVideo();
    EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());
    auto overlays = runner->traceLines("overlay");
    // At least three lines: the first video shown, the same one gone, the second one shown. The
    // assertion also guards the indexing below.
    ASSERT_GE(overlays.size(), 3u);
    EXPECT_NE(overlays[0].find("\"kind\":\"video\""), std::string::npos);
    EXPECT_NE(overlays[0].find("\"shown\":true"), std::string::npos);
    EXPECT_NE(overlays[1].find("\"shown\":false"), std::string::npos);
}

// In the frame the video reaches 5.000 s the input comes before the bar's ending: a close there
// (back key or close control) is a close after the end, and the watched video is rewarded.
TEST_F(Desktop, AVideoClosedInItsLastFrameIsRewarded) {
    // The runner's frames are 1/60 s long. With 298 frames before it, the close falls in frame
    // 299, at 299/60 = 4.983 s; with 299 before it, in frame 300, at exactly 5.000 s. One frame
    // decides about the reward.
    struct Case {
        const char* name;
        int framesBefore;  // frames run between the request and the frame of the close
        bool back;         // the back key, else the close control
        bool rewarded;
    };
    const Case cases[] = {
        {"back key at 4.983 s", 298, true, false},
        {"back key at 5.000 s", 299, true, true},
        {"close control at 4.983 s", 298, false, false},
        {"close control at 5.000 s", 299, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case launches the game and installs a host anew, so neither a reward nor a clock is
        // carried over from the case before.
        host::OverlayHost& h = start(host::AdMode::Video);
        game::BridgeClass::ShowRewardedVideo();
        runner->step(c.framesBefore);
        ASSERT_TRUE(h.videoShown());
        if (c.back) {
            // No step() follows here, unlike the touch below: back() runs the frame of the close
            // itself, and a further one would shift the case by 1/60 s.
            runner->back();
        } else {
            // The touch goes down and one frame handles it. The results are checked before the
            // finger is lifted, so the close control has to act on the start of the touch.
            runner->down(0, host::kCloseControl);
            runner->step();
        }
        EXPECT_FALSE(h.videoShown());
        EXPECT_EQ(game::BridgeClass::checkVideoLoaded(), c.rewarded);
        // Lifts the finger only after the checks, so that no touch is still held when the next
        // case starts.
        if (!c.back) {
            runner->up(0, host::kCloseControl);
            runner->step();
        }
    }
}

TEST_F(Desktop, ClosingTheVideoEarlyGivesNoReward) {
    host::OverlayHost& h = start(host::AdMode::Video);
    game::BridgeClass::ShowRewardedVideo();
    runner->runFor(2.0);
    touch(host::kCloseControl);
    EXPECT_FALSE(h.videoShown());
    // Runs to 7 s after the request, past the moment a full video would have ended: a clock that
    // went on after the close would give its reward here.
    runner->runFor(5.0);
    EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());
}

TEST_F(Desktop, OverlaysTakeTheTouchesFromTheGame) {
    host::OverlayHost& h = start(host::AdMode::Video);
    auto* menu = runner->screenAs<game::MainScreen>();
    game::BridgeClass::ShowRewardedVideo();
    // The button lies under the video. Music still being 1 shows that the tap did not reach the
    // menu.
    tapOn(menu->soundButton);
    EXPECT_EQ(game::Music, 1);
    EXPECT_TRUE(h.videoShown());  // a touch off the close control leaves the video playing
    runner->runFor(5.1);
    // The same tap once the video has ended does switch the music off. Without this half, a tap
    // that misses the button would let the first check pass too.
    tapOn(menu->soundButton);
    EXPECT_EQ(game::Music, 0);
}

TEST_F(Desktop, FullScreenAdvertisementsByMode) {
    {
        // In Video mode a full-screen request shows nothing and leaves no overlay line. Each block
        // has its own `h`, since every start() brings another host.
        host::OverlayHost& h = start(host::AdMode::Video);
        game::BridgeClass::ShowFullScreenAd();
        EXPECT_FALSE(h.anyOverlayShown());
        EXPECT_TRUE(runner->traceLines("overlay").empty());
        EXPECT_FALSE(runner->traceLines("host").empty());  // the request is traced by the engine
    }
    {
        host::OverlayHost& h = start(host::AdMode::All);
        game::BridgeClass::ShowFullScreenAd();
        EXPECT_TRUE(h.adShown());
        // The touches come just before and just after the 2 s from which the card may be closed,
        // at about 1.9 s and 2.1 s. The early one is ignored and not kept for later.
        runner->runFor(1.9);
        touch(host::kCloseControl);
        EXPECT_TRUE(h.adShown()) << "the close control answers after 2 s";
        runner->runFor(0.2);
        touch(host::kCloseControl);
        EXPECT_FALSE(h.adShown());
        // A second card that nobody touches, looked at after 4.9 s and after 5.1 s, so its closing
        // can come from its clock alone.
        game::BridgeClass::ShowFullScreenAd();
        runner->runFor(4.9);
        EXPECT_TRUE(h.adShown());
        runner->runFor(0.2);
        EXPECT_FALSE(h.adShown()) << "the house card closes by itself after 5 s";
    }
    {
        // Grant mode shows no overlay at all: the reward is there as soon as the video is asked
        // for, and like a watched one it is reported a single time.
        host::OverlayHost& h = start(host::AdMode::Grant);
        game::BridgeClass::ShowFullScreenAd();
        game::BridgeClass::ShowRewardedVideo();
        EXPECT_FALSE(h.anyOverlayShown());
        EXPECT_TRUE(game::BridgeClass::checkVideoLoaded());
        EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());
    }
}

TEST_F(Desktop, AWebPageOpensOnlyAfterAGrownUpTypesTheNumber) {
    host::OverlayHost& h = start(host::AdMode::Video);
    game::BridgeClass::openURL("https://example.org/apps");
    EXPECT_TRUE(h.gateShown());
    std::string answer = h.gateAnswerForTests();
    // Stops the test on a wrong length, before the digits are indexed and cut below.
    ASSERT_EQ(answer.size(), 3u);
    EXPECT_GE(answer[0], '1') << "a number of three digits";

    // Two of three digits decide nothing. The third one submits the number by itself; there is no
    // key to confirm it.
    type(answer.substr(0, 2));
    EXPECT_TRUE(h.gateShown());
    EXPECT_TRUE(opened.empty());
    type(answer.substr(2));
    EXPECT_FALSE(h.gateShown());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.org/apps");
}

TEST_F(Desktop, ThreeWrongAnswersCloseTheGateAndTheFourthNumberIsAnother) {
    host::OverlayHost& h = start(host::AdMode::Video);
    game::BridgeClass::openURL("https://example.org/apps");
    std::string answer = h.gateAnswerForTests();
    std::string wrong = answer;
    // Changes the last digit alone, so the number is wrong and still has three digits. The
    // remainder brings 9 round to 0: "129" becomes "120", while "124" becomes "125".
    wrong[2] = static_cast<char>('0' + (wrong[2] - '0' + 1) % 10);
    // Each wrong number empties the slots, so the next call starts again at the first digit.
    // Otherwise the three tries would run into one another.
    type(wrong);
    type(wrong);
    EXPECT_TRUE(h.gateShown()) << "two wrong answers: a third try";
    EXPECT_EQ(h.gateAnswerForTests(), answer) << "the same number while the gate shows";
    type(wrong);
    EXPECT_FALSE(h.gateShown());
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(runner->traceLines("gate").size(), 3u);

    // Every showing asks its own number; the right one still opens after wrong tries.
    std::set<std::string> asked{answer};
    // Each round types one wrong number and then the right one, so the earlier three failures must
    // not count against a new gate.
    for (int i = 0; i < 5; ++i) {
        game::BridgeClass::openURL("https://example.org/apps");
        asked.insert(h.gateAnswerForTests());
        type(wrong);
        type(h.gateAnswerForTests());
        EXPECT_FALSE(h.gateShown());
    }
    // Six numbers are collected, the first gate's and five more. Five different ones are enough,
    // because a number may come back later as long as it does not follow itself.
    EXPECT_GE(asked.size(), 5u);
    EXPECT_EQ(opened.size(), 5u);
}

// The finger goes down on the key of the first digit and is lifted on that of the second. This
// needs two different digits there, or the touch would be a proper tap; the fixture's seed fixes
// them, so look at the number when changing the seed.
TEST_F(Desktop, OnlyATapThatBeginsAndEndsOnAKeyTypesIt) {
    host::OverlayHost& h = start(host::AdMode::Video);
    game::BridgeClass::openURL("https://example.org/apps");
    std::string answer = h.gateAnswerForTests();
    // Holding a key for a long time, then sliding to another: nothing typed.
    runner->down(0, host::gateKeyPoint(answer[0] - '0'));
    // Ten seconds on a key must neither type it repeatedly nor close the gate.
    runner->runFor(10.0);
    runner->move(0, host::gateKeyPoint(answer[1] - '0'));
    runner->up(0, host::gateKeyPoint(answer[1] - '0'));
    runner->step();
    // Ending on another key is no tap on either of them, and it does not count as a touch off the
    // keys, which would have closed the gate.
    EXPECT_TRUE(h.gateShown());
    type(answer);
    EXPECT_FALSE(h.gateShown()) << "the answer typed after the stray touches still counts from zero";
    EXPECT_EQ(opened.size(), 1u);
}

// A touch the system cancels (a notification pulled down, a palm rejected) never was a tap.
TEST_F(Desktop, ACancelledTouchTypesNothing) {
    struct Case {
        const char* name;
        bool movedOff;  // slid off the key before the cancel
    };
    for (const Case c : {Case{"cancelled on its key", false}, Case{"cancelled off its key", true}}) {
        SCOPED_TRACE(c.name);
        host::OverlayHost& h = start(host::AdMode::Video);
        game::BridgeClass::openURL("https://example.org/apps");
        const std::string answer = h.gateAnswerForTests();
        const eng::Vec2 key = host::gateKeyPoint(answer[0] - '0');
        runner->down(0, key);
        runner->step();
        // The offset is three half heights down from the key's centre. Its edge is one half height
        // away, so the finger has clearly left the key.
        const eng::Vec2 at = c.movedOff ? key + eng::Vec2(0, host::kGateKeyHalf.height * 3) : key;
        if (c.movedOff) runner->move(0, at);
        runner->cancel(0, at);
        runner->step();
        EXPECT_TRUE(h.gateShown()) << "a cancel is no touch off the keys either";
        // Looks at the slots themselves, since a digit typed by mistake would leave the gate open
        // and go unnoticed by the check above.
        EXPECT_EQ(filledSlots(), 0);
        type(answer);
        EXPECT_FALSE(h.gateShown()) << "the answer counts from its first digit";
        EXPECT_EQ(opened.size(), 1u);
        // Makes the count of one hold for the second case too, as the list is not emptied by
        // start().
        opened.clear();
    }
}

// The gate's numbers: one stream per host, from the seed a test gives (else the system's entropy,
// which the whole-program test gate_first_numbers_differ_by_launch checks over launches).
TEST_F(Desktop, TheGatesNumbersFollowTheGivenSeedAndNeverRepeatTheLastOne) {
    // Launches the game through start(), then puts a host with the wanted seed in place of the one
    // start() installed. It returns the numbers of `gates` gates shown one after the other.
    auto numbers = [this](uint64_t seed, int gates) {
        start(host::AdMode::Video);
        host::OverlayHost::Options options;
        options.headless = true;
        options.gateSeed = seed;
        host::OverlayHost& h = host::installOverlayHost(options);
        std::vector<std::string> asked;
        for (int i = 0; i < gates; ++i) {
            game::BridgeClass::openURL("https://example.org/apps");
            asked.push_back(h.gateAnswerForTests());
            // The back key closes the gate without an answer, so the next openURL() shows a new
            // gate with its own number.
            runner->back();
        }
        return asked;
    };
    const std::vector<std::string> first = numbers(5, 400);
    EXPECT_EQ(numbers(5, 400), first) << "a test's seed gives the same numbers again";
    EXPECT_NE(numbers(6, 400), first);
    // Starts at 1 because each number is compared with the one before: 400 gates make 399 pairs.
    for (size_t i = 1; i < first.size(); ++i) {
        EXPECT_NE(first[i], first[i - 1]) << "gate " << i << " asks what the one before asked";
        // The comparison is between strings and matches that of numbers only at equal length: "20"
        // is also not less than "100". The size check is what rules out such a value.
        EXPECT_TRUE(first[i] >= "100" && first[i] <= "999" && first[i].size() == 3) << first[i];
    }
}

TEST_F(Desktop, AChildsTapOffTheKeysClosesTheGate) {
    host::OverlayHost& h = start(host::AdMode::Video);
    // The middle between two neighbouring keys: the gap counts as off the keys, just like the card
    // and the edges of the screen.
    const eng::Vec2 between = (host::gateKeyPoint(1) + host::gateKeyPoint(2)) * 0.5f;
    for (eng::Vec2 p : {eng::Vec2(20, 100), eng::Vec2(384, 960), eng::Vec2(740, 500), eng::Vec2(384, 860), between}) {
        game::BridgeClass::openURL("https://example.org/apps");
        touch(p);
        EXPECT_FALSE(h.gateShown()) << p.x << "," << p.y;
    }
    // Nothing may be opened later either, for instance by a delayed action of the closed gate.
    runner->runFor(4.0);
    EXPECT_TRUE(opened.empty());
}

// A tapper touching the screen at random points: it must hit three keys in a row, the right ones.
TEST_F(Desktop, ARandomTapperAlmostNeverPassesTheGate) {
    // A key's share of the 768 by 1024 screen. The constant holds half sizes, so the area is 2w *
    // 2h = 4wh. Three hits in a row have the cube of that share, and for the cube to stay below
    // 1e-5 a key may cover at most about 2.15 % of the screen. Larger keys break this limit.
    const double key = 4.0 * host::kGateKeyHalf.width * host::kGateKeyHalf.height / (768.0 * 1024.0);
    EXPECT_LT(key * key * key, 1e-5) << "one try of a uniform tapper passes with this chance";

    host::OverlayHost& h = start(host::AdMode::Video);
    // The taps have a generator and seed of their own, apart from the gate's, so the run is the
    // same each time.
    eng::Random taps(11);
    int longer = 0;  // gates that took a key before closing
    for (int gate = 0; gate < 3000; ++gate) {
        game::BridgeClass::openURL("https://example.org/apps");
        int n = 0;
        // `n` counts the taps on this gate. A tap off the keys ends it, and so does the third
        // wrong number; the limit of 40 only makes sure that the loop ends if a gate stays open,
        // which the next line then reports.
        for (; h.gateShown() && n < 40; ++n) touch(eng::Vec2(taps.nextFloat() * 768.0f, taps.nextFloat() * 1024.0f));
        EXPECT_FALSE(h.gateShown());
        if (n > 1) ++longer;
    }
    // Guards the test itself: if every gate closed on its first tap, an empty `opened` would say
    // nothing about the numbers.
    EXPECT_GT(longer, 10) << "the tapper did hit keys";
    EXPECT_TRUE(opened.empty());
}

TEST_F(Desktop, OnlyHttpAndHttpsAddressesAreOpened) {
    host::OverlayHost& h = start(host::AdMode::Video);
    game::BridgeClass::openURL("file:///etc/passwd");
    // The gate comes up for this address as for others. It is judged after the right number has
    // been typed, and the refusal still leaves one "open" line in the trace.
    ASSERT_TRUE(h.gateShown());
    type(h.gateAnswerForTests());
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(runner->traceLines("open").size(), 1u);
}

// A refused address is named with its real reason, and its log line stays one line.
TEST_F(Desktop, ARefusedAddressIsLoggedWithItsReasonAndItsControlCharactersEscaped) {
    // `why` must appear word for word in the trace and in the log, while `logged` is the address
    // as the log writes it, with control characters turned into visible escapes. An address
    // without such characters is logged unchanged.
    const struct {
        const char* url;
        const char* why;
        const char* logged;
    } cases[] = {
        {"https://example.org/\n--flag", "a control character", "https://example.org/\\n--flag"},
        {"https://example.org/\x1b[2J", "a control character", "https://example.org/\\x1b[2J"},
        {"https://exa mple.org", "a space", "https://exa mple.org"},
        {"ftp://example.org", "not http or https", "ftp://example.org"},
        {"https:///path", "no host", "https:///path"},
    };
    host::OverlayHost& h = start(host::AdMode::Video);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Captures the log of this case alone. The trace, in contrast, keeps growing over all
        // cases, as the game is launched once before the loop; that is why its last line is the
        // one examined.
        shelltest::LogCapture log;
        game::BridgeClass::openURL(c.url);
        type(h.gateAnswerForTests());
        ASSERT_FALSE(h.gateShown());
        EXPECT_TRUE(opened.empty());
        const auto lines = runner->traceLines("open");
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(std::string("\"why\":\"") + c.why + "\""), std::string::npos) << lines.back();
        int refusals = 0;
        for (const auto& l : log.lines) {
            if (l.text.find("refused to open") == std::string::npos) continue;
            ++refusals;
            EXPECT_NE(l.text.find(c.logged), std::string::npos) << l.text;
            EXPECT_NE(l.text.find(c.why), std::string::npos) << l.text;
            // The cast matters where char is signed: a byte from 0x80 up, as in UTF-8 text, would
            // be negative and pass for a control character.
            for (char ch : l.text) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20) << l.text;
        }
        // Exactly one refusal also proves that the checks in the loop above ran at all.
        EXPECT_EQ(refusals, 1);
    }
}

TEST(DesktopHostUrls, EscapedForLog) {
    // The backslash is doubled, so a real line break, written as \n, can be told from an address
    // that contains a backslash and an n. CR, LF and tab get their short forms, other control
    // characters \x and two hex digits, and a space stays as it is.
    EXPECT_EQ(host::escapedForLog("a\\b\r\n\t\x7f\x01 ok"), "a\\\\b\\r\\n\\t\\x7f\\x01 ok");
}

TEST_F(Desktop, AHeadlessRunOnlyTracesTheAddress) {
    // Launches directly instead of through start(), which would set an opener.
    launchAt(1, "MainScreen");
    host::OverlayHost::Options options;
    options.headless = true;  // no opener given: the real one, which a headless run never starts
    host::OverlayHost& h = host::installOverlayHost(options);
    game::BridgeClass::openURL("https://example.org/apps");
    type(h.gateAnswerForTests());
    EXPECT_FALSE(h.gateShown());
    auto lines = runner->traceLines("open");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("https://example.org/apps"), std::string::npos);
    // The number was right and the address is acceptable, yet the trace says it was not opened:
    // this is how a headless run reports it.
    EXPECT_NE(lines[0].find("\"opened\":false"), std::string::npos);
}

// The back key while an overlay shows: what it does to the overlay, and that the menu under it
// never sees it (no exit popup, no advertisement request, no scene change).
TEST_F(Desktop, TheBackKeyBelongsToTheOverlayOnTop) {
    struct Case {
        const char* name;
        host::AdMode mode;
        std::function<void()> show;
        double after;     // seconds between showing and the back key
        bool stillShown;  // after the back key
    };
    const Case cases[] = {
        {"video", host::AdMode::Video, [] { game::BridgeClass::ShowRewardedVideo(); }, 1.0, false},
        {"house card before it may close", host::AdMode::All, [] { game::BridgeClass::ShowFullScreenAd(); }, 1.0, true},
        {"house card once it may close", host::AdMode::All, [] { game::BridgeClass::ShowFullScreenAd(); }, 2.1, false},
        {"gate", host::AdMode::Video, [] { game::BridgeClass::openURL("https://example.org"); }, 1.0, false},
        {"gate over the menu with every advertisement", host::AdMode::All,
         [] { game::BridgeClass::openURL("https://example.org"); }, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::OverlayHost& h = start(c.mode);
        auto* menu = runner->screenAs<game::MainScreen>();
        // Both values are taken before the overlay is shown, so what changes afterwards comes from
        // the request or from the back keys.
        int backToggle = menu->backToggle;
        size_t hostCalls = runner->traceLines("host").size();
        c.show();
        ASSERT_TRUE(h.anyOverlayShown());
        runner->runFor(c.after);
        runner->back();
        runner->step();
        EXPECT_EQ(h.anyOverlayShown(), c.stillShown);
        // For the card that may not close yet, this press comes just after 1 s and the look at the
        // scene about half a second later, still before the 2 s from which it would be allowed to
        // close.
        runner->back();  // a second one: to the overlay while it shows, else to the menu as usual
        runner->step();
        runner->runFor(0.5);
        EXPECT_EQ(screenName(), "MainScreen");
        // The menu is checked only where the overlay stayed. In the other cases the second press
        // rightly belongs to the menu and may change its state.
        if (c.stillShown) {
            EXPECT_EQ(menu->backToggle, backToggle) << "the menu saw no back key";
            EXPECT_EQ(runner->traceLines("host").size(), hostCalls + 1) << "only the call that showed it";
        }
        EXPECT_FALSE(game::BridgeClass::checkVideoLoaded()) << "no reward";
    }
}

TEST_F(Desktop, TheVideosClockStopsInTheBackground) {
    host::OverlayHost& h = start(host::AdMode::Video);
    game::BridgeClass::ShowRewardedVideo();
    runner->runFor(3.0);
    runner->background();
    // Thirty seconds in the background are six times the video's length; if they counted, the
    // video would be over and rewarded on return.
    runner->runFor(30.0);
    EXPECT_TRUE(h.videoShown());
    runner->foreground();
    // The video has then been seen for 3.0 + 1.9 = 4.9 s, and 0.2 s more take it past its end at 5
    // s.
    runner->runFor(1.9);
    EXPECT_TRUE(h.videoShown()) << "3 s seen before, 1.9 s after";
    EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());
    runner->runFor(0.2);
    EXPECT_FALSE(h.videoShown());
    EXPECT_TRUE(game::BridgeClass::checkVideoLoaded());
}

// A video left by the back key gives nothing; watching the next one to its end opens the level.
TEST_F(Desktop, ARewardEarnedAfterAnEarlyBackKeyIsCollected) {
    launch(2);
    // Set before the level screen appears, which the next line waits for, for at most 10 s.
    game::whichLevel = 3;
    ASSERT_TRUE(runner->runUntilScene("LevelScreen", 10.0));
    runner->step();
    // The mode is left at its default, which must be one that shows the video: the assertion after
    // the tap depends on it.
    host::OverlayHost::Options options;
    options.headless = true;
    host::OverlayHost& h = host::installOverlayHost(options);
    auto* levels = runner->screenAs<game::LevelScreen>();
    // The boards count from zero, so index 2 is the board of level 3, whose key in the store is
    // isLevel3_Open.
    tapOn(levels->levelBoards[2].get());
    ASSERT_TRUE(h.videoShown());
    runner->runFor(1.0);
    runner->back();
    runner->step();
    EXPECT_FALSE(h.videoShown());
    // Longer than a whole video, so a reward that came late in spite of the back key would have
    // opened the level by now.
    runner->runFor(6.0);
    EXPECT_EQ(screenName(), "LevelScreen") << "the back key never reached level selection";
    EXPECT_FALSE(eng::store().getBool("isLevel3_Open"));

    tapOn(levels->levelBoards[2].get());
    ASSERT_TRUE(h.videoShown());
    // The video ends at 5 s, and the rest of the time lets the level screen collect the reward.
    // The test must not call checkVideoLoaded() itself here: the first call takes the reward, and
    // the screen would find none.
    runner->runFor(5.2);
    EXPECT_FALSE(h.videoShown());
    EXPECT_TRUE(eng::store().getBool("isLevel3_Open"));
    EXPECT_EQ(levels->videoBadges[2]->getOpacity(), 0);
}

TEST(DesktopHostUrls, OpenableAddresses) {
    struct Case {
        const char* url;
        bool ok;
    };
    // An address needs http or https at its very start, in capitals or not, then a host, and no
    // space or control character anywhere. A single dash in front is enough to refuse it.
    const Case cases[] = {
        {"https://example.org", true},
        {"http://example.org/a?b=c", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"https://", false},
        {"https:///path", false},
        {"ftp://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://exa mple.org", false},
        {"https://example.org/\n--flag", false},
        {"", false},
        {"-https://example.org", false},
    };
    for (const Case& c : cases) EXPECT_EQ(host::isOpenableUrl(c.url), c.ok) << c.url;
}

TEST(OverlayHostModes, ParseAdMode) {
    // The order makes each success visible: the variable starts as Video, so "all" has to change
    // it, and "video" is tried when it holds Grant. Unknown and empty names return false.
    host::AdMode mode = host::AdMode::Video;
    EXPECT_TRUE(host::parseAdMode("all", mode));
    EXPECT_EQ(mode, host::AdMode::All);
    EXPECT_TRUE(host::parseAdMode("grant", mode));
    EXPECT_EQ(mode, host::AdMode::Grant);
    EXPECT_TRUE(host::parseAdMode("video", mode));
    EXPECT_EQ(mode, host::AdMode::Video);
    EXPECT_FALSE(host::parseAdMode("none", mode));
    EXPECT_FALSE(host::parseAdMode("", mode));
}

}  // namespace

namespace {

// The text a picture's source draws (its SVG's <text> elements, one after the other).
std::string pictureText(const std::string& png) {
    // Drops the four characters of ".png", so callers must pass a name with that ending.
    const std::string name = png.substr(0, png.size() - 4);
    // The text is read from the SVG source, since the built PNG holds just pixels. A source that
    // cannot be opened raises no error here: the result is an empty string, which callers have to
    // check for.
    std::ifstream in(std::string(PP_SOURCE_DIR) + "/assets/images/host/" + name + ".svg");
    std::stringstream source;
    source << in.rdbuf();
    const std::string svg = source.str();
    std::string text;
    // For each element the text runs from the '>' of its opening tag to the closing tag, so <text
    // x="5">drei</text> gives "drei". Several elements are joined with one space.
    for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
        const size_t begin = svg.find('>', at) + 1;
        text += (text.empty() ? "" : " ") + svg.substr(begin, svg.find("</text>", begin) - begin);
    }
    return text;
}

// The number a shown gate spells, read from its word pictures with `words` (each word's digit).
std::string spelled(const std::vector<std::string>& pictures, const std::map<std::string, char>& words) {
    std::string number;
    for (const std::string& file : pictures) {
        if (file.rfind("Host_Word_", 0) != 0 || file == "Host_WordPill.png") continue;
        const auto word = words.find(pictureText(file));
        number += word == words.end() ? '?' : word->second;
    }
    return number;
}

// The words must equal the text in the SVG sources byte for byte, the umlaut in "fünf" included,
// so both need the same encoding.
const std::map<std::string, char> kGerman{{"null", '0'}, {"eins", '1'},  {"zwei", '2'},   {"drei", '3'}, {"vier", '4'},
                                          {"fünf", '5'}, {"sechs", '6'}, {"sieben", '7'}, {"acht", '8'}, {"neun", '9'}};
const std::map<std::string, char> kEnglish{{"zero", '0'}, {"one", '1'}, {"two", '2'},   {"three", '3'}, {"four", '4'},
                                           {"five", '5'}, {"six", '6'}, {"seven", '7'}, {"eight", '8'}, {"nine", '9'}};

// The language as the desktop program chooses it, from `--lang` and a made-up environment.
std::string chosen(const std::string& forced, const std::map<std::string, std::string>& environment) {
    return host::chooseGateLanguage(forced, host::systemLanguageWishes([&](const char* name) -> const char* {
                                        const auto it = environment.find(name);
                                        return it == environment.end() ? nullptr : it->second.c_str();
                                    }));
}

}  // namespace

// With LANG=de_DE.UTF-8 the card and the words are German ones, the number the gate takes is the one
// its words spell, and no other language's picture is loaded; a language the table lacks is English.
TEST_F(Desktop, TheGateSpellsItsNumberInTheSystemsLanguage) {
    struct Case {
        const char* lang;
        const char* shown;
        const std::map<std::string, char>* words;
    };
    for (const Case& c : {Case{"de_DE.UTF-8", "de", &kGerman}, Case{"sw_KE.UTF-8", "en", &kEnglish}}) {
        SCOPED_TRACE(c.lang);
        start(host::AdMode::Video);
        // Replaces the host of start() with one that has a language. No seed is given, so the
        // numbers differ from run to run; the test reads each one from the screen instead of
        // expecting a fixed one.
        host::OverlayHost::Options options;
        options.headless = true;
        options.opener = [this](const std::string& url) { opened.push_back(url); };
        options.language = chosen("", {{"LANG", c.lang}});
        host::OverlayHost& h = host::installOverlayHost(options);
        for (int gate = 0; gate < 4; ++gate) {
            game::BridgeClass::openURL("https://example.org/apps");
            // Must be read while the gate shows, as its pictures are taken from the live host
            // layer.
            const std::vector<std::string> pictures = shownPictures();
            const std::string number = spelled(pictures, *c.words);
            // Ties the two sides together: the number a grown-up reads in the words is the number
            // the host compares with.
            EXPECT_EQ(number, h.gateAnswerForTests());
            EXPECT_NE(runner->traceLines("overlay").back().find("\"lang\":\"" + std::string(c.shown) + "\""),
                      std::string::npos);
            // The pictures this gate may show: the language's card and its ten words. Files that
            // carry no language, such as keys and slots, are let through by the check below.
            std::set<std::string> ofTheLanguage{host::gateTextImage(c.shown)};
            for (int digit = 0; digit <= 9; ++digit) ofTheLanguage.insert(host::gateWordImage(c.shown, digit));
            for (const std::string& file : pictures) {
                const bool ofALanguage = file.rfind("Host_GateText_", 0) == 0 ||
                                         (file.rfind("Host_Word_", 0) == 0 && file != "Host_WordPill.png");
                EXPECT_TRUE(!ofALanguage || ofTheLanguage.count(file)) << file << " is of another language";
            }
            EXPECT_NE(std::find(pictures.begin(), pictures.end(), host::gateTextImage(c.shown)), pictures.end());
            // Types what was read from the pictures, not what the host says, so the gate is passed
            // the way a person passes it.
            type(number);
            EXPECT_FALSE(h.gateShown());
        }
        EXPECT_EQ(opened.size(), 4u);
        opened.clear();
    }
}

TEST(GateLanguages, TheSystemsLanguageAndTheOneForced) {
    struct Case {
        const char* name;
        std::string forced;
        std::map<std::string, std::string> environment;
        const char* chosen;
    };
    // The wishes are tried in the order forced language, LC_ALL, LC_MESSAGES, LANG, and the first
    // one the table has wins. An entry that is empty or unknown is passed over: with
    // LC_ALL=C.UTF-8 and LANG=ru_RU.UTF-8 the result is "ru", and "xx" forced over it_IT gives
    // "it". English comes last, when nothing fits.
    const Case cases[] = {
        {"LANG", "", {{"LANG", "de_DE.UTF-8"}}, "de"},
        {"LANG of a region", "", {{"LANG", "pt_BR.UTF-8"}}, "pt"},
        {"LC_MESSAGES before LANG", "", {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "pl_PL.UTF-8"}}, "pl"},
        {"LC_ALL before both", "", {{"LANG", "de_DE"}, {"LC_MESSAGES", "pl_PL"}, {"LC_ALL", "tr_TR.UTF-8"}}, "tr"},
        {"the first the table has", "", {{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "C.UTF-8"}}, "ru"},
        {"empty values are not set", "", {{"LANG", "nl_NL"}, {"LC_ALL", ""}}, "nl"},
        {"an unknown language", "", {{"LANG", "sw_KE.UTF-8"}}, "en"},
        {"the C locale", "", {{"LANG", "C"}}, "en"},
        {"nothing set", "", {}, "en"},
        {"--lang over the environment", "fr", {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "it_IT"}}, "fr"},
        {"--lang as a locale", "es_ES.UTF-8", {}, "es"},
        {"an unknown forced one", "xx", {{"LANG", "it_IT.UTF-8"}}, "it"},
    };
    for (const Case& c : cases) EXPECT_EQ(chosen(c.forced, c.environment), c.chosen) << c.name;
}

TEST(GateLanguages, CodesOfLocalesAndOfBrowserTags) {
    struct Case {
        const char* tag;
        const char* code;
    };
    // Region and encoding are cut off and capitals lowered, so "PT-br" gives "pt". A name without
    // a usable two-letter code gives an empty string and not English, which lets the choice go on
    // to the next wish.
    const Case cases[] = {
        {"de", "de"},     {"de_DE.UTF-8", "de"},
        {"de-AT", "de"},  {"PT-br", "pt"},
        {"sr@latin", ""}, {"english", ""},
        {"", ""},         {"C", ""},
        {"POSIX", ""},    {"e", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(host::gateLanguageOf(c.tag), c.code) << c.tag;
    EXPECT_EQ(host::gateLanguages().front(), host::kDefaultGateLanguage);
}

// The languages here are the ones the art generator drew (tools/art/gate_words.py), each with ten
// different words and a card, and the build made all their pictures.
TEST(GateLanguages, EveryLanguageHasItsPicturesAndEveryPictureItsLanguage) {
    std::set<std::string> drawn;
    // The cards in the source folder tell which languages were drawn. A missing folder makes the
    // iterator throw, which fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(PP_SOURCE_DIR) + "/assets/images/host")) {
        const std::string name = entry.path().filename().string();
        const std::string prefix = "Host_GateText_";
        // Cuts the code out between the prefix and a four-character ending: "Host_GateText_de.svg"
        // has 20 characters, less 14 for the prefix and 4 for ".svg" leaves 2, "de".
        if (name.rfind(prefix, 0) == 0) drawn.insert(name.substr(prefix.size(), name.size() - prefix.size() - 4));
    }
    const auto& known = host::gateLanguages();
    // Compared as sets, so the table's order does not matter. It fails both for a card without a
    // table entry and for an entry without a card.
    EXPECT_EQ(drawn, std::set<std::string>(known.begin(), known.end()));
    for (const std::string& code : known) {
        SCOPED_TRACE(code);
        std::set<std::string> words;
        for (int digit = 0; digit <= 9; ++digit) {
            words.insert(pictureText(host::gateWordImage(code, digit)));
            // Looks in the folder of built assets, while pictureText() reads the sources: a word
            // can be drawn and still lack its built picture.
            EXPECT_TRUE(
                std::filesystem::is_regular_file(std::string(PP_ASSET_DIR) + "/" + host::gateWordImage(code, digit)));
        }
        // The same word for two digits would make the number ambiguous to the reader.
        EXPECT_EQ(words.size(), 10u) << "ten different words";
        // Needed beside the count: a missing source gives an empty text, and one such text among
        // nine real words would still make ten different ones.
        EXPECT_FALSE(words.count(""));
        EXPECT_FALSE(pictureText(host::gateTextImage(code)).empty());
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(PP_ASSET_DIR) + "/" + host::gateTextImage(code)));
    }
}
