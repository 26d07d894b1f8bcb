// The sandwich and hot-dog stations' shared part: layout of the plates, the food and the bottles,
// the touch handlers, placing the food, and the sauce painting (arming, strokes, counting, the rub
// sound, completion).
#include "game/stations/AssemblyStation.h"

#include <cmath>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"
#include "engine/scene/Sprite.h"
#include "game/shell/Feedback.h"

namespace game {

using eng::Vec2;

namespace {

// ---- Layout (y of the top row of controls gets layoutOffsetY added) ---------------------------------
constexpr float kBreadY = 292;
constexpr float kPlateY = 623;
constexpr float kBottleY = 677;
constexpr float kFoodOnPlateScale = 0.6f;
// Placed food at 1 lies under the sauces at 2; let-go items rest at 5 and a carried one at 15,
// above them all.
constexpr int kZSauce = 2;
constexpr int kZPlaced = 1;
constexpr int kZHeld = 15;
constexpr int kZRest = 5;
constexpr float kControlInset = 60;
constexpr float kPrevBelowTop = 170;

// ---- Timings ---------------------------------------------------------------------------------------
constexpr double kSlideIn = 1.0;
// Longer than the 1 s slide-in, so the bread, plate and food stand in place before the first touch
// counts.
constexpr double kTouchDelay = 2.0;
constexpr double kReturn = 0.5;  // a let-go item back to where it was picked up; the food's snap
constexpr double kBottleSlide = 1.0;
constexpr double kNextGrow = 1.0;
constexpr float kHeldBottleAngle = -160;
}  // namespace

bool AssemblyStation::initStation() {
    // The layout comes first, because nextHint() and the touch handlers use its nodes without
    // checking for null.
    buildLayout();
    logCounter = 0;
    scheduleTouchRegister(static_cast<float>(kTouchDelay));
    Hints::attach(this, this);
    return true;
}

void AssemblyStation::buildLayout() {
    const eng::Size win = winSize();
    const float w = win.width, h = win.height;
    const float topY = h - kControlInset + layoutOffsetY;
    // Items wait outside the window. With w = 800 the plate, food and bottles start at x = 1200,
    // the bread pieces at -400, and what slides in stops at 400. The bottles stay out until their
    // sauce's turn.
    const Vec2 offRight(w + w / 2, 0);

    background = createSprite(this, "CommonBG.png", Vec2(w / 2, h / 2), 0, 1, 1);
    servingPlate = addBreadPiece("Plate_9.png", 0);
    breadMark = addBread();
    plate = createSprite(this, "CommonPlate.png", Vec2(offRight.x, kPlateY), 0, 1, 1);
    food = createSprite(this, design_.foodImage, Vec2(offRight.x, kPlateY), 0, kFoodOnPlateScale, kFoodOnPlateScale);
    plate->runAction(eng::MoveTo::create(kSlideIn, Vec2(w / 2, kPlateY)));
    food->runAction(eng::MoveTo::create(kSlideIn, Vec2(w / 2, kPlateY)));

    redBottle = createSprite(this, "SauceRedSadow.png", Vec2(offRight.x, kBottleY), 0, 1, 1);
    redSauce = createSprite(this, "SauceRed.png", design_.redSaucePlace, kZSauce, 1, 1);
    // Both sauces lie in their final place from the start, unseen. Full opacity later means that
    // the sauce has been armed, and nextHint() reads it that way.
    redSauce->setOpacity(0);
    yellowBottle = createSprite(this, "SauceYellowSadow.png", Vec2(offRight.x, kBottleY), 0, 1, 1);
    yellowSauce = createSprite(this, "SauceYellow.png", design_.yellowSaucePlace, kZSauce, 1, 1);
    yellowSauce->setOpacity(0);

    addExtras();

    // As large as the window and centred on it, so layer positions serve on the canvas without
    // conversion.
    canvas = eng::RenderCanvas::create(static_cast<int>(w), static_cast<int>(h));
    canvas->setPosition(w / 2, h / 2);
    addChild(canvas, design_.canvasZ);

    menuButton = createSprite(this, "setting_menu.png", Vec2(kControlInset, topY), 0, 1, 1);
    prevButton =
        createSprite(this, "setting_prev.png", Vec2(kControlInset, h - kPrevBelowTop + layoutOffsetY), 0, 1, 1);
    // Starts at scale 0, where its box has no area and hits() refuses it, until showNext() makes
    // it grow.
    nextButton = createSprite(this, "setting_next.png", Vec2(w - kControlInset, topY), 0, 0, 0);
}

eng::Sprite* AssemblyStation::addBreadPiece(const char* image, uint32_t z) {
    const float w = winSize().width;
    eng::Sprite* piece = createSprite(this, image, Vec2(w / 2 - w, kBreadY), z, 1, 1);
    piece->runAction(eng::MoveTo::create(kSlideIn, Vec2(w / 2, kBreadY)));
    return piece;
}

Vec2 AssemblyStation::restPlace() const { return Vec2(winSize().width / 2, kBottleY); }

Vec2 AssemblyStation::exitPlace() const {
    const float w = winSize().width;
    // One window width left of the resting place: x = -400 for w = 800.
    return Vec2(w / 2 - w, kBottleY);
}

// ---- Input -----------------------------------------------------------------------------------------

Vec2 AssemblyStation::touchIn(const eng::Node* node) const {
    return node->convertToNodeSpace(convertToWorldSpace(touchPoint));
}

bool AssemblyStation::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    convertTouch(touch);
    // The menu button's opacity is the lock for the whole station: whichever control is leaving,
    // the busy mark goes on this one. The touch is still taken, so its lift reaches
    // onTouchEnded().
    if (menuButton->getOpacity() != kEnabled) return true;

