// The frying station's four carried items: the oil bottle, the level's food, the salt shaker and the
// pepper shaker. Picking up, carrying, dropping on the pan (pour, egg crack or jump, sprinkle) and
// sending back.
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/scene/Sprite.h"
#include "game/shell/Feedback.h"
#include "game/shell/GameState.h"
#include "game/stations/FryLayout.h"
#include "game/stations/FryRecipeView.h"

namespace game {

using namespace fry;
using eng::Vec2;

namespace {

// Parks a used item for good: an item with a running action is never picked.
eng::Action* endlessIdle() { return eng::Repeat::create(eng::DelayTime::create(kIdleStep), kForever); }

// Each shaker's overlay is read as its first child, so that child has to stay in front if more are
// added. A shaker without children gives null, which both callers check.
eng::Node* secondLayer(eng::Sprite* shaker) {
    return shaker->getChildren().empty() ? nullptr : shaker->getChildren().front();
}

// Fades the overlay back in after the wait. Both waits in use end 0.01 s before the shaker is
// home: 0.49 against a 0.5 s slide after a let-go, 1.49 against the 1.5 s shake sequence.
void layerBackAfter(eng::Sprite* shaker, double delay) {
    if (eng::Node* layer = secondLayer(shaker))
        layer->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::FadeTo::create(kLayerFade, 255)));
}

// Stops the cap's running jump first, so a quick pick-up and let-go cannot leave two jumps pulling
// it to different places.
void capTo(eng::Sprite* cap, Vec2 to) {
    cap->stopAllActions();
    cap->runAction(eng::JumpTo::create(kCapJump, to, kCapJumpHeight, 1));
}

// A fraction of the full 32-bit range: u / 4294967296 (below 1) or u / 4294967295 (up to 1).
float below1(uint32_t u) { return static_cast<float>(u) / 4294967296.0f; }
// A double holds every 32-bit value exactly, so the largest draw gives exactly 1.
double upTo1(uint32_t u) { return static_cast<double>(u) / 4294967295.0; }

}  // namespace

// The tag is the only record of what is being carried; no pointer is kept. All four items must
// exist before this is called, since their tags are read unchecked.
eng::Sprite* FryRecipeView::heldItem() const {
    for (eng::Sprite* item : {oilBottle, food, saltShaker, pepperShaker})
        if (item->getTag() == kTagHeld) return item;
    return nullptr;
}

// Starts a carry: remembers the way home, marks the item as held and lifts it above the other
// items. Taking the oil bottle moves its cap aside; taking a shaker hides its overlay until
// layerBackAfter restores it.
void FryRecipeView::pickUp(eng::Sprite* item) {
    TapItem();
    claimGesture();
    // An item already carried keeps the place it goes back to (another finger on it is a bystander
    // and never gets here; this keeps the way home certain).
    if (item->getTag() != kTagHeld) dragStart = item->getPosition();
    // Must come after the dragStart test above, which relies on the old tag.
    item->setTag(kTagHeld);
    item->setLocalZOrder(kZHeld);
    if (item == oilBottle) {
        capTo(oilCap, kCapAsidePos);
    } else if (item == saltShaker || item == pepperShaker) {
        if (eng::Node* layer = secondLayer(item)) layer->setOpacity(0);
    }
}

// Moves the held item with the finger and drops it as soon as its bounding box covers kDropPoint,
// without waiting for the finger to lift. Food and shakers ride 40 above the touch: a finger at
// (386, 330) puts the item's position at (386, 370).
void FryRecipeView::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    convertTouch(touch);
    eng::Sprite* item = heldItem();
    if (!item) return;
    item->setPosition(item == oilBottle ? touchPoint : touchPoint + kCarryOffset);
    if (!item->getBoundingBox().containsPoint(kDropPoint)) return;

    // Released before the drop starts, so heldItem() finds nothing on later moves or at touch-up.
    // Each carry therefore drops once, and letGo does not also send the item home.
    item->setTag(kTagReleased);
    item->setLocalZOrder(kZRest);
    if (item == oilBottle)
        dropOil();
    else if (item == food)
        dropFood();
    else
        dropSeasoning(item);
}

void FryRecipeView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    convertTouch(touch);
    // An item is still held here only if it never reached the drop point.
    if (eng::Sprite* item = heldItem()) letGo(item);
    logTouchUp();
}

