#include "game/shell/Hints.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/diagnostics/Trace.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "game/screens/ExitPopup.h"
#include "game/shell/Feedback.h"
#include "game/shell/ScreenFrame.h"

namespace game {

using eng::Vec2;

namespace {

bool& enabledSetting() {
    static bool on = true;
    return on;
}

// ---- The hand's look ------------------------------------------------------------------------------
constexpr double kFadeIn = 0.3, kFadeOut = 0.4;
constexpr float kPressedScale = 0.88f;  // the hand pushes into the screen
constexpr float kLift = 26;             // fingertip off the item's edge while not pressing
// The fingertip rests this far inside the item's box, so it reads as touching the item, while the
// hand itself lies outside the box.
constexpr float kEdgeInset = 8;
constexpr float kRubSwing = 45;  // each way across the sauce
constexpr double kRingSeconds = 0.6;
constexpr float kRingFrom = 0.3f, kRingTo = 1.0f;
constexpr float kMirrorFromX = 0.7f;  // targets right of this share of the width get a left hand
// The hand's fingertip in its image (fractions from the lower left), so it is what touches the item.
constexpr Vec2 kFingertip{0.27f, 0.95f};
constexpr uint8_t kGhostOpacity = 130;

// One pose of a mime: at time t the fingertip is at `at` (0 the item, 1 the place, with a sideways
// swing for rubbing) and pressed by `press` (0 lifted, 1 touching).
struct Pose {
    // Times must rise strictly within a mime, because poseAt() divides by the gap between
    // neighbours.
    double t;
    float along;  // 0 at the item, 1 at `to`
    float swing;  // sideways, in units of kRubSwing
    float press;
};
struct Mime {
    std::vector<Pose> poses;
    std::vector<double> rings;  // when a ripple starts under the fingertip
};

const Mime& mimeOf(HintGesture g) {
    static const Mime tap{{{0, 0, 0, 0},
                           {0.5, 0, 0, 0},
                           {0.7, 0, 0, 1},
                           {0.9, 0, 0, 0},
                           {1.4, 0, 0, 0},
                           {1.6, 0, 0, 1},
                           {1.8, 0, 0, 0},
                           {3, 0, 0, 0}},
                          {0.7, 1.6}};
    static const Mime drag{
        {{0, 0, 0, 0}, {0.35, 0, 0, 0}, {0.55, 0, 0, 1}, {1.75, 1, 0, 1}, {2.0, 1, 0, 0}, {3, 1, 0, 0}}, {0.55}};
    static const Mime pull{
        {{0, 0, 0, 0}, {0.35, 0, 0, 0}, {0.5, 0, 0, 1}, {1.7, 1, 0, 1}, {1.9, 1, 0, 0}, {3, 1, 0, 0}}, {0.5}};
    // The ripples start 0.5 s apart but last 0.6 s, so two overlap for 0.1 s; mime() shows the
    // later one.
    static const Mime hold{
        {{0, 0, 0, 0}, {0.35, 0, 0, 0}, {0.55, 0, 0, 1}, {2.2, 0, 0, 1}, {2.4, 0, 0, 0}, {3, 0, 0, 0}},
        {0.55, 1.05, 1.55, 2.05}};
    static const Mime rub{{{0, 0, 0, 0},
                           {0.3, 0, 0, 0},
                           {0.45, 0, 0, 1},
                           {1.0, 1, 0, 1},
                           {1.25, 1, 1, 1},
                           {1.5, 1, -1, 1},
                           {1.75, 1, 1, 1},
                           {2.0, 1, -1, 1},
                           {2.2, 1, 0, 1},
                           {2.4, 1, 0, 0},
                           {3, 1, 0, 0}},
                          {0.45}};
    switch (g) {
        case HintGesture::Drag: return drag;
        case HintGesture::PullDown: return pull;
        case HintGesture::Hold: return hold;
        case HintGesture::Rub: return rub;
        case HintGesture::Tap: break;
    }
    return tap;
}

// Eases in and out, so the hand starts and stops each leg gently: 0.25 gives 0.15625 and 0.5 gives
// 0.5.
float smooth(double u) {
    const double c = std::clamp(u, 0.0, 1.0);
    return static_cast<float>(c * c * (3 - 2 * c));
}

// Finds the first pose not yet passed and blends from the one before it. For drag at 1.15 s that
// is halfway from 0.55 to 1.75, so along is 0.5 with press at 1. A time past the table holds the
// last pose, so the table may not be empty.
Pose poseAt(const Mime& m, double t) {
    const auto& p = m.poses;
    for (size_t i = 1; i < p.size(); ++i) {
        if (t > p[i].t) continue;
        const float k = smooth((t - p[i - 1].t) / (p[i].t - p[i - 1].t));
        auto lerp = [k](float a, float b) { return a + (b - a) * k; };
        return {t, lerp(p[i - 1].along, p[i].along), lerp(p[i - 1].swing, p[i].swing),
                lerp(p[i - 1].press, p[i].press)};
    }
    return p.back();
}

// Where the hand lies beside the item: below it pointing up (the hand as drawn), right of it pointing
// left, left of it pointing right, or above it pointing down. The whole hand lies on that side of its
// fingertip, so with the fingertip on the box's edge the item is clear of it.
struct Side {
    Vec2 away;   // unit, from the item out to the hand
    float turn;  // the hand's rotation, degrees clockwise
};
constexpr Side kBelow{{0, -1}, 0}, kRightOf{{1, 0}, -90}, kLeftOf{{-1, 0}, 90}, kAbove{{0, 1}, 180};

// The point of `box` where the fingertip rests for a hand lying on `side`: the middle of that edge.
Vec2 edgeOf(const eng::Rect& box, const Side& side) {
    const float insetX = std::min(kEdgeInset, box.size.width / 4), insetY = std::min(kEdgeInset, box.size.height / 4);
    const Vec2 half(box.size.width / 2 - insetX, box.size.height / 2 - insetY);
    return Vec2(box.midX() + side.away.x * half.x, box.midY() + side.away.y * half.y);
}

// The share of `inner`'s area that lies inside `outer`.
float shareInside(const eng::Rect& inner, const eng::Rect& outer) {
    const float w = std::min(inner.maxX(), outer.maxX()) - std::max(inner.minX(), outer.minX());
    const float h = std::min(inner.maxY(), outer.maxY()) - std::max(inner.minY(), outer.minY());
    const float area = inner.size.width * inner.size.height;
    return w > 0 && h > 0 && area > 0 ? w * h / area : 0;
}

std::string itemName(const eng::Node* node) {
    if (const auto* sprite = dynamic_cast<const eng::Sprite*>(node)) return sprite->getFileName();
    return node ? node->describeClass() : std::string();
}

Vec2 worldMiddle(const eng::Node* node) {
    const eng::Rect box = node->getBoundingBox();
    const Vec2 inParent(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
    return node->getParent() ? node->getParent()->convertToWorldSpace(inParent) : inParent;
}

// A turn by `degrees` about `pivot`.
eng::AffineTransform turnAbout(Vec2 pivot, float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    eng::AffineTransform t;
    t.a = std::cos(r);
    t.b = -std::sin(r);
    t.c = std::sin(r);
    t.d = std::cos(r);
    t.tx = pivot.x - (t.a * pivot.x + t.c * pivot.y);
    t.ty = pivot.y - (t.b * pivot.x + t.d * pivot.y);
    return t;
}

// Draws hidden items as they are, turned about a pivot: the wiggle never touches the items' own
// rotation, and their children come along as the items would draw them.
class StandIn : public eng::Node {
public:
    static StandIn* create() {
        auto* node = new (std::nothrow) StandIn();
        if (node) node->autorelease();
        return node;
    }

    // Counted references, so a part removed from the scene mid-wiggle stays valid; visit() skips
    // it once it has no parent.
    std::vector<eng::RefPtr<eng::Node>> parts;
    // In world coordinates, because visit() applies the turn after each part has been brought to
    // world space.
    Vec2 pivot;
    float degrees = 0;

    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform) const override {
        if (parts.empty()) return;
        // The products act from right to left: world to this node, then to the render target. Each
        // part goes through its parent into the world, is turned, and then takes this path.
        const eng::AffineTransform worldToTarget = parentTransform * nodeToParentTransform() * worldToNodeTransform();
        const eng::AffineTransform turned = worldToTarget * turnAbout(pivot, degrees);
        for (const auto& part : parts) {
            const eng::Node* parent = part->getParent();
            if (!parent) continue;
            drawTree(*part, renderer, turned * parent->nodeToWorldTransform() * part->nodeToParentTransform());
        }
    }

private:
    StandIn() = default;

    // As Node::visit, without the node's own visibility (it is hidden while it is stood in for).
    static void drawTree(const eng::Node& node, eng::Renderer& renderer, const eng::AffineTransform& t) {
        const auto& children = node.getChildren();
        size_t i = 0;
        // Children below zero are drawn behind the node and the rest in front, which relies on the
        // list being in z-order. They go through their own visit(), so only the top node's
        // visibility is passed over.
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) children[i]->visit(renderer, t);
        node.draw(renderer, t);
        for (; i < children.size(); ++i) children[i]->visit(renderer, t);
    }
};

}  // namespace

