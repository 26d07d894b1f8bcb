/*
 * The meal runs in two phases divided by eatingEnabled: first a plate design can be picked from a
 * sliding panel, then, after Done, the food is bitten and the glass drained. reSetEating opens a
 * round by copying toasts and meal into biteCanvas and hiding the sprites, so a bite erases pixels
 * of that copy and leaves the sprites whole for the next round. Emptying the glass brings up the
 * replay control, which runs reSetEating again. tapStart serves both phases as the point from
 * which a tap is measured. Level, flavour and first fill come from whichLevel, whichLiquid and
 * LiquidPercentage.
 */
#include "game/stations/EatingView.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/RenderCanvas.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "game/shell/Feedback.h"
#include "game/shell/GameState.h"

namespace game {

using eng::Vec2;

namespace {

// ---- The meal of each level -----------------------------------------------------------------------
struct Meal {
    const char* image;
    Vec2 position;
    float scale;
    float rotation;  // degrees
};
// Ordered by level: level 1 takes entry 0. Each picture has its own place, scale and turn because
// they are drawn at different sizes and angles.
constexpr Meal kMeals[4] = {
    {"Egg_Yough_7.png", {470, 290}, 1.0f, 0},
    {"Meet_2.png", {458, 283}, 1.6f, -60},
    {"SW_Complete.png", {453, 266}, 0.8f, 0},
    {"HD_Complete.png", {440, 281}, 0.8f, -20},
};
// A level outside 1 to 4 falls back to the egg.
const Meal& mealOf(int32_t level) { return kMeals[(level >= 1 && level <= 4) ? level - 1 : 0]; }

// ---- Layout (screen layer; the top row gets layoutOffsetY added) -----------------------------------
constexpr float kPlateY = 300;
// The bite canvas lies above toast and meal, so the copy takes their place on screen without a
// visible jump, and crumbs fly above it.
constexpr int kZToast = 1, kZMeal = 2, kZBiteCanvas = 5, kZCrumbs = 10;
constexpr Vec2 kToastPos[2] = {{272, 408}, {231, 396}};
constexpr float kToastScaleX = 0.8f, kToastScaleY = -0.8f;  // mirrored top to bottom
constexpr float kToastRotation[2] = {0, -20};
constexpr Vec2 kGlassPos{632, 596};
constexpr float kPanelY = 808;         // the panel's resting y; it comes from H above it
constexpr Vec2 kDonePos{668, 159.5f};  // in the panel
constexpr Vec2 kListPos{49, 14.5f};    // in the panel
constexpr float kListMarginX = 100, kListMarginY = 30, kListWidthFactor = 2.3f;
constexpr float kThumbSpacing = 200, kFirstThumbX = 110, kThumbScale = 0.25f;
constexpr float kMenuInset = 60, kReplayInset = 70;
constexpr int kPlainPlateImage = 9;

// ---- Timing and touch -----------------------------------------------------------------------------
constexpr double kTouchDelay = 2.0;
constexpr double kPanelSlide = 1.0;
constexpr double kDonePress = 0.2;
// The delay equals the two halves of the Done press (0.2 + 0.2 s), so the panel starts to leave
// just as eating is switched on.
constexpr double kPanelLeaveDelay = 0.4, kPanelLeave = 1.0;
// Draining goes at a steady 20 % per second, whatever the level at the start.
constexpr double kDrainFull = 5.0;   // seconds to drink a full glass
constexpr double kReplayGrow = 1.0;  // each half of the replay control's endless pulse
constexpr int kReplayPulseTag = 77;
constexpr double kReplayLock = 1.0;  // touches refused after replay
constexpr float kTapSlop = 10;       // a tap moves less than this between down and up
constexpr float kCrumbStartSize = 30, kCrumbEndSize = 10;

// The comparison is strict: a move of exactly 10 is no longer a tap. A start of (0, 0) serves as
// "no tap", since touches on the plate or the list lie much further than 10 from that corner.
bool isTap(Vec2 from, Vec2 to) { return from.distance(to) < kTapSlop; }
}  // namespace

eng::Scene* EatingView::createScene() { return createSceneWith<EatingView>(); }

EatingView* EatingView::create() { return createScreen<EatingView>(); }

bool EatingView::init() {
    if (!initHead()) return false;
    buildLayout();
    panel->runAction(eng::MoveTo::create(kPanelSlide, Vec2(winSize().width / 2, kPanelY)));
    logCounter = 0;
    eatingEnabled = false;
    chosenThumb = -1;
    appliedPlate = kPlainPlate;
    scheduleTouchRegister(static_cast<float>(kTouchDelay));
    Hints::attach(this, this);
    return true;
}

void EatingView::buildLayout() {
    const eng::Size win = winSize();
    const float w = win.width, h = win.height;
    background = createSprite(this, "CommonBGEating.png", Vec2(w / 2, h / 2), 0, 1, 1);
    servingPlate = createSprite(this, numberedFile("Plate_%d.png", kPlainPlateImage), Vec2(w / 2, kPlateY), 0, 1, 1);

    const Meal& m = mealOf(whichLevel);
    meal = createSprite(this, m.image, m.position, kZMeal, m.scale, m.scale);
    meal->setRotation(m.rotation);
    toasts.clear();
    for (int i = 0; i < 2; ++i) {
        eng::Sprite* toast = createSprite(this, "Bread_2.png", kToastPos[i], kZToast, kToastScaleX, kToastScaleY);
        toast->setRotation(kToastRotation[i]);
        toasts.emplace_back(toast);
    }

    glassBack = createSprite(this, "Glass_2.png", kGlassPos, 0, 1, 1);
    glassFront = createSprite(this, "Glass_1.png", kGlassPos, 0, 1, 1);
    // An unset or unknown flavour falls back to the first, so the image name is always one of the
    // four.
    const int flavour = (whichLiquid >= 1 && whichLiquid <= 4) ? whichLiquid : 1;
    const eng::Size glass = glassBack->getContentSize();
    liquidBar = eng::ProgressBar::create(eng::Sprite::create(numberedFile("Liquid_%d.png", flavour)));
    liquidBar->setMidpoint(Vec2(1, 0));
    liquidBar->setBarChangeRate(Vec2(0, 1));
    liquidBar->setPosition(Vec2(glass.width / 2, glass.height / 2));
    // This is the level poured at the drink machine; it shows only until the first round starts,
    // because reSetEating sets the bar to 100.
    liquidBar->setPercentage(LiquidPercentage);
    glassBack->addChild(liquidBar, 0);

    buildPanel();

    // The canvas is as large as the window and centred on it, so layer coordinates can be used in
    // it unchanged.
    biteCanvas = eng::RenderCanvas::create(static_cast<int>(w), static_cast<int>(h));
    biteCanvas->setPosition(Vec2(w / 2, h / 2));
    addChild(biteCanvas, kZBiteCanvas);

    menuButton = createSprite(this, "setting_menu.png", Vec2(kMenuInset, h - kMenuInset + layoutOffsetY), 0, 1, 1);
    replayButton =
        createSprite(this, "setting_replay.png", Vec2(w - kReplayInset, h - kReplayInset + layoutOffsetY), 0, 1, 1);
    replayButton->setScale(0);
}

void EatingView::buildPanel() {
    const eng::Size win = winSize();
    // It starts one window height above its resting place; init slides it down by that height and
    // Done sends it up by the same amount.
    panel = createSprite(this, "CommonPanel.png", Vec2(win.width / 2, win.height + kPanelY), 0, 1, 1);
    doneButton = createSprite(panel, "setting_done.png", kDonePos, 0, 1, 1);

    const eng::Size p = panel->getContentSize();
    // The content is wider than the window of the list but exactly as high, so there is room to
    // scroll sideways and none up or down.
    const eng::Size listSize(p.width * kListWidthFactor, p.height - kListMarginY);
    plateList = eng::ScrollView::create(eng::Size(p.width - kListMarginX, p.height - kListMarginY));
    plateList->setInnerSize(listSize);
    plateList->setPosition(kListPos);
    panel->addChild(plateList, 0);

    plateListLayer = eng::Layer::create();
    plateListLayer->setContentSize(listSize);
    // The thumbs sit on a layer inside the scrolling container, so converting a point into that
    // layer already takes the scroll offset into account.
    plateList->getContainer()->addChild(plateListLayer, 0);
    plateThumbs.clear();
    for (int k = 1; k <= kPlateDesigns; ++k) {
        const Vec2 at(kThumbSpacing * static_cast<float>(k - 1) + kFirstThumbX, listSize.height / 2);
        plateThumbs.emplace_back(
            createSprite(plateListLayer, numberedFile("Plate_%d.png", k), at, 0, kThumbScale, kThumbScale));
    }
}

// ---- Serving --------------------------------------------------------------------------------------

void EatingView::reSetEating() {
    replayButton->setScale(0);
    std::vector<eng::Sprite*> food{toasts[0].get(), toasts[1].get(), meal};
    // After an earlier round the sprites are at opacity 0 and would leave nothing in the canvas,
    // so they are made visible before being drawn and hidden again afterwards.
    for (eng::Sprite* s : food) s->setOpacity(kEnabled);
    // Clearing to full transparency removes the previous round's picture together with its bites.
    biteCanvas->beginWithClear(eng::Color4F{0, 0, 0, 0});
    // Toasts are drawn first and the meal last, the same stacking as the z-orders of the sprites.
    for (eng::Sprite* s : food) biteCanvas->drawNode(s);
    biteCanvas->end();
    liquidBar->setPercentage(100);
    // From now on only the food's picture in the bite canvas is seen (and bitten).
    for (eng::Sprite* s : food) s->setOpacity(0);
}

// ---- Input ----------------------------------------------------------------------------------------

bool EatingView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    convertTouch(touch);
    if (menuButton->getOpacity() != kEnabled) return true;
    touchControls();
    // Done switches this flag on only in its delayed callback, so the touch that pressed Done
    // cannot also start a drink or a bite. The two tests below are independent: a point inside
    // both boxes counts for both.
    if (eatingEnabled) {
        if (hits(glassFront, touchPoint)) {
            claimGesture();
            startDrinking();
        }
        if (hits(servingPlate, touchPoint)) {
            claimGesture();
            tapStart = touchPoint;
        }
    }
    return true;
}

