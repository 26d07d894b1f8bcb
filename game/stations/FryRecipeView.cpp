// The frying station: layout, entry animations, the touch-down dispatcher, the stove and the
// frying tick, the controls. The ingredients' handling is in FryIngredients.cpp.
#include "game/stations/FryRecipeView.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Sprite.h"
#include "game/screens/LoadingScreen.h"
#include "game/shell/Feedback.h"
#include "game/shell/GameState.h"
#include "game/stations/FryLayout.h"

namespace game {

using namespace fry;
using eng::Vec2;

// Both factories defer to ScreenFrame, which builds the view and runs its init.
eng::Scene* FryRecipeView::createScene() { return ScreenFrame::createSceneWith<FryRecipeView>(); }

FryRecipeView* FryRecipeView::create() { return ScreenFrame::createScreen<FryRecipeView>(); }

bool FryRecipeView::init() {
    if (!initHead()) return false;
    buildLayout();
    // The animations act on sprites that buildLayout has just made, so the two calls cannot change
    // places.
    startEntryAnimations();
    logCounter = 0;
    scheduleTouchRegister(static_cast<float>(kTouchDelay));
    Hints::attach(this, this);
    return true;
}

namespace {

// Starts the item at scale 0, waits, then grows it with a slight overshoot to its final scale. The
// sequence also works as a lock: canPickAt refuses an item with a running action, so nothing can
// be picked up before it has fully appeared.
eng::Sprite* popIn(eng::Sprite* item, double delay, float scale) {
    item->setScale(0);
    item->runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                          eng::EaseBackOut::create(eng::ScaleTo::create(kPopIn, scale))));
    return item;
}

// The system is stopped before it joins the parent, so no smoke or bubbles show until
// setStoveEffects restarts it.
eng::ParticleSystem* addEffect(eng::Node* parent, const char* file, Vec2 position, int total) {
    eng::ParticleSystem* effect = eng::ParticleSystem::create(file);
    effect->setPosition(position);
    effect->setTotalParticles(total);
    effect->stopSystem();
    parent->addChild(effect, kZOilUpper);
    return effect;
}
}  // namespace