const char* gestureName(HintGesture g) {
    switch (g) {
        case HintGesture::Drag: return "drag";
        case HintGesture::PullDown: return "pull down";
        case HintGesture::Hold: return "hold";
        case HintGesture::Rub: return "rub";
        case HintGesture::Tap: break;
    }
    return "tap";
}

void Hints::setEnabled(bool on) { enabledSetting() = on; }

bool Hints::enabled() { return enabledSetting(); }

// Returns null when hints are off, an argument is null or a part cannot be created, so callers
// must allow for a screen without hints. The source has to stay valid as long as the Hints does,
// since update() keeps asking it.
Hints* Hints::attach(ScreenFrame* screen, const HintSource* source) {
    if (!enabled() || !screen || !source) return nullptr;
    auto* hints = new (std::nothrow) Hints();
    if (!hints) return nullptr;
    hints->autorelease();
    if (!hints->init(screen, source)) return nullptr;
    screen->addChild(hints, kZOrder, kTag);
    return hints;
}

Hints* Hints::of(const eng::Node* screen) {
    return screen ? dynamic_cast<Hints*>(screen->getChildByTag(kTag)) : nullptr;
}

Hints::~Hints() = default;

bool Hints::init(ScreenFrame* screen, const HintSource* source) {
    screen_ = screen;
    source_ = source;
    standIn_ = StandIn::create();
    hand_ = eng::Sprite::create(kHandImage);
    ring_ = eng::Sprite::create(kRingImage);
    if (!standIn_ || !hand_ || !ring_) return false;
    addChild(standIn_, 0);
    addChild(ring_, 1);
    addChild(hand_, 2);
    // With the anchor on the fingertip, setPosition() places the fingertip itself, and the
    // mirrored scale flips the hand about that point.
    hand_->setAnchorPoint(kFingertip);
    hand_->setVisible(false);
    ring_->setVisible(false);

    // Never claims a touch from the screen or an overlay: it does not swallow, and it only follows
    // fingers while the screen itself takes touches.
    listener_ = eng::EventListenerTouch::create();
    listener_->setSwallowTouches(false);
    listener_->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return touchBegan(t); };
    listener_->onTouchEnded = [this](eng::Touch* t, eng::Event*) { touchEnded(t); };
    listener_->onTouchCancelled = [this](eng::Touch* t, eng::Event*) { touchEnded(t); };
    eng::SceneManager::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
    scheduleUpdate();
    return true;
}