    if (hits(menuButton, touchPoint)) {
        leaveBy(menuButton, menuButton, kSceneLevelSelection);
        return true;
    }
    if (hits(prevButton, touchPoint)) {
        leaveBy(prevButton, menuButton, kSceneFrying);
        return true;
    }
    if (hits(nextButton, touchPoint)) {
        leaveByNext(nextButton, menuButton, kSceneToaster);
        return true;
    }
    auto idleUnderFinger = [this](eng::Sprite* item) {
        // An item with a running action cannot be grabbed: its move would pull against the finger,
        // and dragStart would be taken from a point halfway.
        return hits(item, touchPoint) && item->getNumberOfRunningActions() == 0;
    };
    if (idleUnderFinger(food) && food->getOpacity() == kEnabled) {
        pickUp(food);
        return true;
    }
    // The bottles need no opacity test as the food does: one whose turn has not come, or is over,
    // stands outside the window.
    for (eng::Sprite* bottle : {redBottle, yellowBottle}) {
        if (idleUnderFinger(bottle)) {
            pickUp(bottle);
            if (bottle == redBottle)
                bottle->setTexture("SauceRedMove.png");
            else
                bottle->setTexture("SauceYellowMove.png");
            bottle->setRotation(kHeldBottleAngle);
            return true;
        }
    }
    touchBeganMore();
    return true;
}

// Works out the step from the nodes' state, latest stage first: a pulsing next button means the
// station is done, a fully opaque food is not placed yet, and after that the armed sauce decides.
// An item that is held or moving gives an empty step, so the hand does not point at something on
// its way.
HintStep AssemblyStation::nextHint(int) const {
    if (menuButton->getOpacity() != kEnabled) return {};
    if (nextButton->getNumberOfRunningActions() > 0) return {nextButton, HintGesture::Tap, {}};
    auto idle = [](const eng::Sprite* item) {
        return item->getTag() != kTagHeld && item->getNumberOfRunningActions() == 0;
    };
    if (food->getOpacity() == kEnabled) return idle(food) ? HintStep{food, HintGesture::Drag, kDropPoint} : HintStep{};
    if (rubCount < kRubsToComplete) {
        // Yellow is asked before red because the red sauce stays at full opacity after its turn;
        // with both at 255 the mustard is the one being painted.
        if (yellowSauce->getOpacity() == kEnabled)
            return idle(yellowBottle) ? HintStep{yellowBottle, HintGesture::Rub, yellowSauce->getPosition()}
                                      : HintStep{};
        if (redSauce->getOpacity() == kEnabled)
            return idle(redBottle) ? HintStep{redBottle, HintGesture::Rub, redSauce->getPosition()} : HintStep{};
        // No sauce is armed yet: the food is still snapping into place.
        return {};
    }
    return nextHintMore();
}

void AssemblyStation::pickUp(eng::Sprite* item) {
    TapItem();
    claimGesture();
    // An item already carried keeps the place it goes back to (another finger on it is a bystander
    // and never gets here; this keeps the way home certain).
    if (item->getTag() != kTagHeld) dragStart = item->getPosition();
    // This tag is how onTouchMoved() and onTouchEnded() know what is carried. It is set after the
    // dragStart test, which would otherwise always find the item held and never store its place.
    item->setTag(kTagHeld);
    item->setLocalZOrder(kZHeld);
}