void FryRecipeView::buildLayout() {
    const eng::Size win = winSize();
    const float w = win.width, h = win.height;
    const Level& lv = level(whichLevel);
    // Controls and progress bar hang from the top edge, so their height is measured down from it
    // and then shifted by the layout offset.
    const float topY = h - kTopRowInset + layoutOffsetY;

    background = createSprite(this, "CommonBG.png", Vec2(w / 2, h / 2), 0, 1, 1);
    stoveBody = createSprite(this, "Stove_1.png", Vec2(w / 2, kStoveY), 0, 1, 1);
    stoveKnob = createSprite(this, "Stove_3.png", kKnobPos, 0, 1, 1);
    // Opacity doubles as state throughout the station. A sprite at kBusy is locked until its step
    // comes, and one at kEnabled may be touched. The knob, the food and both shakers start locked,
    // so only the oil bottle can be used first.
    stoveKnob->setOpacity(kBusy);
    pan = createSprite(this, "Tap_1.png", Vec2(w / 2 - kPanSlideFrom, kPanY), 0, 1, 1);
    // Scale 0 keeps the pan's content out of sight for now. fryTick tints this sprite while it
    // fries and finally gives it the cooked picture.
    panContent = createSprite(this, "Tap_1.png", kPanContentPos, kZPanContent, 0, 0);
    // The front part already stands at its final place but fully transparent, while the pan itself
    // starts kPanSlideFrom to the left and has to slide in.
    panFront = createSprite(this, "Tap_2.png", Vec2(w / 2, kPanY), kZPanFront, 1, 1);
    panFront->setOpacity(0);

    oilBottle = createSprite(this, "OilBottle_1.png", kBottlePos, 0, 1, 1);
    const eng::Size bottleSize = oilBottle->getContentSize();
    // The oil is a child of the bottle, so it pops in and travels with it.
    eng::Sprite* bottleOil =
        createSprite(oilBottle, "OilBottle_2.png", Vec2(bottleSize.width / 2, bottleSize.height / 2), 0, 1, 1);
    bottleOil->setLocalZOrder(-1);
    bottleOil->setOpacity(kBottleOilOpacity);
    oilCap = createSprite(this, "OilBottle_3.png", kCapPos, kZTop, 1, 1);

    // Emptied first so that indexes 0 to 2 match the three pictures. Layer 0 lies lower than the
    // other two, and all of them start at scale 0.
    oilLayers.clear();
    for (int i = 0; i < 3; ++i) {
        const std::string file = "TapOil_" + std::to_string(i) + ".png";
        eng::Sprite* layer = createSprite(this, file, kOilLayerPos, i == 0 ? 0 : kZOilUpper, 0, 0);
        layer->setOpacity(kOilLayerOpacity);
        oilLayers.emplace_back(layer);
    }

    plate = createSprite(this, "CommonPlate.png", kPlatePos, 0, 1, 1);
    food = createSprite(this, lv.rawImage, kPlatePos, 0, 1, 1);
    food->setOpacity(kBusy);

    saltShaker = createSprite(this, "Salt_1.png", kSaltPos, 0, 1, 1);
    saltShaker->setOpacity(kBusy);
    createSprite(saltShaker, "Salt_2.png", kShakerLayerPos, 0, 1, 1)->setLocalZOrder(-1);
    pepperShaker = createSprite(this, "Pepper_1.png", kPepperPos, 0, 1, 1);
    pepperShaker->setOpacity(kBusy);
    createSprite(pepperShaker, "Pepper_2.png", kShakerLayerPos, 0, 1, 1)->setLocalZOrder(-1);

    smokeEffect = addEffect(this, "FryPan_Smoke.plist", kSmokePos, kSmokeParticles);
    smokeEffect->setScale(kSmokeScale);
    bubbleEffect = addEffect(this, "FryPanBubble.plist", kBubblePos, kBubbleParticles);
    bubbleEffect->setPosVar(kBubblePosVar);
    bubbleBlastEffect = addEffect(this, "FryPanBubbleBlast.plist", kBubblePos, kBubbleParticles);
    bubbleBlastEffect->setPosVar(kBubblePosVar);

    // The frame starts at scale 0 and is shown by enterFryingStep, yet it already carries the
    // frying tick from the entry animations on.
    progressBack = createSprite(this, "ProgressBG.png", Vec2(w / 2, topY), kZTop, 0, 0);
    fryProgress = eng::ProgressBar::create(eng::Sprite::create("ProgressBAR.png"));
    // A midpoint at the left edge and a change rate along x only make the bar fill from left to
    // right.
    fryProgress->setMidpoint(Vec2(0, 1));
    fryProgress->setBarChangeRate(Vec2(1, 0));
    fryProgress->setPosition(kBarInFrame);
    fryProgress->setPercentage(0);
    progressBack->addChild(fryProgress, 0);

    menuButton = createSprite(this, "setting_menu.png", Vec2(kTopRowInset, topY), 0, 1, 1);
    // Hidden at scale 0 until the pulse started by fryTick grows it.
    nextButton = createSprite(this, "setting_next.png", Vec2(w - kTopRowInset, topY), 0, 0, 0);
}

void FryRecipeView::startEntryAnimations() {
    const float w = winSize().width;
    pan->runAction(eng::EaseBackOut::create(eng::MoveTo::create(kPanSlide, Vec2(w / 2, kPanY))));
    // A fade of zero length switches the front part on at once after the delay, so it is not seen
    // apart from the pan that is sliding in behind it.
    panFront->runAction(eng::Sequence::create(eng::DelayTime::create(kPanFrontDelay), eng::FadeIn::create(0)));

    popIn(oilBottle, kBottlePopDelay, 1);
    popIn(oilCap, kBottlePopDelay, 1);
    popIn(plate, kPlatePopDelay, 1);
    popIn(food, kFoodPopDelay, level(whichLevel).plateScale);
    popIn(saltShaker, kSaltPopDelay, 1);
    popIn(pepperShaker, kPepperPopDelay, 1);

    // The tick repeats from the start but changes nothing while the knob's tag is not kTagHeld. It
    // ends when fryTick stops the actions of progressBack.
    progressBack->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(kTick), eng::CallFunc::create([this] { fryTick(); }))));
}

// ---- Input -----------------------------------------------------------------------------------------

bool FryRecipeView::canPickAt(eng::Sprite* item, Vec2 at) const {
    // The running-action test covers the entry pop and the knob's guard delay alike, so any action
    // put on an item also blocks picking it.
    return hits(item, at) && item->getNumberOfRunningActions() == 0 && item->getOpacity() == kEnabled;
}