void EatingView::touchControls() {
    if (hits(menuButton, touchPoint)) {
        leaveBy(menuButton, menuButton, kSceneLevelSelection);
        return;
    }
    if (hits(replayButton, touchPoint)) {
        TapButton();
        // The menu control doubles as the lock: touches and hints are refused until the fade has
        // brought it back to exactly kEnabled.
        menuButton->setOpacity(kBusy);
        menuButton->runAction(eng::FadeTo::create(kReplayLock, kEnabled));
        // Stopping the endless growth removes its tag as well, so the hint ends and showReplay can
        // start it again in the next round.
        replayButton->stopAllActions();
        pulse(replayButton, [this] { reSetEating(); });
        return;
    }
    const Vec2 world = convertToWorldSpace(touchPoint);
    // While the panel slides in or out its controls are dead; this also keeps Done from being
    // pressed twice, as its own leave action is running from the first press on.
    if (panel->getNumberOfRunningActions() > 0) return;
    if (hits(doneButton, panel->convertToNodeSpace(world))) {
        TapButton();
        doneButton->runAction(eng::Sequence::create(eng::ScaleTo::create(kDonePress, 0.9f),
                                                    eng::ScaleTo::create(kDonePress, 1.0f),
                                                    eng::CallFunc::create([this] {
                                                        eatingEnabled = true;
                                                        reSetEating();
                                                    })));
        panel->runAction(eng::Sequence::create(eng::DelayTime::create(kPanelLeaveDelay),
                                               eng::MoveBy::create(kPanelLeave, Vec2(0, winSize().height))));
        return;
    }
    // Thumbs scrolled out of the list's window still have their boxes, so the point must first lie
    // in the window itself.
    if (!hits(plateList, panel->convertToNodeSpace(world))) return;
    // A touch on the list is a tap or a scroll; no other finger may turn it into the other.
    claimGesture();
    const Vec2 inList = plateListLayer->convertToNodeSpace(world);
    for (size_t i = 0; i < plateThumbs.size(); ++i) {
        if (hits(plateThumbs[i].get(), inList)) {
            // Touch-down only remembers the candidate. The plate changes at the lift, and only if
            // the finger has stayed within kTapSlop, so dragging the list selects nothing.
            chosenThumb = static_cast<int32_t>(i);
            tapStart = touchPoint;
            return;
        }
    }
}