void AssemblyStation::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    convertTouch(touch);
    if (food->getTag() == kTagHeld) {
        food->setPosition(touchPoint);
        // The food's box counts, not the finger, and no lift is needed. A food 300 wide at scale
        // 0.6 has a box 180 wide, so across it snaps once its middle is within 90 of the drop
        // point, provided the height fits too.
        if (food->getBoundingBox().containsPoint(kDropPoint)) placeFood();
    } else if (redBottle->getTag() == kTagHeld) {
        rubWith(touch, redBottle, redSauce);
    } else if (yellowBottle->getTag() == kTagHeld) {
        rubWith(touch, yellowBottle, yellowSauce);
    }
}

void AssemblyStation::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    convertTouch(touch);
    eng::audio().stopEffect(rubSoundId);
    if (food->getTag() == kTagHeld) {
        food->setTag(kTagReleased);
        food->setLocalZOrder(kZRest);
        food->runAction(eng::MoveTo::create(kReturn, dragStart));
    } else if (redBottle->getTag() == kTagHeld || yellowBottle->getTag() == kTagHeld) {
        // The sauce keeps its count and its canvas: picking the bottle up again goes on.
        eng::Sprite* bottle = redBottle->getTag() == kTagHeld ? redBottle : yellowBottle;
        bottle->setTag(kTagReleased);
        bottle->setLocalZOrder(kZRest);
        // The resting image returns only after the 0.5 s move and turn. Until then the running
        // sequence keeps the bottle from being picked up, so the swap cannot hit a bottle in the
        // hand.
        bottle->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::MoveTo::create(kReturn, dragStart), eng::RotateTo::create(kReturn, 0)),
            eng::CallFunc::create([this, bottle] { bottle->setTexture(restImage(bottle)); })));
    } else {
        // Also reached by the lift that follows a placed food or a finished sauce, since both take
        // the held tag off while the finger is still down.
        touchEndedMore();
    }
    logTouchUp();
}

void AssemblyStation::onKeyReleased(eng::KeyCode key, eng::Event* /*event*/) {
    if (key == eng::KeyCode::Back) backKeyTo(kSceneLevelSelection);
}

void AssemblyStation::onExit() {
    // A playing effect is not tied to the layer, so leaving in the middle of a stroke has to stop
    // it here.
    eng::audio().stopEffect(rubSoundId);
    ScreenFrame::onExit();
}

const char* AssemblyStation::restImage(const eng::Sprite* bottle) const {
    return bottle == redBottle ? "SauceRedSadow.png" : "SauceYellowSadow.png";
}

// ---- The food --------------------------------------------------------------------------------------

void AssemblyStation::placeFood() {
    // Released with the finger still down, so the next move neither drags the food on nor places
    // it a second time.
    food->setTag(kTagReleased);
    // The design chooses when the food drops to its low layer: here, before the snap, or in
    // foodSettled(), which keeps it above the others while it travels.
    if (design_.foodBackAtDrop) food->setLocalZOrder(kZPlaced);
    food->setOpacity(kBusy);  // placed for good
    food->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(kReturn, design_.snapPlace), eng::ScaleTo::create(kReturn, 1.0f)),
        eng::CallFunc::create([this] { foodSettled(); })));
    const float w = winSize().width;
    plate->runAction(eng::MoveTo::create(kSlideIn, Vec2(w / 2 - w, kPlateY)));
    // Arrives after 1 s, while the sauce is armed at 0.5 s when the food settles. The bottle
    // cannot be grabbed while it slides, so no stroke comes before the canvas is ready.
    redBottle->runAction(eng::MoveTo::create(kBottleSlide, restPlace()));
}

void AssemblyStation::foodSettled() {
    playSound("PutSound.mp3");
    if (!design_.foodBackAtDrop) food->setLocalZOrder(kZPlaced);
    // Armed only now because the canvas copies the food as it stands; during the snap the copy
    // would have the wrong place and size.
    armSauce(redSauce, {breadMark, food});
    setParticle(this, breadMark->getPosition(), false);
}

// ---- Sauce painting --------------------------------------------------------------------------------

void AssemblyStation::armSauce(eng::Sprite* sauce, std::initializer_list<eng::Node*> cover) {
    // Copies the cover nodes onto the canvas in list order, lowest first, and then shows the whole
    // sauce. Rubbing erases the copy, which uncovers the sauce bit by bit instead of painting it.
    // This relies on design_.canvasZ lying above kZSauce.
    canvas->beginWithClear(eng::Color4F{0, 0, 0, 0});
    for (eng::Node* node : cover) canvas->drawNode(node);
    canvas->end();  // the snapshot is in the canvas when this returns
    // Starts below zero, so a sauce takes kRubsToComplete + 1 counted moves; the first only brings
    // the count to 0.
    rubCount = -1;
    sauce->setOpacity(kEnabled);
}