// The menu button's opacity is the lock for the whole station: while it is not kEnabled the touch
// is still taken, but nothing reacts. The hints and the bystander touch make the same check.
bool FryRecipeView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    convertTouch(touch);
    if (menuButton->getOpacity() != kEnabled) return true;

    if (hits(menuButton, touchPoint)) {
        leaveBy(menuButton, menuButton, kSceneLevelSelection);
        return true;
    }
    if (hits(nextButton, touchPoint)) {
        const SceneCode next = level(whichLevel).next;
        leaveByNext(nextButton, menuButton, next);
        return true;
    }
    // While one item is carried no other item can be picked: each held item must return to where
    // it was picked up, and there is a single dragStart.
    eng::Sprite* held = heldItem();
    auto pickable = [&](eng::Sprite* item) { return (!held || held == item) && canPick(item); };
    // The first match wins, so where boxes overlap the bottle goes before the food and the food
    // before the knob. The knob is tested with canPick instead of pickable, which lets the stove
    // be switched while an item is held.
    if (pickable(oilBottle)) {
        pickUp(oilBottle);
    } else if (pickable(food)) {
        pickUp(food);
    } else if (canPick(stoveKnob)) {
        toggleStove();
    } else if (pickable(saltShaker)) {
        pickUp(saltShaker);
    } else if (pickable(pepperShaker)) {
        pickUp(pepperShaker);
    }
    return true;
}

// ---- Hints -----------------------------------------------------------------------------------------

namespace {
bool idle(const eng::Sprite* item) { return item->getOpacity() == kEnabled && item->getNumberOfRunningActions() == 0; }
}  // namespace

// The current step is read from the sprites' opacity, tags and actions, not from a step counter,
// so a change to any of these states also changes the hints. An empty step means there is nothing
// to suggest right now.
HintStep FryRecipeView::nextHint(int showing) const {
    if (menuButton->getOpacity() != kEnabled || heldItem()) return {};
    // Checked before the other steps because the locked knob of a finished station would otherwise
    // end the search. fryTick leaves the bar at 100, so this stays true.
    if (fryProgress->getPercentage() >= kFriedAt) return {nextButton, HintGesture::Tap, {}};
    // Food that is still locked means the oil is not in yet. If the bottle is busy with an action,
    // no hint is given until it rests.
    if (food->getOpacity() == kBusy) {
        if (idle(oilBottle)) return {oilBottle, HintGesture::Drag, kDropPoint};
        return {};
    }
    if (idle(food)) return {food, HintGesture::Drag, kDropPoint - kCarryOffset};
    // The knob opens only in enterFryingStep, so here the food has left the plate but has not yet
    // landed.
    if (stoveKnob->getOpacity() != kEnabled) return {};
    if (stoveKnob->getTag() != kTagHeld) return {stoveKnob, HintGesture::Tap, {}};
    // The turn follows the count: 0 prefers salt, 1 pepper, 2 salt again. If the preferred shaker
    // is not idle the other one is offered, and if neither is, there is no hint.
    eng::Sprite* first = showing % 2 == 0 ? saltShaker : pepperShaker;
    eng::Sprite* second = first == saltShaker ? pepperShaker : saltShaker;
    for (eng::Sprite* shaker : {first, second})
        if (idle(shaker)) return {shaker, HintGesture::Drag, kDropPoint - kCarryOffset};
    return {};
}

std::vector<eng::Node*> FryRecipeView::lockedItemAt(eng::Vec2 point) const {
    if (menuButton->getOpacity() != kEnabled || fryProgress->getPercentage() >= kFriedAt) return {};
    // The first item whose box holds the point settles the answer, so a usable item lying over the
    // pan keeps the pan from answering.
    for (eng::Sprite* item : {oilBottle, food, saltShaker, pepperShaker, stoveKnob}) {
        if (!hits(item, point)) continue;
        if (item->getOpacity() == kBusy) return {item};
        return {};  // usable, or done with
    }
    // The pan answers until the food is in, while nothing is on its way into it.
    const HintStep step = nextHint(0);
    // The argument 0 only picks a shaker's turn, which does not matter here since just the bottle
    // and the food are compared. The pan is drawn as a stack of sprites, so the whole stack is
    // returned together.
    if (hits(pan, point) && (step.item == oilBottle || step.item == food))
        return {pan, oilLayers[0].get(), panContent, oilLayers[1].get(), oilLayers[2].get(), panFront};
    return {};
}

