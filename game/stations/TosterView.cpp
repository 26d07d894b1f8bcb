#include "game/stations/TosterView.h"

#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Sprite.h"
#include "game/shell/Feedback.h"
#include "game/shell/GameState.h"

namespace game {

using eng::Vec2;

namespace {

// ---- Layout ---------------------------------------------------------------------------------------
constexpr float kToasterY = 350;
constexpr Vec2 kLeverRest{614, 432};
constexpr Vec2 kBackSlice{372, 573};
constexpr Vec2 kFrontSlice{372, 519};
constexpr int kZBackSlice = 3, kZMiddle = 5, kZFrontSlice = 7, kZFront = 10;
// Each slot's glow lies just under the layer in front of its slot; its core is 17 below its centre.
constexpr Vec2 kBackGlow{372, 517}, kFrontGlow{372, 463};
constexpr int kZBackGlow = 4, kZFrontGlow = 8;
constexpr double kGlowFade = 0.4;
constexpr float kControlInset = 60;  // menu and next: 60 from the top and the sides
constexpr float kPrevFromTop = 170;  // previous control, under the menu control

// ---- Lever ----------------------------------------------------------------------------------------
constexpr float kGrabWidth = 30;  // the finger stays closer than this to the lever's x
constexpr float kStep = 5;        // units down per step, lever and slices
constexpr double kStepPause = 0.1;
constexpr double kClickSpacing = 0.3;
constexpr double kToasting = 4.0;
constexpr double kPopUp = 0.5;
constexpr double kNextGrow = 1.0;    // each half of the next control's endless pulse
constexpr int kReArmTag = 100;       // the lever's pause after a step, which ends by holding it again
const Vec2 kParked{100000, 100000};  // touchPoint when no finger is down

constexpr double kTouchDelay = 2.0;
}  // namespace

eng::Scene* TosterView::createScene() { return createSceneWith<TosterView>(); }

TosterView* TosterView::create() { return createScreen<TosterView>(); }

SceneCode TosterView::previousCode(int32_t level) {
    switch (level) {
        case 3: return kSceneSandwich;
        case 4: return kSceneHotDog;
        default: return kSceneFrying;
    }
}

bool TosterView::init() {
    if (!initHead()) return false;
    buildLayout();
    leverSteps = 0;
    logCounter = 0;
    nextButton->setScale(0);
    scheduleTouchRegister(static_cast<float>(kTouchDelay));
    Hints::attach(this, this);
    scheduleUpdate();
    return true;
}

void TosterView::buildLayout() {
    const eng::Size win = winSize();
    const float w = win.width, h = win.height;
    background = createSprite(this, "CommonBG.png", Vec2(w / 2, h / 2), 0, 1, 1);
    toasterParts.clear();
    toasterParts.emplace_back(createSprite(this, "Toaster_1.png", Vec2(w / 2, kToasterY), 0, 1, 1));
    toasterParts.emplace_back(createSprite(this, "Toaster_2.png", Vec2(w / 2, kToasterY), kZMiddle, 1, 1));
    toasterParts.emplace_back(createSprite(this, "Toaster_3.png", Vec2(w / 2, kToasterY), kZFront, 1, 1));
    lever = createSprite(this, "Toaster_Switch.png", kLeverRest, 0, 1, 1);
    breadSlices.clear();
    breadSlices.emplace_back(createSprite(this, "Bread_1.png", kBackSlice, kZBackSlice, 1, 1));
    breadSlices.emplace_back(createSprite(this, "Bread_1.png", kFrontSlice, kZFrontSlice, 1, 1));
    slotGlows.clear();
    slotGlows.emplace_back(createSprite(this, "Toaster_Glow.png", kBackGlow, kZBackGlow, 1, 1));
    slotGlows.emplace_back(createSprite(this, "Toaster_Glow.png", kFrontGlow, kZFrontGlow, 1, 1));
    for (auto& glow : slotGlows) glow->setOpacity(0);
    menuButton =
        createSprite(this, "setting_menu.png", Vec2(kControlInset, h - kControlInset + layoutOffsetY), 0, 1, 1);
    prevButton = createSprite(this, "setting_prev.png", Vec2(kControlInset, h - kPrevFromTop + layoutOffsetY), 0, 1, 1);
    nextButton =
        createSprite(this, "setting_next.png", Vec2(w - kControlInset, h - kControlInset + layoutOffsetY), 0, 1, 1);
}

// ---- Input ----------------------------------------------------------------------------------------

bool TosterView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    convertTouch(touch);
    if (menuButton->getOpacity() != kEnabled) return true;