void AssemblyStation::drawTexture(eng::Touch* touch, Vec2 offset) {
    const Vec2 current = toLayer(touch->getLocationInView());
    const Vec2 previous = toLayer(touch->getPreviousLocationInView());
    const float d = current.distance(previous);
    if (!(d > 1.0f)) return;  // a finger held still paints nothing and stays silent

    canvas->begin();
    // One brush for each whole unit of the stroke, from the new point back toward the old. Going
    // from x = 100 to 104 gives n = 4 and brushes at 104, 103, 102 and 101, before the offset. The
    // old point is left out, and a fast move leaves no gaps.
    const int n = static_cast<int>(d);
    for (int i = 0; i < n; ++i) {
        eng::RefPtr<eng::Sprite> brush(eng::Sprite::create(kBrushImage));
        brush->setBlendFunc(eng::BlendFunc::erase());
        const float f = static_cast<float>(i) / static_cast<float>(n);
        brush->setPosition(current + (previous - current) * f + offset);
        canvas->drawNode(brush.get());
    }
    canvas->end();

    // The hold-off is an action on the station layer; it outlives a touch-up, so a new stroke within
    // 4 s of the last start stays silent even when that sound was stopped.
    if (getNumberOfRunningActions() == 0) {
        eng::audio().stopEffect(rubSoundId);
        rubSoundId = playSound(kRubSound);
        // Any action on the layer counts as the hold-off, so an animation run on the station
        // itself would silence the rubbing.
        runAction(eng::DelayTime::create(kRubHoldOff));
    }
}

void AssemblyStation::rubWith(eng::Touch* touch, eng::Sprite* bottle, eng::Sprite* sauce) {
    bottle->setPosition(touchPoint);
    // Painting comes before counting: completeSauce() stops the sound and clears the canvas, and a
    // stroke made after it could start the sound again.
    drawTexture(touch, kNozzleOffset);
    // The finger counts, not the nozzle: every move inside the sauce's box, painting or not.
    if (sauce->getBoundingBox().containsPoint(touchPoint) && rubCount < kRubsToComplete) {
        ++rubCount;
        if (rubCount == kRubsToComplete) completeSauce(bottle);
    }
}

void AssemblyStation::completeSauce(eng::Sprite* bottle) {
    eng::audio().stopEffect(rubSoundId);
    // Removes what is left of the cover, so the sauce shows whole even where the child never
    // rubbed.
    canvas->clear(eng::Color4F{0, 0, 0, 0});
    bottle->setTag(kTagReleased);
    bottle->setLocalZOrder(kZRest);
    const bool ketchup = bottle == redBottle;
    // Back to where it was picked up, upright, image swapped, then the next stage starts, and only
    // then does the bottle leave. After the ketchup both bottles therefore slide left together:
    // with w = 800 red goes from 400 to -400 while yellow comes from 1200 to 400.
    bottle->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(kReturn, dragStart), eng::RotateTo::create(kReturn, 0)),
        eng::CallFunc::create([this, bottle] { bottle->setTexture(restImage(bottle)); }),
        eng::CallFunc::create([this, ketchup] {
            if (ketchup)
                armMustard();
            else
                afterMustard();
        }),
        eng::MoveTo::create(kBottleSlide, exitPlace())));
}

void AssemblyStation::armMustard() {
    // The red sauce joins the cover this time; without it the copy of bread and food would hide
    // the finished ketchup until it was rubbed free.
    armSauce(yellowSauce, {breadMark, food, redSauce});
    // Flips the sign, 1 to -1, so a second call would turn the sauce back; this stage has to run
    // once per screen.
    if (design_.mirrorMustard) yellowSauce->setScaleY(-yellowSauce->getScaleY());
    yellowBottle->runAction(eng::MoveTo::create(kBottleSlide, restPlace()));
    setParticle(this, breadMark->getPosition(), false);
}

// ---- The end ---------------------------------------------------------------------------------------

void AssemblyStation::showNext() {
    setParticle(this, Vec2(0, 0), true);
    // Grows from 0 to 1.1 at first, then swings between 1.0 and 1.1 without end. The action that
    // keeps running is also what tells nextHint() to point at this button, until leaveByNext()
    // stops it.
    nextButton->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(kNextGrow, 1.1f), eng::ScaleTo::create(kNextGrow, 1.0f))));
}
}  // namespace game
