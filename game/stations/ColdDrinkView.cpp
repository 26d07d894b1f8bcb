/*
 * A held nozzle becomes a stream of drops, and the drops, not the finger, fill the glass.
 * Touch-down on a nozzle sets pouringIndex and starts a per-frame generator; sliding off or
 * lifting sets the index back to -1 and stops it, while drops already in the air still land and
 * count. chosenIndex remembers which nozzle the glass stands under, so holding that nozzle again
 * tops the glass up, while another one starts it empty. The flavour leaves through whichLiquid at
 * the nozzle touch, the level through LiquidPercentage when the next control is pressed.
 */
#include "game/stations/ColdDrinkView.h"

#include <cstdio>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "game/shell/Feedback.h"
#include "game/shell/GameState.h"

namespace game {

using eng::Vec2;

namespace {

// ---- Layout, in the machine's coordinates unless said otherwise ---------------------------------------
constexpr Vec2 kMachineTopPos{390, 545};
// Nozzle k stands at 180 + 140 * (k - 1), which gives 180, 320, 460 and 600; the x values in
// kDropStarts follow these by hand, so moving the nozzles means moving both.
constexpr float kFirstNozzleX = 180, kNozzleSpacing = 140;
constexpr float kSignY = 428, kNozzleY = 382;
// The x is that of the first nozzle plus kGlassOffsetX (180 + 3), which matches chosenIndex
// starting at 0; the two must change together.
constexpr Vec2 kGlassPos{183, 214};
constexpr float kGlassOffsetX = 3;  // the glass stands this far right of its nozzle
constexpr Vec2 kDropStarts[ColdDrinkView::kFlavours] = {{181, 366}, {323, 366}, {462, 366}, {602, 366}};
// Drops (2) lie between the back of the glass (0) and its front (7), so they are seen falling
// inside it, and the nozzles (8) cover the place where they appear.
constexpr int kZGlassFront = 7, kZNozzle = 8, kZSign = 9, kZMachineTop = 10, kZDrop = 2;
constexpr float kControlInset = 60;  // menu and next: 60 from the top and the sides (screen layer)
constexpr float kPrevFromTop = 170;

// ---- Timing and filling ---------------------------------------------------------------------------
constexpr double kTouchDelay = 2.0;
constexpr double kSignPause = 1.0, kSignPauseRandom = 0.5, kSignPulse = 0.5;
constexpr double kFillSoundSpacing = 1.65;
constexpr int kFillSoundTimerTag = 1650;  // the layer's delay that restarts the pouring sound
constexpr float kDropScale = 0.3f;
// A bar 200 high gives 200 * 0.005 = 1 s. The time depends on the bar's full height, not on the
// distance left, so drops fall more slowly as the drink rises.
constexpr double kFallPerHeight = 0.5 / 100;  // seconds of fall per unit of the drink's height
constexpr double kSplash = 0.2;
// From empty, 198 drops reach kShowNextAt and 200 fill the glass.
constexpr float kPerDrop = 0.5f;   // percent per landed drop
constexpr float kShowNextAt = 99;  // percent
constexpr double kNextGrow = 1.0;  // each half of the next control's endless pulse
const char* const kDropKey = "generateLiquidParticle";

// A uniform fraction in [0, 1] (signs) or [0, 1) (drops) from the game's random source.
float fractionClosed() { return static_cast<float>(eng::gameRandom().next() / 4294967295.0); }
float fractionOpen() { return static_cast<float>(eng::gameRandom().next() / 4294967296.0); }
}  // namespace

eng::Scene* ColdDrinkView::createScene() { return createSceneWith<ColdDrinkView>(); }

ColdDrinkView* ColdDrinkView::create() { return createScreen<ColdDrinkView>(); }

// There is no range check: index must be from 0 to kFlavours - 1.
Vec2 ColdDrinkView::dropStart(int index) { return kDropStarts[index]; }

bool ColdDrinkView::init() {
    if (!initHead()) return false;
    buildLayout();
    chosenIndex = 0;
    logCounter = 0;
    pouringIndex = -1;
    nextButton->setScale(0);
    scheduleTouchRegister(static_cast<float>(kTouchDelay));
    Hints::attach(this, this);
    return true;
}

void ColdDrinkView::buildLayout() {
    const eng::Size win = winSize();
    const float w = win.width, h = win.height;
    background = createSprite(this, "CommonBG.png", Vec2(w / 2, h / 2), 0, 1, 1);
    machine = createSprite(this, "Machine_1.png", Vec2(w / 2, h / 2), 0, 1, 1);
    machineTop = createSprite(machine, "Machine_2.png", kMachineTopPos, kZMachineTop, 1, 1);

    flavourSigns.clear();
    nozzles.clear();
    for (int k = 1; k <= kFlavours; ++k) {
        const float x = kFirstNozzleX + kNozzleSpacing * static_cast<float>(k - 1);
        eng::Sprite* sign = createSprite(machine, numberedFile("Flavor_%d.png", k), Vec2(x, kSignY), kZSign, 1, 1);
        // The draws are separate statements because C++ leaves the evaluation order of call
        // arguments open; named values keep the order of the random sequence fixed.
        const float r1 = fractionClosed();
        const float r2 = fractionClosed();
        sign->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::DelayTime::create(kSignPause + kSignPauseRandom * r1), eng::ScaleTo::create(kSignPulse, 1.1f),
            eng::ScaleTo::create(kSignPulse, 1.0f), eng::DelayTime::create(kSignPause + kSignPauseRandom * r2))));
        flavourSigns.emplace_back(sign);
        nozzles.emplace_back(createSprite(machine, "Nozel_0.png", Vec2(x, kNozzleY), kZNozzle, 1, 1));
    }

    glassBack = createSprite(machine, "Glass_2.png", kGlassPos, 0, 1, 1);
    glassFront = createSprite(machine, "Glass_1.png", kGlassPos, kZGlassFront, 1, 1);
    const eng::Size glass = glassBack->getContentSize();
    liquidBar = eng::ProgressBar::create(eng::Sprite::create("Liquid_1.png"));
    // Midpoint y 0 with a change rate of (0, 1) makes the bar grow upwards from its bottom edge at
    // full width.
    liquidBar->setMidpoint(Vec2(1, 0));
    liquidBar->setBarChangeRate(Vec2(0, 1));
    liquidBar->setPosition(Vec2(glass.width / 2, glass.height / 2));
    liquidBar->setPercentage(0);
    // As a child of the back glass the drink moves along with it; the front glass is a sibling and
    // has to be moved separately.
    glassBack->addChild(liquidBar, 0);

    menuButton =
        createSprite(this, "setting_menu.png", Vec2(kControlInset, h - kControlInset + layoutOffsetY), 0, 1, 1);
    prevButton = createSprite(this, "setting_prev.png", Vec2(kControlInset, h - kPrevFromTop + layoutOffsetY), 0, 1, 1);
    nextButton =
        createSprite(this, "setting_next.png", Vec2(w - kControlInset, h - kControlInset + layoutOffsetY), 0, 1, 1);
}