void FryRecipeView::onBystanderTouch(eng::Touch* touch) {
    // touchPoint stays the carrying finger's.
    if (menuButton->getOpacity() == kEnabled && canPickAt(stoveKnob, toLayer(touch->getLocationInView())))
        toggleStove();
}

void FryRecipeView::onKeyReleased(eng::KeyCode key, eng::Event* /*event*/) {
    if (key == eng::KeyCode::Back) backKeyTo(kSceneLevelSelection);
}

void FryRecipeView::onExit() {
    eng::audio().stopEffect(fryingSoundId);
    ScreenFrame::onExit();
}

// ---- Stove and frying ------------------------------------------------------------------------------

void FryRecipeView::setStoveEffects(bool on) {
    for (eng::ParticleSystem* effect : {smokeEffect, bubbleBlastEffect, bubbleEffect}) {
        if (on)
            effect->resetSystem();
        else
            effect->stopSystem();
    }
}

// The knob's tag is the stove's on/off state, and fryTick reads it to decide whether to advance.
// Switching off keeps the progress reached, so frying resumes from there.
void FryRecipeView::toggleStove() {
    TapItem();
    // This delay has no visible effect. While it runs canPickAt refuses the knob, so a quick
    // second tap cannot switch the stove straight back.
    stoveKnob->runAction(eng::DelayTime::create(kKnobGuard));
    // Stopped before either branch, so switching on never leaves two loops playing with only one
    // handle to stop them.
    eng::audio().stopEffect(fryingSoundId);
    if (stoveKnob->getTag() == kTagHeld) {
        stoveKnob->setTag(kTagReleased);
        stoveKnob->setTexture("Stove_3.png");
        setStoveEffects(false);
    } else {
        playSound("Stove start sound.mp3");
        fryingSoundId = eng::audio().playEffect("Fried sound.mp3", true, 1.0f, 0.0f, 1.0f);
        stoveKnob->setTag(kTagHeld);
        stoveKnob->setTexture("Stove_2.png");
        setStoveEffects(true);
    }
}

// Each tick with the stove on adds one point. From 0 it takes 99 such ticks, about 9.9 s of stove
// time, and time with the stove off does not count.
void FryRecipeView::fryTick() {
    if (stoveKnob->getTag() == kTagHeld) {
        fryProgress->setPercentage(fryProgress->getPercentage() + 1);
        panContent->setColor(warmTint(whichLevel, fryProgress->getPercentage(), kFriedAt));
    }
    // Everything below is the completion and must run once, which the stop of progressBack's
    // actions ensures.
    if (fryProgress->getPercentage() < kFriedAt) return;

    eng::audio().stopAllEffects();
    // The first growth starts from scale 0, so the pulse also brings the button into view.
    nextButton->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(kNextGrow, 1.1f), eng::ScaleTo::create(kNextGrow, 1.0f))));
    // Without this the tick would come again and repeat the whole completion, stacking another
    // pulse on the next button each time.
    progressBack->stopAllActions();
    fryProgress->setPercentage(100);
    // Released tag and busy opacity go together: the stove no longer counts as on, and neither
    // finger can switch it on again.
    stoveKnob->setTag(kTagReleased);
    stoveKnob->setOpacity(kBusy);
    stoveKnob->setTexture("Stove_3.png");
    // Smoke and bubbles go on for a moment after the food is done, then give way to the closing
    // sparkle.
    stoveKnob->runAction(
        eng::Sequence::create(eng::DelayTime::create(kCompleteEffectDelay), eng::CallFunc::create([this] {
                                  setStoveEffects(false);
                                  setParticle(this, pan->getPosition(), true);
                              })));
    panContent->setTexture(level(whichLevel).cookedImage);
    panContent->setColor(eng::Color3B{255, 255, 255});  // the cooked picture in its own colours
}

// Raising the opacities is what opens this step: canPickAt starts accepting the three items, and
// nextHint moves on from the food to the knob.
void FryRecipeView::enterFryingStep() {
    saltShaker->setOpacity(kEnabled);
    pepperShaker->setOpacity(kEnabled);
    stoveKnob->setOpacity(kEnabled);
    // Runs beside the repeating tick on the same sprite, so the actions of progressBack must not
    // be cleared here or frying would never advance.
    progressBack->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(kBarShow, 1)));
    setParticle(this, pan->getPosition(), false);
}
}  // namespace game