// Sends an unused item back to dragStart. The 0.5 s slide is a running action, so the item cannot
// be picked again halfway and record a wrong home.
void FryRecipeView::letGo(eng::Sprite* item) {
    item->setTag(kTagReleased);
    item->setLocalZOrder(kZRest);
    item->runAction(eng::MoveTo::create(kReturn, dragStart));
    if (item == oilBottle)
        capTo(oilCap, kCapPos);
    else if (item == saltShaker || item == pepperShaker)
        layerBackAfter(item, kReleaseLayerBack);
}

void FryRecipeView::dropOil() {
    // Copied because dragStart is shared by all items, and another pick-up may overwrite it during
    // the 5 s pour.
    const Vec2 home = dragStart;
    // Runs beside the pour and is not stopped afterwards, so the bottle stays parked once it is
    // home and oil is poured only once.
    oilBottle->runAction(endlessIdle());
    oilBottle->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(kPourTilt, kPourPos), eng::RotateTo::create(kPourTilt, kPourAngle)),
        eng::CallFunc::create([] { playSound("Rub Sound5.mp3"); }), eng::DelayTime::create(kPourHold),
        eng::CallFunc::create([this, home] {
            // Reached 5 s after the drop (0.5 tilt plus 4.5 hold), just as the oil finishes
            // spreading (1 + 4) and the stream's flashes end. Only now is the food enabled.
            setParticle(this, pan->getPosition(), false);
            food->setOpacity(kEnabled);
            oilBottle->runAction(eng::MoveTo::create(kReturn, home));
            oilBottle->runAction(eng::RotateTo::create(kReturn, 0));
            capTo(oilCap, kCapPos);
        })));

    // The oil spreads over 4 s, then all three layers wobble with one shared period.
    const uint32_t u = eng::gameRandom().next();
    // Drawn once, outside the loop, to keep the layers in step. Each half of the wobble lasts 1 to
    // 1.5 s, so a full cycle takes 2 to 3 s.
    const double wobble = 1.0 + 0.5 * upTo1(u);
    for (auto& layer : oilLayers) {
        // Built anew for each layer, as a running action belongs to one node.
        auto* wobbleOnce = eng::Sequence::create(eng::ScaleTo::create(wobble, 1.0f, kOilWobble),
                                                 eng::ScaleTo::create(wobble, kOilWobble, 1.0f));
        layer->runAction(eng::Sequence::create(eng::DelayTime::create(kOilSpreadDelay),
                                               eng::ScaleTo::create(kOilSpread, 1),
                                               eng::Repeat::create(wobbleOnce, kForever)));
    }

    // The stream: its top and bottom halves take turns every 0.1 s.
    eng::Sprite* top = createSprite(this, "Oil_Pour_1.png", kStreamTopPos, kZOilUpper, 0, 0);
    top->setAnchorPoint(Vec2(1, 1));
    top->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.5), eng::ScaleTo::create(0.5, 1),
        eng::Repeat::create(eng::Sequence::create(eng::FadeTo::create(0, 255), eng::DelayTime::create(kStreamFlash),
                                                  eng::FadeTo::create(0, 0), eng::DelayTime::create(kStreamFlash)),
                            kStreamFlashes),
        eng::RemoveSelf::create()));
    eng::Sprite* bottom = createSprite(this, "Oil_Pour_2.png", kStreamBottomPos, kZOilUpper, 0, 0);
    bottom->setAnchorPoint(Vec2(0, 0));
    // Starts flashing at 1.0 s like the top half, but with the hidden phase first, which makes the
    // two alternate. 20 flashes of 0.2 s last until 5.0 s, then this half shrinks away.
    bottom->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.0), eng::ScaleTo::create(0, 1),
        eng::Repeat::create(eng::Sequence::create(eng::FadeTo::create(0, 0), eng::DelayTime::create(kStreamFlash),
                                                  eng::FadeTo::create(0, 255), eng::DelayTime::create(kStreamFlash)),
                            kStreamFlashes),
        eng::ScaleTo::create(0.5, 0), eng::RemoveSelf::create()));
}

