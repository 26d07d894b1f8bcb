/*
 * Runs the sandwich station on top of AssemblyStation, which gets its picture, places and order
 * from kSandwich and calls the hooks overridden here. Once the mustard is done, a panel of topping
 * thumbnails drops in. A touch on a thumbnail is remembered in selectedDecoration, dragStart and
 * the thumbnail's tag, and its end decides between a scroll and a tap that throws a topping. The
 * done button sends the panel away and finish drops the top slice. The panel's running actions and
 * height tell touches and hints whether it is ready.
 */
#include "game/stations/SandwichView.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "game/shell/Feedback.h"

namespace game {

using eng::Vec2;

namespace {

constexpr AssemblyDesign kSandwich{
    "SW_Tikki_2.png",  // food
    {393, 317},        // snap place
    {407, 342},        // ketchup
    {385, 301},        // mustard
    5,                 // canvas z
    true,              // the patty goes behind at the drop
    false,             // mustard as drawn
};

// ---- Panel -----------------------------------------------------------------------------------------
constexpr float kPanelOffTop = 808;  // above the top edge: y = H + this
constexpr float kPanelY = 808;
constexpr Vec2 kDonePos{668, 159.5f};
constexpr Vec2 kScrollPos{49, 14.5f};
constexpr float kScrollInsetW = 100, kScrollInsetH = 30;
// The list is wider than its window, so it scrolls sideways. With a panel 800 wide, the list is
// 1400 wide and the window 700.
constexpr float kContentWidthFactor = 1.75f;
constexpr float kThumbFirstX = 115, kThumbStepX = 200;
// One scale per thumbnail, also used as the starting size of the topping thrown from it. The fifth
// starts at 0.3 and grows to 1 in flight.
constexpr float kThumbScale[SandwichView::kDecorations] = {1, 1, 1, 0.8f, 0.3f, 1};
constexpr double kPanelMove = 1.0;
constexpr double kDonePress = 0.2;
constexpr double kPanelLeaveDelay = 0.4;
// As the panel drops in, its thumbnails slide left and back once, showing the fourth one at the
// edge: a sign that the list scrolls. The nudge ends before the drop does, so the thumbnails are
// back where they belong when the panel starts taking touches.
constexpr float kNudgeBy = 120;
constexpr double kNudgeDelay = 0.55, kNudgeOut = 0.2, kNudgeBack = 0.2;
// The three times add up to 0.95 s against a drop of 1 s, so lengthening any of them soon breaks
// this check.
static_assert(kNudgeDelay + kNudgeOut + kNudgeBack < kPanelMove, "the nudge settles before the panel arrives");

// ---- Toppings and the top slice --------------------------------------------------------------------
constexpr int kZTopping = 10;
// One above the toppings, so the slice covers them. The toppings' own z also identifies them in
// nextHintMore, so no other direct child of the station may use it.
constexpr int kZTopSlice = 11;
constexpr double kToppingFlight = 1.0;
constexpr float kToppingTurn = 5;  // up to this many degrees either way
constexpr float kTopSliceY = 342;
constexpr double kTopSliceFall = 2.0;

// Where each thumbnail's toppings land, one spot drawn at random per topping.
constexpr Vec2 kSpots0[] = {{296, 304}, {394, 364}, {491, 325}, {403, 263},
                            {346, 336}, {428, 352}, {439, 290}, {357, 280}};
constexpr Vec2 kSpots1[] = {{387, 389}, {538, 328}, {234, 304}, {404, 232}, {449, 358},
                            {332, 355}, {287, 330}, {400, 330}, {483, 295}, {382, 300},
                            {311, 276}, {440, 262}, {363, 261}, {467, 329}, {304, 303}};
constexpr Vec2 kSpots2[] = {{406, 379}, {318, 346}, {483, 348}, {493, 310},
                            {395, 316}, {264, 309}, {425, 256}, {336, 271}};
constexpr Vec2 kSpots3[] = {{390, 359}, {514, 317}, {282, 323}, {424, 251}, {367, 262},
                            {434, 342}, {336, 350}, {314, 293}, {458, 288}};
// With a single spot, this topping lands at the same place every time and only its turn varies.
constexpr Vec2 kSpots4[] = {{386, 313}};
constexpr Vec2 kSpots5[] = {{384, 384}, {513, 330}, {254, 306}, {406, 238}, {316, 349},
                            {453, 361}, {345, 273}, {473, 285}, {384, 321}};

// A view of one list, so that lists of different lengths fit into one array. It points at the
// constant arrays above and owns nothing.
struct Spots {
    const Vec2* at;
    uint32_t count;
};
// The length is deduced from the array, so adding or removing a spot cannot leave a wrong count
// behind.
template <size_t N>
constexpr Spots spots(const Vec2 (&list)[N]) {
    return {list, static_cast<uint32_t>(N)};
}
// Entry i belongs to the thumbnail with index i, so the order must match the pictures. If
// kDecorations grows, a list and a scale must be added too: missing entries would be zero-filled,
// and placeDecoration divides by the count.
constexpr std::array<Spots, SandwichView::kDecorations> kSpots = {spots(kSpots0), spots(kSpots1), spots(kSpots2),
                                                                  spots(kSpots3), spots(kSpots4), spots(kSpots5)};

}  // namespace

SandwichView::SandwichView() : AssemblyStation(kSandwich) {}

eng::Scene* SandwichView::createScene() { return createSceneWith<SandwichView>(); }

SandwichView* SandwichView::create() { return createScreen<SandwichView>(); }

bool SandwichView::init() {
    if (!initHead()) return false;
    selectedDecoration = -1;
    if (!initStation()) return false;
    patty = food;
    return true;
}

eng::Sprite* SandwichView::addBread() {
    bread = addBreadPiece("SW_Bread.png", 0);
    return bread;
}

// Builds the panel beyond the top edge, where it waits until afterMustard brings it down.
void SandwichView::addExtras() {
    const eng::Size win = winSize();
    decorPanel = createSprite(this, "CommonPanel.png", Vec2(win.width / 2, win.height + kPanelOffTop), 0, 1, 1);
    const eng::Size panel = decorPanel->getContentSize();
    doneButton = createSprite(decorPanel, "setting_done.png", kDonePos, 0, 1, 1);

    const eng::Size content(panel.width * kContentWidthFactor, panel.height - kScrollInsetH);
    eng::ScrollView* scroll =
        eng::ScrollView::create(eng::Size(panel.width - kScrollInsetW, panel.height - kScrollInsetH));
    scroll->setPosition(kScrollPos);
    scroll->setInnerSize(content);
    // Has to be added right after the done button, because decorScroll finds it as the panel's
    // second child.
    decorPanel->addChild(scroll, 0);

    // The thumbnails sit on a layer of their own inside the scrolled container, so the nudge can
    // move them without changing the scroll position.
    eng::Layer* layer = eng::Layer::create();
    layer->setContentSize(content);
    layer->setPosition(0, 0);
    scroll->getContainer()->addChild(layer, 0);

    decorations.clear();
    for (int i = 0; i < kDecorations; ++i) {
        const std::string file = "SW_Decoration_" + std::to_string(i + 1) + ".png";
        // The thumbnails stand 200 apart from x 115, so the sixth is at 115 + 5 * 200 = 1115.
        const Vec2 at(kThumbFirstX + kThumbStepX * static_cast<float>(i), content.height / 2);
        decorations.emplace_back(createSprite(layer, file, at, 0, kThumbScale[i], kThumbScale[i]));
    }
}

// Gives null if the second child is absent or is no scroll view, and the callers check for that.
eng::ScrollView* SandwichView::decorScroll() const {
    const auto& children = decorPanel->getChildren();
    return children.size() > 1 ? dynamic_cast<eng::ScrollView*>(children[1]) : nullptr;
}

eng::Node* SandwichView::decorLayer() const {
    eng::ScrollView* scroll = decorScroll();
    if (!scroll || scroll->getContainer()->getChildren().empty()) return nullptr;
    return scroll->getContainer()->getChildren().front();
}

// ---- Decorating ------------------------------------------------------------------------------------

void SandwichView::afterMustard() {
    selectedDecoration = -1;
    setParticle(this, bread->getPosition(), false);
    // nextHintMore compares the panel's height with this exact target, so both must go on using
    // kPanelY.
    decorPanel->runAction(eng::MoveTo::create(kPanelMove, Vec2(winSize().width / 2, kPanelY)));
    if (eng::Node* layer = decorLayer()) {
        layer->runAction(eng::Sequence::create(eng::DelayTime::create(kNudgeDelay),
                                               eng::MoveTo::create(kNudgeOut, Vec2(-kNudgeBy, 0)),
                                               eng::MoveTo::create(kNudgeBack, Vec2(0, 0))));
    }
}

// Handles the panel only: first the done button, then the list. It merely records which thumbnail
// was touched, and nothing is thrown until touchEndedMore.
void SandwichView::touchBeganMore() {
    // The panel refuses every touch while it drops in or leaves.
    if (decorPanel->getNumberOfRunningActions() > 0) return;
    const Vec2 onPanel = touchIn(decorPanel);
    if (hits(doneButton, onPanel)) {
        TapButton();
        // The two halves of the press take 0.4 s, the same as the panel's leave delay, so the top
        // slice is made about when the panel starts to rise.
        doneButton->runAction(eng::Sequence::create(eng::ScaleTo::create(kDonePress, 0.9f),
                                                    eng::ScaleTo::create(kDonePress, 1.0f),
                                                    eng::CallFunc::create([this] { finish(); })));
        // The delay already counts as a running action, so from this tap on the panel takes no
        // touches and a second done cannot start finish again.
        decorPanel->runAction(eng::Sequence::create(eng::DelayTime::create(kPanelLeaveDelay),
                                                    eng::MoveBy::create(kPanelMove, Vec2(0, winSize().height))));
        return;
    }
    // Only thumbnails inside the panel's visible window can be chosen.
    eng::ScrollView* scroll = decorScroll();
    eng::Node* layer = decorLayer();
    if (!scroll || !layer || !hits(scroll, onPanel)) return;
    // A touch on the list is a tap or a scroll; no other finger may turn it into the other.
    claimGesture();
    // The layer moves with the scrolling, so in its own coordinates the thumbnails' positions hold
    // however far the list has been moved.
    const Vec2 onLayer = touchIn(layer);
    for (int i = 0; i < kDecorations; ++i) {
        if (hits(decorations[i].get(), onLayer)) {
            decorations[i]->setTag(kTagHeld);
            selectedDecoration = i;
            dragStart = touchPoint;
            return;
        }
    }
}

// Compares where the touch began with where it ended. From (300, 200) to (305, 205) is about 7
// units and counts as a tap, while (306, 208) is exactly 10 units away and counts as a scroll.
void SandwichView::touchEndedMore() {
    // A touch that moved 10 units or more scrolled the panel: the thumbnail stays selected.
    if (dragStart.distance(touchPoint) >= kTapTolerance || selectedDecoration == -1) return;
    if (decorations[selectedDecoration]->getTag() == kTagHeld) {
        placeDecoration(selectedDecoration);
        selectedDecoration = -1;
    }
    // All tags are cleared, not just the chosen one's, because a touch that scrolled leaves its
    // thumbnail tagged as held.
    for (auto& thumb : decorations) thumb->setTag(kTagReleased);
}

HintStep SandwichView::nextHintMore() const {
    // No hint while the panel moves, before it has come down, or once the top slice exists.
    if (topSlice || decorPanel->getNumberOfRunningActions() > 0 || decorPanel->getPositionY() != kPanelY) return {};
    const auto& children = getChildren();
    const bool topped = std::any_of(children.begin(), children.end(),
                                    [](const eng::Node* n) { return n->getLocalZOrder() == kZTopping; });
    eng::ScrollView* scroll = decorScroll();
    eng::Node* layer = decorLayer();
    if (!topped && scroll && layer) {
        // The first thumbnail that shows in the panel's window.
        const eng::Rect window = scroll->getBoundingBox();
        for (const auto& thumb : decorations) {
            // The thumbnail's position is in the layer's space and the window is in the panel's,
            // so the point goes through world space to be comparable. Only the middle counts: a
            // thumbnail partly cut off by the edge still qualifies if its middle shows.
            const Vec2 middle = decorPanel->convertToNodeSpace(layer->convertToWorldSpace(thumb->getPosition()));
            if (window.containsPoint(middle)) return {thumb.get(), HintGesture::Tap, {}};
        }
    }
    return {doneButton, HintGesture::Tap, {}};
}

// The index must be from 0 to 5 and is not checked here. The topping is a child of the station,
// not of the panel, so it stays on the sandwich when the panel leaves.
void SandwichView::placeDecoration(int index) {
    const eng::Sprite* thumb = decorations[index].get();
    const float scale = thumb->getScaleX();
    eng::Sprite* topping = createSprite(this, thumb->getFileName(), touchPoint, kZTopping, scale, scale);
    const uint32_t r1 = eng::gameRandom().next();
    const uint32_t r2 = eng::gameRandom().next();
    const Spots& list = kSpots[index];
    // The remainder keeps the pick inside the list: for the first thumbnail with 8 spots, a draw
    // of 19 gives index 3, the spot (403, 263). Spots are not used up, so toppings may land on top
    // of each other.
    const Vec2 spot = list.at[r1 % list.count];
    // Maps the 32-bit draw onto -5 to 5 degrees: 0 gives -5, half the range gives 0 and three
    // quarters give 2.5. The product is worked out in double because a float cannot hold all 32
    // bits.
    const auto angle = static_cast<float>(static_cast<double>(r2) * (2.0 * kToppingTurn) / 4294967296.0 - kToppingTurn);
    // Flight, growth and turn run together for the same second, and the sparkle and sound follow
    // only once the topping has landed.
    topping->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(kToppingFlight, spot), eng::ScaleTo::create(kToppingFlight, 1.0f),
                           eng::RotateBy::create(kToppingFlight, angle)),
        eng::CallFunc::create([this] {
            setParticle(this, bread->getPosition(), false);
            playSound("PutSound.mp3");
        })));
}

void SandwichView::finish() {
    showNext();
    const eng::Size win = winSize();
    // Starts a full window height, plus the layout offset, above its resting place, so the slice
    // falls in from beyond the top edge. Setting topSlice also ends this station's own hints.
    topSlice = createSprite(this, "SW_Bread.png", Vec2(win.width / 2, win.height + kTopSliceY + layoutOffsetY),
                            kZTopSlice, 1, 1);
    topSlice->runAction(eng::MoveTo::create(kTopSliceFall, Vec2(win.width / 2, kTopSliceY)));
}

}  // namespace game