// Nozzles and glass are children of the machine, so a layer point must go through world
// coordinates before it can be tested against them.
Vec2 ColdDrinkView::inMachine(Vec2 layerPoint) const {
    return machine->convertToNodeSpace(convertToWorldSpace(layerPoint));
}

// ---- Input ----------------------------------------------------------------------------------------

bool ColdDrinkView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    convertTouch(touch);
    // A pour belongs to its finger, so none is open at a touch-down; closing it anyway keeps the
    // nozzles and the state in step.
    if (pouringIndex >= 0 && pouringIndex < kFlavours)
        nozzles[static_cast<size_t>(pouringIndex)]->setTexture("Nozel_0.png");
    pouringIndex = -1;
    // Any opacity other than kEnabled on the menu control means the screen is busy, for instance
    // already leaving, so the touch is taken but does nothing.
    if (menuButton->getOpacity() != kEnabled) return true;

    if (hits(menuButton, touchPoint)) {
        leaveBy(menuButton, menuButton, kSceneLevelSelection);
        return true;
    }
    if (hits(prevButton, touchPoint)) {
        leaveBy(prevButton, menuButton, kSceneToaster);
        return true;
    }
    if (hits(nextButton, touchPoint)) {
        // The level is stored before the scene change begins, as the bar belongs to this screen.
        LiquidPercentage = liquidBar->getPercentage();
        leaveByNext(nextButton, menuButton, kSceneEatingTable);
        return true;
    }
    const Vec2 p = inMachine(touchPoint);
    for (int i = 0; i < kFlavours; ++i) {
        if (hits(nozzles[static_cast<size_t>(i)].get(), p)) {
            touchNozzle(i);
            break;
        }
    }
    return true;
}

void ColdDrinkView::touchNozzle(int index) {
    TapItem();
    claimGesture();
    pouringIndex = index;
    whichLiquid = index + 1;
    // The comparison is with the glass's place, not with the last pour, so letting go and pressing
    // the same nozzle again keeps what is already in the glass.
    if (index != chosenIndex) {
        // A glass of another flavour is emptied and moved under the new nozzle.
        chosenIndex = index;
        // For index 1 this is 320 + 3 = 323, right under that nozzle's drop start.
        const float x = nozzles[static_cast<size_t>(index)]->getPositionX() + kGlassOffsetX;
        glassBack->setPositionX(x);
        glassFront->setPositionX(x);
        liquidBar->setPercentage(0);
        liquidBar->getSprite()->setTexture(numberedFile("Liquid_%d.png", index + 1));
    }
    nozzles[static_cast<size_t>(index)]->setTexture("Nozel_1.png");
    // This comes after pouringIndex is set, because the generator drops nothing while the index is
    // out of range.
    enableLiquidParticle(true);
}

