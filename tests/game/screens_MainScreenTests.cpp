// The main menu and the exit popup over it.
#include "engine/audio/AudioEngine.h"
#include "engine/scene/SceneManager.h"
#include "game/screens/ExitPopup.h"
#include "game/screens/MainScreen.h"
#include "shell_Support.h"

namespace {

// Drives the main menu and the exit popup above it, reading results from button opacities,
// game::Music, the audio calls, the host's counters and the number of exits. openMenu launches up
// to the menu and, unless told otherwise, waits out the two seconds in which it ignores input.
// Accepted back keys take turns: an advertisement, the popup, its removal, then the advertisement
// again, so a case that needs the popup calls backAndWait twice. The popup is looked up among the
// menu's children at each call, so its removal shows as null.
class Menu : public shelltest::Game {
protected:
    // Pass false to get the menu while it still ignores input, or when only its state on arrival
    // matters. 2.1 s is just past the guard.
    game::MainScreen* openMenu(bool awake = true) {
        launchAt(1, "MainScreen");
        menu = runner->screenAs<game::MainScreen>();
        if (awake) runner->runFor(2.1);
        return menu;
    }
    game::ExitPopup* popup() const { return dynamic_cast<game::ExitPopup*>(menu->getChildByTag(333)); }
    // Back key, then past the menu's 0.5 s guard.
    void backAndWait() {
        runner->back();
        runner->runFor(0.6);
    }
    int taps() const { return runner->audio().countPlays("Tap Button.mp3"); }
    game::MainScreen* menu = nullptr;
};

TEST_F(Menu, IgnoresTouchesAndTheBackKeyForTwoSeconds) {
    openMenu(false);
    // Leaves room for the frames that the touch and the back key take, so both still fall inside
    // the two seconds.
    runner->runFor(1.7);
    tapOn(menu->playButton);
    runner->back();
    runner->step();
    EXPECT_EQ(menu->playButton->getOpacity(), 255);
    EXPECT_EQ(taps(), 0);
    EXPECT_EQ(host.fullScreenAds, 0);
    EXPECT_EQ(screenName(), "MainScreen");
    runner->runFor(0.4);
    // The same touch, now past the guard: the opacity goes to 254 and the tap sounds, which proves
    // that the earlier one was refused for its time and not its place.
    tapOn(menu->playButton);
    EXPECT_EQ(menu->playButton->getOpacity(), 254);
    EXPECT_EQ(taps(), 1);
}

TEST_F(Menu, PlayTouchedTwiceChangesTheSceneOnce) {
    openMenu();
    tapOn(menu->playButton);
    tapOn(menu->playButton);
    EXPECT_EQ(taps(), 1);
    EXPECT_EQ(runner->audio().countPlays("Sparkle4.mp3"), 1);
    // Counted after both touches, so exactly two more scene lines means that the second touch
    // queued no change of its own.
    size_t scenesBefore = runner->traceLines("scene").size();
    ASSERT_TRUE(runner->runUntilScene("LoadingScreen", 1.0));
    ASSERT_TRUE(runner->runUntilScene("LevelScreen", 10.0));
    EXPECT_EQ(runner->traceLines("scene").size(), scenesBefore + 2);  // loading, then level selection
}

TEST_F(Menu, SoundOffSilencesAtOnceAndItsOwnTapIsUnheard) {
    openMenu();
    tapOn(menu->soundButton);
    EXPECT_EQ(game::Music, 0);
    EXPECT_EQ(menu->soundButton->getFileName(), "MS_Sound_0.png");
    EXPECT_FLOAT_EQ(runner->audio().getMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(runner->audio().getEffectsVolume(), 0.0f);
    const eng::AudioCall* tap = nullptr;
    for (const eng::AudioCall& c : runner->audio().calls()) {
        // Each recorded call carries the effects volume of its moment, so the check below shows
        // that the volume was already 0 when the tap was played.
        if (c.op == "playEffect" && c.file == "Tap Button.mp3") tap = &c;
    }
    ASSERT_NE(tap, nullptr);
    EXPECT_FLOAT_EQ(tap->effectsVolume, 0.0f);

    // Waits until the menu takes touches again after the first one.
    runner->runFor(0.7);
    // Drops the silent tap from the record, so the count and the loop below see only the second
    // one.
    runner->audio().clearCalls();
    tapOn(menu->soundButton);
    EXPECT_EQ(game::Music, 1);
    EXPECT_EQ(menu->soundButton->getFileName(), "MS_Sound_1.png");
    EXPECT_FLOAT_EQ(runner->audio().getMusicVolume(), 1.0f);
    ASSERT_EQ(runner->audio().countPlays("Tap Button.mp3"), 1);
    for (const eng::AudioCall& c : runner->audio().calls()) {
        if (c.file == "Tap Button.mp3") {
            EXPECT_FLOAT_EQ(c.effectsVolume, 1.0f);
        }
    }
}

TEST_F(Menu, ComingBackWithSoundOffShowsTheCrossedSpeaker) {
    // Set before the launch, because the picture is chosen from it when the menu is built.
    game::Music = 0;
    openMenu(false);
    EXPECT_EQ(menu->soundButton->getFileName(), "MS_Sound_0.png");
}

TEST_F(Menu, WhichLevelIsOneAfterEveryVisit) {
    // Values a visit may start from, including 1 itself, which has to stay as it is.
    for (int before : {0, 3, 4, 1}) {
        game::whichLevel = before;
        openMenu(false);
        EXPECT_EQ(game::whichLevel, 1);
    }
}

TEST_F(Menu, TheTitleFlourishRunsOncePerVisit) {
    openMenu();
    tapOn(menu->title);
    EXPECT_EQ(runner->audio().countPlays("Sparkle9.mp3"), 1);
    EXPECT_EQ(menu->title->getOpacity(), 254);
    EXPECT_EQ(menu->title->getNumberOfRunningActions(), 2u);
    runner->runFor(1.0);
    tapOn(menu->title);
    // About six seconds after the first touch the flourish still does not repeat, so the limit is
    // the visit and not a waiting time.
    runner->runFor(5.0);
    tapOn(menu->title);
    EXPECT_EQ(runner->audio().countPlays("Sparkle9.mp3"), 1);
}

TEST_F(Menu, MoreAppsOpensTheMakersPageAndLocksTheMenuForASecond) {
    game::MainScreen::setMoreAppsUrl("https://example.org/our-apps");
    openMenu();
    tapOn(menu->moreAppsButton);
    ASSERT_EQ(host.urls.size(), 1u);
    EXPECT_EQ(host.urls[0], "https://example.org/our-apps");
    EXPECT_EQ(menu->playButton->getOpacity(), 254);
    tapOn(menu->soundButton);  // locked
    // Music still at 1 shows that the touch on the sound control was refused during the lock. The
    // same touch works once the second is over.
    EXPECT_EQ(game::Music, 1);
    runner->runFor(1.0);
    EXPECT_EQ(menu->playButton->getOpacity(), 255);
    tapOn(menu->soundButton);
    EXPECT_EQ(game::Music, 0);
    // The address is static and outlives this menu, so it is cleared for the cases that follow.
    game::MainScreen::setMoreAppsUrl("");
}

// A build given no address, no option and no environment variable: the control still answers
// (sound, pulse, the menu locked for a second) but asks the host for nothing, with one log line.
TEST_F(Menu, WithoutAnAddressMoreAppsOpensNothing) {
    // The environment variable can supply an address too, so the case means something only while
    // it is unset.
    ASSERT_EQ(std::getenv("PAN_AND_PLATE_MORE_APPS_URL"), nullptr);
    game::MainScreen::setMoreAppsUrl("");
    EXPECT_EQ(game::MainScreen::moreAppsUrl(), "");
    openMenu();
    tapOn(menu->moreAppsButton);
    // Outlasts the one-second lock, so the second touch is accepted and the two tap sounds below
    // are both due.
    runner->runFor(1.2);
    tapOn(menu->moreAppsButton);
    EXPECT_EQ(menu->playButton->getOpacity(), 254) << "the menu is locked for a second as ever";
    runner->runFor(1.0);
    EXPECT_TRUE(host.urls.empty());
    EXPECT_EQ(runner->traceLines("host").size(), 0u) << "no host call at all";
    EXPECT_EQ(menu->playButton->getOpacity(), 255);
    EXPECT_EQ(runner->audio().countPlays("Tap Button.mp3"), 2);
    size_t lines = 0;
    // The comparison yields 0 or 1, so the sum is the number of matching lines. Two touches must
    // leave just one.
    for (const std::string& l : runner->traceLines("log")) lines += l.find("more-apps address") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST_F(Menu, TheBackKeyCyclesAdvertisementPopupRemovedAdvertisement) {
    openMenu();
    backAndWait();
    EXPECT_EQ(host.fullScreenAds, 1);
    EXPECT_EQ(popup(), nullptr);
    backAndWait();
    EXPECT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->getLocalZOrder(), 1000);
    // The second key brought the popup in place of an advertisement, so the count stays at 1.
    EXPECT_EQ(host.fullScreenAds, 1);
    backAndWait();
    EXPECT_EQ(popup(), nullptr);
    backAndWait();
    EXPECT_EQ(host.fullScreenAds, 2);
    backAndWait();
    EXPECT_NE(popup(), nullptr);
    // The popup's coming and going is traced.
    auto layers = runner->traceLines("layer");
    // Three changes over five keys: shown, removed, shown again. The two advertisements add no
    // layer line.
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_NE(layers[0].find("\"name\":\"ExitPopup\""), std::string::npos);
    EXPECT_NE(layers[0].find("\"shown\":true"), std::string::npos);
    EXPECT_NE(layers[1].find("\"shown\":false"), std::string::npos);
}

TEST_F(Menu, ABackKeyWithinHalfASecondIsIgnored) {
    openMenu();
    runner->back();
    runner->runFor(0.3);
    // 0.3 s after the first key, inside the 0.5 s guard. Had it been accepted, it would have been
    // the popup's turn.
    runner->back();
    runner->step();
    EXPECT_EQ(host.fullScreenAds, 1);
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(Menu, TheMenuIsInertWhileThePopupShows) {
    openMenu();
    backAndWait();
    backAndWait();
    ASSERT_NE(popup(), nullptr);
    tapOn(menu->playButton);
    tapOn(menu->soundButton);
    tapOn(menu->title);
    // Gives any delayed effect of the three touches time to appear before the state is read.
    runner->runFor(1.0);
    EXPECT_EQ(menu->playButton->getOpacity(), 255);
    EXPECT_EQ(game::Music, 1);
    EXPECT_EQ(menu->title->getOpacity(), 255);
    EXPECT_EQ(screenName(), "MainScreen");
}

TEST_F(Menu, ADarkVeilLiesBehindThePopupOverTheWholeWindow) {
    openMenu();
    backAndWait();
    backAndWait();
    game::ExitPopup* p = popup();
    ASSERT_NE(p, nullptr);
    const eng::Sprite* veil = p->dimLayer;
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->getParent(), p->popupBoard);
    EXPECT_LT(veil->getLocalZOrder(), 0) << "the veil draws behind the board";
    EXPECT_GT(veil->getOpacity(), 0);
    EXPECT_LT(veil->getOpacity(), 255) << "the menu still shows through";
    // Through both layers' squeeze it still reaches past every edge of the window.
    const eng::Size size = veil->getContentSize();
    // The corners are converted to world space, so the scaling of the menu and of the popup is
    // included when they are compared with the window.
    const eng::Vec2 low = veil->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 high = veil->convertToWorldSpace(eng::Vec2(size.width, size.height));
    const eng::Size win = eng::SceneManager::instance().getWinSize();
    EXPECT_LT(low.x, 0);
    EXPECT_LT(low.y, 0);
    EXPECT_GT(high.x, win.width);
    EXPECT_GT(high.y, win.height);
    // The board's controls are still its last children, found as before.
    EXPECT_EQ(p->popupBoard->getChildren().back(), p->yesButton);
}

TEST_F(Menu, NoRemovesThePopupAfterAFifthOfASecond) {
    openMenu();
    backAndWait();
    backAndWait();
    game::ExitPopup* p = popup();
    ASSERT_NE(p, nullptr);
    tapOn(p->noButton);
    EXPECT_EQ(taps(), 1);
    // The touch only starts the removal. The popup stays until the fifth of a second has passed.
    EXPECT_NE(popup(), nullptr);
    runner->runFor(0.2);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(exits, 0);
    tapOn(menu->soundButton);  // the menu takes touches again
    EXPECT_EQ(game::Music, 0);
}

TEST_F(Menu, YesEndsTheGameAfterAFifthOfASecond) {
    openMenu();
    backAndWait();
    backAndWait();
    ASSERT_NE(popup(), nullptr);
    tapOn(popup()->yesButton);
    // No exit at the moment of the touch. It comes 0.2 s later and just once.
    EXPECT_EQ(exits, 0);
    runner->runFor(0.2);
    EXPECT_EQ(exits, 1);
}

TEST_F(Menu, YesWithoutAnInjectedExitEndsTheRun) {
    // With no handler set, the ending falls to the game itself, and the run shows it by ended()
    // and one exit line in the trace.
    game::setEndGameHandler(nullptr);
    openMenu();
    backAndWait();
    backAndWait();
    ASSERT_NE(popup(), nullptr);
    tapOn(popup()->yesButton);
    runner->runFor(0.3);
    EXPECT_TRUE(runner->ended());
    EXPECT_EQ(runner->traceLines("exit").size(), 1u);
}

TEST_F(Menu, ThePopupIgnoresTouchesInItsFirstTenthOfASecond) {
    openMenu();
    backAndWait();
    // backAndWait would not do here: its 0.6 s would use up the tenth of a second that is being
    // tested.
    runner->back();  // popup added in this frame
    game::ExitPopup* p = popup();
    ASSERT_NE(p, nullptr);
    tapOn(p->noButton);  // 2 frames: within 0.1 s
    runner->runFor(0.5);
    // The same object as before, so the popup was neither removed nor replaced.
    EXPECT_EQ(popup(), p);
    EXPECT_EQ(taps(), 0);
    // A touch outside both controls does nothing either.
    runner->tap(eng::Vec2(20, 20));
    runner->runFor(0.5);
    // By now the popup is well past its first tenth of a second, so this touch did nothing because
    // of where it fell.
    EXPECT_EQ(popup(), p);
    EXPECT_EQ(exits, 0);
}

}  // namespace