bool Hints::listening() const { return screen_->touchListener != nullptr; }

bool Hints::blocked() const {
    eng::Node* host = eng::SceneManager::instance().hostLayer();
    return (host && host->getChildrenCount() > 0) || screen_->getChildByTag(ExitPopup::kTag) != nullptr;
}

eng::Rect Hints::boxOf(const eng::Node* node) const {
    const eng::Rect b = node->getBoundingBox();
    const eng::Node* parent = node->getParent();
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        Vec2 corner(i % 2 ? b.maxX() : b.minX(), i / 2 ? b.maxY() : b.minY());
        if (parent) corner = parent->convertToWorldSpace(corner);
        corner = screen_->convertToNodeSpace(corner);
        minX = i ? std::min(minX, corner.x) : corner.x;
        maxX = i ? std::max(maxX, corner.x) : corner.x;
        minY = i ? std::min(minY, corner.y) : corner.y;
        maxY = i ? std::max(maxY, corner.y) : corner.y;
    }
    return eng::Rect(minX, minY, maxX - minX, maxY - minY);
}

Vec2 Hints::fingertip() const { return hand_->getPosition(); }

float Hints::wiggleDegrees() const {
    return wiggleParts_.empty() ? 0.0f : static_cast<const StandIn*>(standIn_)->degrees;
}