    if (hits(menuButton, touchPoint)) {
        leaveBy(menuButton, menuButton, kSceneLevelSelection);
    } else if (hits(prevButton, touchPoint)) {
        leaveBy(prevButton, menuButton, previousCode(whichLevel));
    } else if (hits(nextButton, touchPoint)) {
        leaveByNext(nextButton, menuButton, kSceneDrink);
    } else if (hits(lever, touchPoint) && lever->getOpacity() == kEnabled) {
        TapItem();
        claimGesture();
        lever->setTag(kTagHeld);
    }
    return true;
}

void TosterView::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) { convertTouch(touch); }

void TosterView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    convertTouch(touch);
    // Lifted in the pause after a step, the lever is released too: its pending re-arm would leave it
    // held with no finger on it, for any later touch below it to pull.
    lever->stopActionByTag(kReArmTag);
    if (lever->getTag() == kTagHeld) lever->setTag(kTagReleased);
    // The log names where the finger was lifted; then no finger counts as near the lever.
    logTouchUp();
    touchPoint = kParked;
}

void TosterView::onKeyReleased(eng::KeyCode key, eng::Event* /*event*/) {
    if (key == eng::KeyCode::Back) backKeyTo(kSceneLevelSelection);
}

HintStep TosterView::nextHint(int) const {
    if (menuButton->getOpacity() != kEnabled) return {};
    if (nextButton->getNumberOfRunningActions() > 0) return {nextButton, HintGesture::Tap, {}};
    if (lever->getOpacity() != kEnabled || leverSteps >= kStepsToFinish) return {};
    const float left = kStep * static_cast<float>(kStepsToFinish - leverSteps);
    return {lever, HintGesture::PullDown, lever->getPosition() - Vec2(0, left + kGrabWidth)};
}

// ---- The lever ------------------------------------------------------------------------------------

void TosterView::update(float /*dt*/) {
    if (lever->getTag() != kTagHeld) return;
    const Vec2 p = lever->getPosition();
    if (std::fabs(p.x - touchPoint.x) < kGrabWidth && p.y > touchPoint.y) leverStep();
}

void TosterView::leverStep() {
    if (getNumberOfRunningActions() == 0) {
        // The layer's own delay only spaces the clicks.
        runAction(eng::DelayTime::create(kClickSpacing));
        eng::audio().stopEffect(clickSoundId);
        clickSoundId = playSound("Tap Button3.mp3");
    }
    ++leverSteps;
    for (auto& slice : breadSlices) slice->setPosition(slice->getPosition() + Vec2(0, -kStep));
    lever->setPosition(lever->getPosition() + Vec2(0, -kStep));

    lever->setTag(kTagReleased);
    eng::Action* reArm = eng::Sequence::create(eng::DelayTime::create(kStepPause),
                                               eng::CallFunc::create([this] { lever->setTag(kTagHeld); }));
    reArm->setTag(kReArmTag);
    lever->runAction(reArm);
    if (leverSteps >= kStepsToFinish) breadIn();
}

void TosterView::breadIn() {
    lever->stopAllActions();
    lever->setTag(kTagReleased);
    lever->setOpacity(kBusy);  // locked for good
    lever->runAction(eng::Sequence::create(
        eng::DelayTime::create(kToasting), eng::MoveTo::create(kPopUp, kLeverRest), eng::CallFunc::create([this] {
            setParticle(this, Vec2(0, 0), true);
            nextButton->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::ScaleTo::create(kNextGrow, 1.1f), eng::ScaleTo::create(kNextGrow, 1.0f))));
        })));
    playSound("Bread in toster sound.mp3");
    glowWhileToasting();
    const Vec2 tops[2] = {kBackSlice, kFrontSlice};
    for (size_t i = 0; i < breadSlices.size(); ++i) {
        breadSlices[i]->setTexture("Bread_2.png");
        breadSlices[i]->runAction(eng::Sequence::create(
            eng::DelayTime::create(kToasting), eng::EaseBackOut::create(eng::MoveTo::create(kPopUp, tops[i]))));
    }
}

void TosterView::glowWhileToasting() {
    for (auto& glow : slotGlows) {
        glow->stopAllActions();
        glow->runAction(eng::Sequence::create(eng::FadeTo::create(kToasting, 255), eng::FadeTo::create(kGlowFade, 0)));
    }
}
}  // namespace game