HintStep EatingView::nextHint(int showing) const {
    if (menuButton->getOpacity() != kEnabled) return {};
    if (replayButton->getActionByTag(kReplayPulseTag) != nullptr) return {replayButton, HintGesture::Tap, {}};
    if (eatingEnabled) {
        // Odd showings point to the glass as long as something is left in it, all others to the
        // food, so the two hints take turns until the glass is empty.
        if (showing % 2 == 1 && liquidBar->getPercentage() > 0) return {glassFront, HintGesture::Hold, {}};
        return {meal, HintGesture::Tap, {}};
    }
    if (panel->getNumberOfRunningActions() > 0 || doneButton->getNumberOfRunningActions() > 0) return {};
    if (appliedPlate == kPlainPlate) {
        // The first design that shows in the list's window.
        const eng::Rect window = plateList->getBoundingBox();
        // The thumbs' centres are converted to panel coordinates because the list's bounding box
        // is given in those of its parent, the panel. If no centre is in view, the hint falls
        // through to Done.
        for (const auto& thumb : plateThumbs) {
            const Vec2 middle = panel->convertToNodeSpace(plateListLayer->convertToWorldSpace(thumb->getPosition()));
            if (window.containsPoint(middle)) return {thumb.get(), HintGesture::Tap, {}};
        }
    }
    return {doneButton, HintGesture::Tap, {}};
}