// A finger starts the idle wait over and sets the count of showings back to 0. It is recorded
// before the blocked() check, so it counts as down even under a popup. Touching a locked item
// wiggles it and shows the hand at once, without the idle wait.
bool Hints::touchBegan(eng::Touch* touch) {
    if (!listening()) return false;
    fingers_.insert(touch->getId());
    idle_ = 0;
    nextShowAt_ = kIdleSeconds;
    showings_ = 0;
    stopShowing();
    if (blocked()) return true;
    const Vec2 gl = eng::SceneManager::instance().convertToGL(touch->getLocationInView());
    std::vector<eng::Node*> parts = source_->lockedItemAt(screen_->convertToNodeSpace(gl));
    if (parts.empty()) return true;
    startWiggle(std::move(parts));
    if (sinceSound_ >= kSoundGap) {
        playSound(kWiggleSound);
        sinceSound_ = 0;
    }
    if (HintStep step = source_->nextHint(showings_)) startShowing(step);
    return true;
}

void Hints::touchEnded(eng::Touch* touch) {
    fingers_.erase(touch->getId());
    idle_ = 0;
    nextShowAt_ = kIdleSeconds;
}

void Hints::update(float dt) {
    sinceSound_ += dt;
    if (!wiggleParts_.empty()) {
        wiggleT_ += dt;
        if (wiggleT_ >= kWiggleSeconds) {
            endWiggle();
        } else {
            // Three swings each way: the first ones at full size, then they settle.
            const double u = wiggleT_ / kWiggleSeconds;
            const double size = std::min(1.0, 2 * (1 - u));
            static_cast<StandIn*>(standIn_)->degrees =
                kWiggleDegrees * static_cast<float>(std::sin(u * 3 * 2 * 3.14159265) * size);
        }
    }
    if (!listening() || blocked()) {
        stopShowing();
        idle_ = 0;
        nextShowAt_ = kIdleSeconds;
        return;
    }
    if (showing_) {
        showT_ += dt;
        // The step went away under the hand (the item moved on, the screen is leaving): it goes too.
        const HintStep now = source_->nextHint(showings_ - 1);
        if (showT_ >= kShowSeconds || now.item != step_.item || now.gesture != step_.gesture) {
            stopShowing();
        } else {
            mime(showT_);
        }
    }
    if (!fingers_.empty()) return;
    idle_ += dt;
    if (showing_ || idle_ < nextShowAt_) return;
    // Nothing to show yet (an item on its way): the hand comes as soon as there is.
    if (HintStep step = source_->nextHint(showings_)) {
        startShowing(step);
        nextShowAt_ = idle_ + kRepeatSeconds;
    }
}

void Hints::startShowing(const HintStep& step) {
    step_ = step;
    ++showings_;
    showing_ = true;
    showT_ = 0;
    placeHand(step);
    hand_->setVisible(true);
    dropGhost();
    const auto* sprite = dynamic_cast<const eng::Sprite*>(step.item);
    if (sprite && (step.gesture == HintGesture::Drag || step.gesture == HintGesture::Rub) &&
        sprite->getParent() == screen_) {
        ghost_ = eng::Sprite::createWithTexture(sprite->getTexture());
        ghost_->setScale(sprite->getScaleX(), sprite->getScaleY());
        ghost_->setRotation(sprite->getRotation());
        ghost_->setVisible(false);
        addChild(ghost_, 1);
        ghostOffset_ = sprite->getPosition() - from_;
    }
    mime(0);
    eng::trace(eng::TraceEvent("hint")
                   .str("screen", screen_->describeClass())
                   .str("item", itemName(step.item))
                   .str("gesture", gestureName(step.gesture))
                   .boolean("shown", true));
}