// Uses up the food and leads to enterFryingStep(), called from the end of the food's own sequence
// so that frying starts only after the food has arrived.
void FryRecipeView::dropFood() {
    const Vec2 home = dragStart;
    food->runAction(endlessIdle());
    if (whichLevel == 1) {
        // The egg cracks over the pan, the yolk falls in, the empty shell goes back to the plate.
        food->runAction(eng::Sequence::create(eng::MoveTo::create(kEggMove, kEggCrackPos),
                                              eng::CallFunc::create([this] { food->setTexture("Egg_2.png"); }),
                                              eng::DelayTime::create(kEggCrackPause),
                                              eng::MoveTo::create(kEggMove, home), eng::CallFunc::create([this] {
                                                  food->setTexture("Egg_3.png");
                                                  enterFryingStep();
                                              })));
        // The yolk shows from 0.5 s, when the shell reaches the pan, to 1.0 s. The pan's egg grows
        // from 0.9 to 1.1 s, overlapping it so no gap is seen, and is full size before frying
        // starts at 1.3 s.
        eng::Sprite* yolk = createSprite(this, "Egg_Yough_5.png", kYolkPos, kZRest, 0, 0);
        yolk->runAction(eng::Sequence::create(
            eng::DelayTime::create(kYolkDelay), eng::ScaleTo::create(0, 1),
            eng::CallFunc::create([] { playSound("Egg drop sound.mp3"); }),
            eng::Animate::create(eng::Animation::create(
                {"Egg_Yough_1.png", "Egg_Yough_2.png", "Egg_Yough_3.png", "Egg_Yough_4.png", "Egg_Yough_5.png"},
                kYolkFrame)),
            eng::RemoveSelf::create()));
        panContent->setTexture("Egg_Yough_6.png");
        panContent->runAction(
            eng::Sequence::create(eng::DelayTime::create(kEggInPanDelay), eng::ScaleTo::create(kEggInPanGrow, 1)));
        return;
    }
    // Other foods jump into the pan and hand over to the pan's own copy.
    food->runAction(eng::Sequence::create(eng::JumpTo::create(kFoodJump, panContent->getPosition(), 0, 1),
                                          eng::Place::create(kOutOfSight), eng::CallFunc::create([this] {
                                              playSound("PutSound.mp3");
                                              enterFryingStep();
                                          })));
    // Takes the food's current picture while the pan's copy is still hidden. The copy appears at
    // 0.5 s, the moment the carried sprite is placed out of sight, so the two look like one item.
    panContent->setTexture(food->getFileName());
    panContent->runAction(eng::Sequence::create(eng::DelayTime::create(kFoodJump), eng::ScaleTo::create(0, 1)));
}

// Shakes once, drops one grain and returns the shaker. No endless idle is added here, so it can be
// used again when its 1.5 s sequence ends.
void FryRecipeView::dropSeasoning(eng::Sprite* shaker) {
    const Vec2 home = dragStart;
    shaker->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(kShakeTilt, kShakePos), eng::RotateTo::create(kShakeTilt, kShakeAngle)),
        eng::CallFunc::create([] { playSound("salt drop sound.mp3"); }),
        eng::MoveBy::create(kShakeJoltDown, kShakeJolt), eng::MoveBy::create(kShakeJoltUp, -kShakeJolt),
        eng::Spawn::create(eng::MoveTo::create(kReturn, home), eng::RotateTo::create(kReturn, 0))));
    layerBackAfter(shaker, kShakeLayerBack);

    eng::Sprite* grain =
        createSprite(this, shaker == saltShaker ? "SaltUse.png" : "PepperUse.png", kGrainStart, kZRest, 1, 1);
    grain->setScale(kGrainScale);
    grain->setOpacity(0);
    // Drawn in separate statements because C++ does not fix the order in which function arguments
    // are evaluated; this keeps x, y and rest time in a set order.
    const uint32_t ux = eng::gameRandom().next();
    const uint32_t uy = eng::gameRandom().next();
    const uint32_t urest = eng::gameRandom().next();
    const float spread = 2 * kGrainSpread;
    // Lands within 60 of oil layer 0 on each axis: a draw of 0 gives -60, and 2147483648 gives 120
    // * 0.5 - 60 = 0.
    const Vec2 target =
        oilLayers[0]->getPosition() + Vec2(spread * below1(ux) - kGrainSpread, spread * below1(uy) - kGrainSpread);
    // The grain appears at 0.6 s, after the tilt, and lands at 0.9 s, when it sinks from z 5 to 3,
    // beneath the upper oil layers. It rests 1.5 to 2.5 s, fades for 1 s and removes itself.
    grain->runAction(eng::Sequence::create(
        eng::DelayTime::create(kGrainDelay), eng::FadeTo::create(0, 255),
        eng::Spawn::create(eng::JumpTo::create(kGrainFall, target, 0, 1), eng::ScaleTo::create(kGrainFall, 1)),
        eng::CallFunc::create([grain] { grain->setLocalZOrder(kZGrainLanded); }),
        eng::DelayTime::create(kGrainRest + upTo1(urest)), eng::FadeTo::create(kGrainFade, 0),
        eng::RemoveSelf::create()));
}

}  // namespace game