// It answers only in the plate-choosing phase, with all sprites that together look like one item:
// both glass halves, or the plate with its food. Points on the panel give an empty list, as the
// panel is usable then.
std::vector<eng::Node*> EatingView::lockedItemAt(Vec2 point) const {
    if (menuButton->getOpacity() != kEnabled || eatingEnabled || hits(panel, point)) return {};
    if (hits(glassFront, point)) return {glassBack, glassFront};
    if (hits(servingPlate, point)) return {servingPlate, toasts[0].get(), toasts[1].get(), meal};
    return {};
}

void EatingView::startDrinking() {
    const float p = liquidBar->getPercentage();
    // One drain and one loop at a time, whatever was left running.
    liquidBar->stopAllActions();
    eng::audio().stopEffect(drinkSoundId);
    drinkSoundId = eng::audio().playEffect("drink fill sound.mp3", true, 1.0f, 0.0f, 1.0f);
    // The time shrinks with the level: 40 % drains in 40 * 5 / 100 = 2 s. The callback has to stop
    // the sound itself, since the loop would otherwise go on until the finger moves off or lifts.
    liquidBar->runAction(
        eng::Sequence::create(eng::ProgressFromTo::create(p * kDrainFull / 100, p, 0), eng::CallFunc::create([this] {
                                  showReplay();
                                  eng::audio().stopEffect(drinkSoundId);
                              })));
}

void EatingView::stopDrinking() {
    // The level stays where the drain was cut, and the next hold goes on from there. The pending
    // callback is dropped too, so replay appears only when the glass runs dry under the finger.
    liquidBar->stopAllActions();
    eng::audio().stopEffect(drinkSoundId);
}