void Hints::stopShowing() {
    if (!showing_) return;
    showing_ = false;
    hand_->setVisible(false);
    ring_->setVisible(false);
    dropGhost();
    eng::trace(eng::TraceEvent("hint").str("screen", screen_->describeClass()).boolean("shown", false));
}

void Hints::dropGhost() {
    if (!ghost_) return;
    removeChild(ghost_, true);
    ghost_ = nullptr;
}

void Hints::placeHand(const HintStep& step) {
    const eng::Rect box = boxOf(step.item);
    const Vec2 middle(box.midX(), box.midY());
    const bool still = step.gesture == HintGesture::Tap || step.gesture == HintGesture::Hold;
    const Vec2 path = still ? Vec2() : step.to - middle;

    // The design window in the layer's coordinates: the hand should show whole.
    const eng::Size win = eng::SceneManager::instance().getWinSize();
    const Vec2 low = screen_->convertToNodeSpace(Vec2(0, 0)),
               high = screen_->convertToNodeSpace(Vec2(win.width, win.height));
    const eng::Rect view(std::min(low.x, high.x), std::min(low.y, high.y), std::fabs(high.x - low.x),
                         std::fabs(high.y - low.y));

    // A moving gesture leads with the hand: it lies on the side the item goes to, so on its way the
    // hand only moves further from the item. A tap or a hold has the hand below, as it is drawn;
    // where the screen leaves no room there, beside the item toward the middle, or above it.
    const Side towardMiddle = middle.x < view.midX() ? kRightOf : kLeftOf;
    const Side awayFromMiddle = middle.x < view.midX() ? kLeftOf : kRightOf;
    std::vector<Side> sides;
    if (!still) {
        if (std::fabs(path.y) >= std::fabs(path.x))
            sides.push_back(path.y <= 0 ? kBelow : kAbove);
        else
            sides.push_back(path.x > 0 ? kRightOf : kLeftOf);
    }
    // Never a side behind a moving item: the hand would sweep back over it.
    for (const Side& s : {kBelow, towardMiddle, awayFromMiddle, kAbove})
        if (s.away.x * path.x + s.away.y * path.y >= 0) sides.push_back(s);

    const bool leftHand = std::max(middle.x, middle.x + path.x) > win.width * kMirrorFromX;
    // How much of the hand shows at both ends of its way, for a side and a hand.
    auto fitOf = [&](const Side& side, bool mirror, Vec2 from, Vec2 to) {
        away_ = side.away;
        turn_ = side.turn;
        mirrored_ = mirror;
        float fit = 1;
        for (const Vec2 tip : {from, to}) {
            poseHand(tip + away_ * kLift, 0);
            fit = std::min(fit, shareInside(hand_->getBoundingBox(), view));
        }
        return fit;
    };
    float best = -1;
    Side chosen = sides.front();
    bool chosenMirror = leftHand;
    for (const Side& side : sides) {
        const Vec2 from = edgeOf(box, side);
        // A carried item's middle ends on `to`; a pull takes the fingertip itself there.
        const Vec2 to = still ? from : step.gesture == HintGesture::PullDown ? step.to : step.to + (from - middle);
        for (const bool mirror : {leftHand, !leftHand}) {
            const float fit = fitOf(side, mirror, from, to);
            if (fit > best + 1e-3f) {
                best = fit;
                chosen = side;
                chosenMirror = mirror;
                from_ = from;
                to_ = to;
            }
        }
        if (best > 0.999f) break;
    }
    away_ = chosen.away;
    turn_ = chosen.turn;
    mirrored_ = chosenMirror;
}

