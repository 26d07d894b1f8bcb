// The overlay host behind the bridge: advertisement modes, the rewarded video, the parental gate.
#include "engine/scene/SceneManager.h"
#include "game/screens/MainScreen.h"
#include "overlayhost/OverlayHost.h"
#include "shell_Support.h"

namespace {

class Desktop : public shelltest::Game {
protected:
    // The main menu, awake, with an overlay host in `mode` behind the bridge.
    host::OverlayHost& start(host::AdMode mode) {
        launchAt(1, "MainScreen");
        runner->runFor(2.1);
        host::OverlayHost::Options options;
        options.mode = mode;
        options.headless = true;
        options.opener = [this](const std::string& url) { opened.push_back(url); };
        return host::installOverlayHost(options);
    }
    void touch(eng::Vec2 p) { runner->tap(p); }
    void hold(eng::Vec2 p, double seconds) {
        runner->down(0, p);
        runner->runFor(seconds);
        runner->up(0, p);
        runner->step();
    }
    std::vector<std::string> opened;
};

TEST_F(Desktop, AWatchedVideoIsRewardedOnceAfterFiveSeconds) {
    host::OverlayHost& h = start(host::AdMode::Video);
    game::BridgeClass::ShowRewardedVideo();
    EXPECT_TRUE(h.videoShown());
    runner->runFor(4.9);
    EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());
    runner->runFor(0.2);
    EXPECT_FALSE(h.videoShown());
    EXPECT_TRUE(game::BridgeClass::checkVideoLoaded());
    EXPECT_FALSE(game::BridgeClass::checkVideoLoaded()) << "reported once";
    // A later request does not bring the old reward back.
    game::BridgeClass::ShowRewardedVideo();
    EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());
    auto overlays = runner->traceLines("overlay");
    ASSERT_GE(overlays.size(), 3u);
    EXPECT_NE(overlays[0].find("\"kind\":\"video\""), std::string::npos);
    EXPECT_NE(overlays[0].find("\"shown\":true"), std::string::npos);
    EXPECT_NE(overlays[1].find("\"shown\":false"), std::string::npos);
}

TEST_F(Desktop, ClosingTheVideoEarlyGivesNoReward) {
    host::OverlayHost& h = start(host::AdMode::Video);
    game::BridgeClass::ShowRewardedVideo();
    runner->runFor(2.0);
    touch(host::kCloseControl);
    EXPECT_FALSE(h.videoShown());
    runner->runFor(5.0);
    EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());
}

TEST_F(Desktop, OverlaysTakeTheTouchesFromTheGame) {
    host::OverlayHost& h = start(host::AdMode::Video);
    auto* menu = runner->screenAs<game::MainScreen>();
    game::BridgeClass::ShowRewardedVideo();
    tapOn(menu->soundButton);
    EXPECT_EQ(game::Music, 1);
    EXPECT_TRUE(h.videoShown());  // a touch off the close control leaves the video playing
    runner->runFor(5.1);
    tapOn(menu->soundButton);
    EXPECT_EQ(game::Music, 0);
}

TEST_F(Desktop, FullScreenAdvertisementsByMode) {
    {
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
        touch(host::kCloseControl);
        EXPECT_FALSE(h.adShown());
        game::BridgeClass::ShowFullScreenAd();
        runner->runFor(4.9);
        EXPECT_TRUE(h.adShown());
        runner->runFor(0.2);
        EXPECT_FALSE(h.adShown()) << "the house card closes by itself after 5 s";
    }
    {
        host::OverlayHost& h = start(host::AdMode::Grant);
        game::BridgeClass::ShowFullScreenAd();
        game::BridgeClass::ShowRewardedVideo();
        EXPECT_FALSE(h.anyOverlayShown());
        EXPECT_TRUE(game::BridgeClass::checkVideoLoaded());
        EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());
    }
}

TEST_F(Desktop, AWebPageOpensOnlyAfterAGrownUpHoldsTheSpot) {
    host::OverlayHost& h = start(host::AdMode::Video);
    game::BridgeClass::openURL("https://example.org/apps");
    EXPECT_TRUE(h.gateShown());
    EXPECT_TRUE(opened.empty());

    hold(host::kGateSpot, 2.5);  // let go too early
    EXPECT_TRUE(h.gateShown());
    EXPECT_TRUE(opened.empty());

    hold(host::kGateSpot, 3.1);
    EXPECT_FALSE(h.gateShown());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.org/apps");
}

TEST_F(Desktop, AChildsTapElsewhereClosesTheGate) {
    host::OverlayHost& h = start(host::AdMode::Video);
    game::BridgeClass::openURL("https://example.org/apps");
    touch(eng::Vec2(100, 100));
    EXPECT_FALSE(h.gateShown());
    runner->runFor(4.0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(Desktop, OnlyHttpAndHttpsAddressesAreOpened) {
    host::OverlayHost& h = start(host::AdMode::Video);
    game::BridgeClass::openURL("file:///etc/passwd");
    ASSERT_TRUE(h.gateShown());
    hold(host::kGateSpot, 3.1);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(runner->traceLines("open").size(), 1u);
}

TEST_F(Desktop, AHeadlessRunOnlyTracesTheAddress) {
    launchAt(1, "MainScreen");
    host::OverlayHost::Options options;
    options.headless = true;  // no opener given: the real one, which a headless run never starts
    host::OverlayHost& h = host::installOverlayHost(options);
    game::BridgeClass::openURL("https://example.org/apps");
    hold(host::kGateSpot, 3.1);
    EXPECT_FALSE(h.gateShown());
    auto lines = runner->traceLines("open");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("https://example.org/apps"), std::string::npos);
    EXPECT_NE(lines[0].find("\"opened\":false"), std::string::npos);
}

TEST(DesktopHostUrls, OpenableAddresses) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.org", true},          {"http://example.org/a?b=c", true},
        {"HTTPS://EXAMPLE.ORG", true},          {"https://", false},
        {"https:///path", false},               {"ftp://example.org", false},
        {"file:///etc/passwd", false},          {"javascript:alert(1)", false},
        {"https://exa mple.org", false},        {"https://example.org/\n--flag", false},
        {"", false},                            {"-https://example.org", false},
    };
    for (const Case& c : cases) EXPECT_EQ(host::isOpenableUrl(c.url), c.ok) << c.url;
}

TEST(OverlayHostModes, ParseAdMode) {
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