void EatingView::showReplay() {
    // An empty glass touched again must not pile another endless pulse onto the control.
    if (replayButton->getActionByTag(kReplayPulseTag) != nullptr) return;
    eng::Action* grow = eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(kReplayGrow, 1.1f), eng::ScaleTo::create(kReplayGrow, 1.0f)));
    grow->setTag(kReplayPulseTag);
    replayButton->runAction(grow);
}

void EatingView::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    convertTouch(touch);
    if (!eatingEnabled) return;
    if (!hits(glassFront, touchPoint)) stopDrinking();
    // Leaving the plate cancels the tap for good: coming back does not restore it, as tapStart is
    // set only at touch-down.
    if (!hits(servingPlate, touchPoint)) tapStart = Vec2(0, 0);
}

void EatingView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    convertTouch(touch);
    if (eatingEnabled) {
        stopDrinking();
        // The check comes before tapStart is cleared, and both ends of the tap must be on the
        // plate, so a finger that slid in from elsewhere takes no bite.
        if (hits(servingPlate, touchPoint) && isTap(tapStart, touchPoint)) bite();
        tapStart = Vec2(0, 0);
    }
    if (chosenThumb != -1 && isTap(tapStart, touchPoint)) applyPlate();
    // The candidate is dropped after any lift, tap or not, so an abandoned scroll cannot change
    // the plate later.
    chosenThumb = -1;
    logTouchUp();
}

void EatingView::bite() {
    playSound("eating.mp3");
    // The mark is never added to a parent, so this reference is what keeps it alive while it is
    // drawn.
    eng::RefPtr<eng::Sprite> mark(eng::Sprite::create("Bite.png"));
    // With the erase blend the opaque parts of the image cut holes in the canvas instead of
    // painting on it.
    mark->setBlendFunc(eng::BlendFunc::erase());
    mark->setPosition(touchPoint);
    // A plain begin keeps what the canvas holds, so bites add up; beginWithClear would wipe the
    // food.
    biteCanvas->begin();
    biteCanvas->drawNode(mark.get());
    biteCanvas->end();

    eng::ParticleSystem* crumbs = eng::ParticleSystem::create("EatingParticle.plist");
    // Without the particle file the bite itself still counts; only the crumbs are missing.
    if (!crumbs) return;
    crumbs->setPosition(touchPoint);
    crumbs->setStartSize(kCrumbStartSize);
    crumbs->setEndSize(kCrumbEndSize);
    addChild(crumbs, kZCrumbs);
    // Crumbs of a short burst go once their last particle is gone, so endless biting never piles up
    // nodes; a burst without end stays.
    const eng::ParticleConfig& c = crumbs->config();
    if (c.duration >= 0) {
        // The last particle can be born at the very end of the burst and live the longest allowed
        // time: 0.1 s of emission, a lifespan of 0.5 and a variance of 0.2 make 0.8 s.
        const double life = static_cast<double>(c.duration) + c.lifespan + c.lifespanVariance;
        crumbs->runAction(eng::Sequence::create(eng::DelayTime::create(life), eng::RemoveSelf::create()));
    }
}

void EatingView::applyPlate() {
    // Tapping the design already on the table takes it off again and brings back the plain plate.
    if (chosenThumb == appliedPlate) {
        TapButton();
        appliedPlate = kPlainPlate;
        servingPlate->setTexture(numberedFile("Plate_%d.png", kPlainPlateImage));
    } else {
        TapItem();
        appliedPlate = chosenThumb;
        setParticle(this, servingPlate->getPosition(), false);
        // Thumbs count from 0 and image files from 1, so thumb 2 shows Plate_3.png.
        servingPlate->setTexture(numberedFile("Plate_%d.png", chosenThumb + 1));
    }
}

void EatingView::onKeyReleased(eng::KeyCode key, eng::Event* /*event*/) {
    if (key == eng::KeyCode::Back) backKeyTo(kSceneLevelSelection);
}

void EatingView::onExit() {
    // The drinking sound loops and belongs to the audio engine, not to a node, so leaving with the
    // glass held would carry it into the next screen.
    eng::audio().stopEffect(drinkSoundId);
    ScreenFrame::onExit();
}
}  // namespace game