void Hints::poseHand(Vec2 tip, float press) {
    hand_->setPosition(tip);
    hand_->setRotation(turn_);
    const float k = 1 - (1 - kPressedScale) * press;
    // The screen layer is squeezed; the hand keeps its own shape (turned a quarter, its own axes
    // lie along the layer's other ones).
    float baseX = screen_->getScaleX() != 0 ? 1.0f / screen_->getScaleX() : 1.0f;
    float baseY = screen_->getScaleY() != 0 ? 1.0f / screen_->getScaleY() : 1.0f;
    if (std::fabs(away_.x) > 0.5f) std::swap(baseX, baseY);
    hand_->setScale(mirrored_ ? -baseX * k : baseX * k, baseY * k);
}

void Hints::mime(double t) {
    const Mime& m = mimeOf(step_.gesture);
    const Pose pose = poseAt(m, t);
    const Vec2 touching = from_ + (to_ - from_) * pose.along + Vec2(kRubSwing * pose.swing, 0);
    const Vec2 at = touching + away_ * (kLift * (1 - pose.press));
    poseHand(at, pose.press);
    const float baseX = screen_->getScaleX() != 0 ? 1.0f / screen_->getScaleX() : 1.0f;
    const float baseY = screen_->getScaleY() != 0 ? 1.0f / screen_->getScaleY() : 1.0f;

    double fade = 1;
    if (t < kFadeIn) fade = t / kFadeIn;
    if (t > kShowSeconds - kFadeOut) fade = (kShowSeconds - t) / kFadeOut;
    hand_->setOpacity(static_cast<uint8_t>(std::clamp(fade, 0.0, 1.0) * 255));

    // The item rides under the finger while it is pressed down and moving.
    if (ghost_) {
        ghost_->setVisible(pose.press > 0.5f && pose.along > 0.02f);
        ghost_->setPosition(at + ghostOffset_);
        ghost_->setOpacity(static_cast<uint8_t>(kGhostOpacity * std::clamp(fade, 0.0, 1.0)));
    }

    // The newest ripple that is still spreading.
    ring_->setVisible(false);
    for (double start : m.rings) {
        const double age = t - start;
        if (age < 0 || age > kRingSeconds) continue;
        const float u = static_cast<float>(age / kRingSeconds);
        const float r = kRingFrom + (kRingTo - kRingFrom) * u;
        ring_->setVisible(true);
        ring_->setPosition(touching);
        ring_->setScale(baseX * r, baseY * r);
        ring_->setOpacity(static_cast<uint8_t>((1 - u) * 220 * std::clamp(fade, 0.0, 1.0)));
    }
}

void Hints::startWiggle(std::vector<eng::Node*> parts) {
    // Must come before visibility is recorded: a second touch during a wiggle would otherwise
    // store the items as hidden, and they would stay so.
    endWiggle();
    auto* standIn = static_cast<StandIn*>(standIn_);
    for (eng::Node* part : parts) {
        if (!part) continue;
        wiggleParts_.emplace_back(part);
        wasVisible_.push_back(part->isVisible());
    }
    if (wiggleParts_.empty()) return;
    standIn->pivot = worldMiddle(wiggleParts_.front().get());
    standIn->degrees = 0;
    standIn->parts = wiggleParts_;
    for (const auto& part : wiggleParts_) part->setVisible(false);
    wiggleT_ = 0;
    eng::trace(eng::TraceEvent("wiggle")
                   .str("screen", screen_->describeClass())
                   .str("item", itemName(wiggleParts_.front().get())));
}

// Gives each item the visibility it had before the wiggle, overriding a change made meanwhile.
// With no wiggle running it does nothing.
void Hints::endWiggle() {
    for (size_t i = 0; i < wiggleParts_.size(); ++i) wiggleParts_[i]->setVisible(wasVisible_[i]);
    wiggleParts_.clear();
    wasVisible_.clear();
    if (standIn_) static_cast<StandIn*>(standIn_)->parts.clear();
}

void Hints::onExit() {
    // Without this, items hidden for a wiggle would stay hidden if this node left the scene before
    // the wiggle ended.
    endWiggle();
    stopShowing();
    eng::Node::onExit();
}

}  // namespace game