void ColdDrinkView::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    convertTouch(touch);
    if (pouringIndex < 0 || pouringIndex >= kFlavours) return;
    eng::Sprite* nozzle = nozzles[static_cast<size_t>(pouringIndex)].get();
    if (!hits(nozzle, inMachine(touchPoint))) {
        nozzle->setTexture("Nozel_0.png");
        pouringIndex = -1;
        enableLiquidParticle(false);
    }
}

void ColdDrinkView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    convertTouch(touch);
    if (pouringIndex >= 0 && pouringIndex < kFlavours)
        nozzles[static_cast<size_t>(pouringIndex)]->setTexture("Nozel_0.png");
    pouringIndex = -1;
    // This runs at every lift, even when no nozzle was held, so neither the generator nor the
    // sound can outlast the finger.
    enableLiquidParticle(false);
    logTouchUp();
}

void ColdDrinkView::onKeyReleased(eng::KeyCode key, eng::Event* /*event*/) {
    if (key == eng::KeyCode::Back) backKeyTo(kSceneLevelSelection);
}

HintStep ColdDrinkView::nextHint(int) const {
    if (menuButton->getOpacity() != kEnabled) return {};
    // Running actions on the next control stand for "nearly full": dropLanded starts its endless
    // pulse at 99 % and uses the same test to start it just once.
    if (nextButton->getNumberOfRunningActions() > 0) return {nextButton, HintGesture::Tap, {}};
    const size_t k = chosenIndex >= 0 && chosenIndex < kFlavours ? static_cast<size_t>(chosenIndex) : 0;
    return {nozzles[k].get(), HintGesture::Hold, {}};
}

// ---- Pouring --------------------------------------------------------------------------------------

void ColdDrinkView::enableLiquidParticle(bool on) {
    eng::audio().stopEffect(fillSoundId);
    // The sound's timer goes with the sound, so a new pour is heard at once.
    stopActionByTag(kFillSoundTimerTag);
    // The old entry is removed first, also when switching on, so that one generator at most runs
    // under this key. An interval of 0 means a call every frame.
    unschedule(kDropKey);
    if (on) schedule([this](float) { generateLiquidParticle(); }, 0, kDropKey);
}

void ColdDrinkView::generateLiquidParticle() {
    if (pouringIndex < 0 || pouringIndex >= kFlavours) return;
    // The layer's own actions serve as the sound's clock: while the tagged delay runs, frames add
    // drops but no sound, and once it ends the next drop restarts the sound. Any other action run
    // on this layer would hold the sound back too.
    if (getNumberOfRunningActions() == 0) {
        eng::Action* timer = eng::DelayTime::create(kFillSoundSpacing);
        timer->setTag(kFillSoundTimerTag);
        runAction(timer);
        eng::audio().stopEffect(fillSoundId);
        fillSoundId = playSound("drink fill sound.mp3");
    }

    const float height = liquidBar->getContentSize().height;
    Vec2 target = machine->convertToNodeSpace(glassBack->convertToWorldSpace(liquidBar->getPosition()));
    // From the bar's centre down to its bottom, then up to the current surface. With a height of
    // 200 and a fill of 25 % that is -100 + 50, so 50 below the centre. The target is fixed here
    // and does not follow the surface while the drop falls.
    target.y += -height / 2 + liquidBar->getPercentage() * height / 100;
    const double fall = kFallPerHeight * height;

    eng::Sprite* drop = createSprite(machine, numberedFile("Paricle_Liquid_%d.png", pouringIndex + 1),
                                     kDropStarts[pouringIndex], kZDrop, kDropScale, kDropScale);
    const float turn1 = fractionOpen();
    const float sideways = fractionOpen();
    const float bounce = fractionOpen();
    const float turn2 = fractionOpen();
    // A jump of height 0 is a straight fall. The splash then hops 10 to 20 high and up to 20 to
    // either side while shrinking to nothing, and only after it is the drop counted, so the level
    // rises kSplash seconds after the drop touches the surface.
    drop->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::JumpTo::create(fall, target, 0, 1), eng::RotateBy::create(fall, 720 * turn1 - 360)),
        eng::Spawn::create(eng::JumpBy::create(kSplash, Vec2(40 * sideways - 20, 0), 10 * bounce + 10, 1),
                           eng::RotateBy::create(kSplash, 720 * turn2 - 360), eng::ScaleTo::create(kSplash, 0)),
        eng::CallFunc::create([this] { dropLanded(); }), eng::RemoveSelf::create()));
}

void ColdDrinkView::dropLanded() {
    // Steps of 0.5 are exact in floating point, so the level goes from 99.5 to exactly 100 and
    // stays there, however many drops are still on their way.
    if (liquidBar->getPercentage() < 100) liquidBar->setPercentage(liquidBar->getPercentage() + kPerDrop);
    if (liquidBar->getPercentage() >= kShowNextAt && nextButton->getNumberOfRunningActions() == 0) {
        nextButton->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::ScaleTo::create(kNextGrow, 1.1f), eng::ScaleTo::create(kNextGrow, 1.0f))));
    }
}
}  // namespace game
