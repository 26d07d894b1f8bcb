/*
 * Builds the menu with its endlessly moving controls and handles their touches, the sound switch
 * and the back key. The play button's opacity is the input lock: touches and hints are ignored
 * unless it is kEnabled. The exit popup is found by its tag among the children, and while it is
 * there the menu ignores touches and the back key closes it.
 */
#include "game/screens/MainScreen.h"

#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "game/screens/ExitPopup.h"
#include "game/screens/LoadingScreen.h"
#include "game/shell/BridgeClass.h"
#include "game/shell/Feedback.h"
#include "game/shell/GameState.h"

namespace game {

namespace {

constexpr float kListenDelay = 2.0f;
constexpr double kBackGuardSeconds = 0.5;
constexpr unsigned kWithoutEnd = 4294967295u;
// The build's address (a setting of the build, PP_MORE_APPS_URL), "" when it was given none.
#ifdef PP_MORE_APPS_URL
const char* const kBuiltMoreAppsUrl = PP_MORE_APPS_URL;
#else
const char* const kBuiltMoreAppsUrl = "";
#endif

// A static inside a function is made on first call, so the address can be set or read before any
// screen exists.
std::string& moreAppsSetting() {
    static std::string url;
    return url;
}

// The controls using this start at scale 0, so the first step grows them from nothing to 0.9. In
// later rounds the same step shrinks them from 1.0 to 0.9.
eng::FiniteTimeAction* breathe(double growSeconds, double settleSeconds) {
    return eng::Repeat::create(
        eng::Sequence::create(eng::ScaleTo::create(growSeconds, 0.9f), eng::ScaleTo::create(settleSeconds, 1.0f)),
        kWithoutEnd);
}

// Gives the same answer to a tap whatever follows; nothing waits for it to end.
void pulseOnly(eng::Node* control) {
    control->runAction(eng::Sequence::create(eng::ScaleTo::create(0.3, 1.1f), eng::ScaleTo::create(0.3, 1.0f)));
}

}  // namespace

// The address set at run time comes first, then the environment, then the build's own. An empty
// value counts as not given and passes on to the next, so the result is empty only when none has
// one.
std::string MainScreen::moreAppsUrl() {
    if (!moreAppsSetting().empty()) return moreAppsSetting();
    const char* env = std::getenv("PAN_AND_PLATE_MORE_APPS_URL");
    if (env && *env) return env;
    return kBuiltMoreAppsUrl;
}

void MainScreen::setMoreAppsUrl(const std::string& url) { moreAppsSetting() = url; }

eng::Scene* MainScreen::createScene() { return createSceneWith<MainScreen>(); }

MainScreen* MainScreen::create() { return createScreen<MainScreen>(); }

bool MainScreen::init() {
    if (!initHead()) return false;
    backToggle = 0;
    whichLevel = 0;

    background = createSprite(this, "CommonBG.png", centre(), 0, 1.0f, 1.0f);

    moreAppsButton = createSprite(this, "MS_MoreApp.png", eng::Vec2(121, 455), 0, 1.0f, 1.0f);
    moreAppsButton->runAction(
        eng::Repeat::create(eng::Sequence::create(eng::RotateTo::create(1.0, -3.0f), eng::RotateTo::create(2.0, 3.0f),
                                                  eng::RotateTo::create(1.0, 0.0f)),
                            kWithoutEnd));

    soundButton = createSprite(this, "MS_Sound_1.png", eng::Vec2(642, 462), 0, 1.0f, 1.0f);
    if (Music == 0) soundButton->setTexture("MS_Sound_0.png");
    soundButton->setScale(0.0f);
    soundButton->runAction(breathe(0.8, 0.7));

    playBackground = createSprite(this, "MS_PlayBG.png", eng::Vec2(384, 284), 0, 1.0f, 1.0f);
    playBackground->setScale(0.0f);
    playBackground->runAction(breathe(1.1, 0.9));

    playButton = createSprite(this, "MS_Play.png", eng::Vec2(387, 257), 0, 1.0f, 1.0f);
    playButton->setScale(0.0f);
    playButton->runAction(breathe(1.0, 1.0));

    title = createSprite(this, "MS_Title.png", eng::Vec2(384, 787), 0, 1.0f, 1.0f);
    title->setScale(0.0f);
    title->runAction(LoadingScreen::titleDance());

    logCounter = 0;
    // Level selection opens at this number, so coming from the menu it starts on the first board.
    whichLevel = 1;
    scheduleTouchRegister(kListenDelay);
    Hints::attach(this, this);
    return true;
}

bool MainScreen::onTouchBegan(eng::Touch* touch, eng::Event*) {
    convertTouch(touch);
    // The popup's listener does not swallow, so the menu keeps itself inert while it is shown.
    if (getChildByTag(ExitPopup::kTag)) return true;
    // Covers both the wait for the scene change after Play and the one-second pause after the
    // more-apps control.
    if (playButton->getOpacity() != kEnabled) return true;

    if (playButton->getBoundingBox().containsPoint(touchPoint)) {
        touchPlay();
    } else if (moreAppsButton->getBoundingBox().containsPoint(touchPoint)) {
        touchMoreApps();
    } else if (soundButton->getBoundingBox().containsPoint(touchPoint)) {
        touchSound();
    } else if (title->getBoundingBox().containsPoint(touchPoint)) {
        touchTitle();
    }
    return true;
}

HintStep MainScreen::nextHint(int) const {
    if (playButton->getOpacity() != kEnabled) return {};
    return {playButton, HintGesture::Tap, {}};
}

void MainScreen::touchPlay() {
    TapButton();
    setParticle(this, playButton->getPosition(), false);
    // Stays set, as the next step leaves this screen; a second tap cannot ask for level selection
    // again.
    playButton->setOpacity(kBusy);
    pulse(playButton, [] { goTo(kSceneLevelSelection); });
}

void MainScreen::touchMoreApps() {
    TapButton();
    // Borrows the play button's lock for one second. Opacity reaches kEnabled only at the end of
    // the fade, so until then no control on the menu answers, and repeated taps open the address
    // once.
    playButton->setOpacity(kBusy);
    playButton->runAction(eng::FadeTo::create(1.0, kEnabled));
    pulseOnly(moreAppsButton);
    std::string url = moreAppsUrl();
    // No address known: the control answers as ever, but nothing is opened, not even the gate.
    if (url.empty()) {
        eng::logOnce("more-apps-url",
                     "main menu: no more-apps address was given (--more-apps-url, the build's "
                     "PP_MORE_APPS_URL); the control opens nothing");
        return;
    }
    BridgeClass::openURL(url.c_str());
}

void MainScreen::touchSound() {
    if (Music == 1) {
        Music = 0;
        soundButton->setTexture("MS_Sound_0.png");
    } else {
        Music = 1;
        soundButton->setTexture("MS_Sound_1.png");
    }
    // Music is both switch and volume: 0 becomes 0.0 and 1 becomes 1.0. The volumes change before
    // the tap feedback, which therefore already follows the new setting.
    eng::audio().setMusicVolume(static_cast<float>(Music));
    eng::audio().setEffectsVolume(static_cast<float>(Music));
    TapButton();
    pulseOnly(soundButton);
}

void MainScreen::touchTitle() {
    if (title->getOpacity() != kEnabled) return;
    playSound("Sparkle9.mp3");
    // The old dance never ends by itself and would keep setting the scale against the new actions.
    // It is started afresh as the last step of the sequence, after 4 s of shrinking and growing,
    // since nothing placed after it would run.
    title->stopAllActions();
    title->setOpacity(kBusy);  // once per visit
    title->runAction(eng::Sequence::create(eng::ScaleTo::create(2.0, 0.2f), eng::ScaleTo::create(2.0, 1.0f),
                                           LoadingScreen::titleDance()));
    title->runAction(eng::Repeat::create(
        eng::Sequence::create(eng::RotateTo::create(0.4, -3.0f), eng::RotateTo::create(0.4, 3.0f)), 10));
}

void MainScreen::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (key != eng::KeyCode::Back) return;
    // The background has no actions of its own, so the idle delay put on it serves as a timer:
    // back presses within 0.5 s of the last accepted one are dropped.
    if (background->getNumberOfRunningActions() > 0) return;
    background->runAction(eng::DelayTime::create(kBackGuardSeconds));
    if (eng::Node* popup = getChildByTag(ExitPopup::kTag)) {
        removeChild(popup, true);
        return;
    }
    // Presses alternate between an advertisement and the popup. The toggle is back at 0 before the
    // popup shows, and closing the popup leaves it alone, so the next press after that brings the
    // advertisement again.
    if (backToggle == 0) {
        backToggle = 1;
        BridgeClass::ShowFullScreenAd();
    } else {
        backToggle = 0;
        if (ExitPopup* popup = ExitPopup::create()) addChild(popup, ExitPopup::kZOrder, ExitPopup::kTag);
    }
}

}  // namespace game
