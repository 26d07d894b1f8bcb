/*
 * Scrolls a container node sideways under one finger, then lets it coast and spring back to its
 * ends. The touch handlers move the container through dragBy(), which also records the speed; once
 * the finger lifts, update() takes over and uses that speed up. dragging_ decides which of the two
 * moves the content, so they do not compete. onEnter() sets up the listener and the updates, and
 * onExit() removes the listener and clears the drag and the speed.
 */
#include "engine/scene/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"

namespace eng {

namespace {
constexpr float kFriction = 0.95f;        // velocity kept per 1/60 s while coasting
constexpr float kOvershootDrag = 0.5f;    // finger motion applied beyond an end
constexpr float kSpring = 12.0f;          // per second, pull back toward the end
constexpr float kStopSpeed = 5.0f;        // units per second below which coasting stops
constexpr uint64_t kStaleMoveFrames = 4;  // a finger held still this long before lifting throws nothing
}  // namespace

ScrollView* ScrollView::create(Size viewSize) {
    auto* v = new ScrollView();
    v->container_ = Node::create();
    v->addChild(v->container_);
    v->setViewSize(viewSize);
    v->autorelease();
    return v;
}

void ScrollView::setViewSize(Size s) { Node::setContentSize(s); }
void ScrollView::setContentSize(Size s) { Node::setContentSize(s); }
void ScrollView::setInnerSize(Size s) { container_->setContentSize(s); }
Size ScrollView::getInnerSize() const { return container_->getContentSize(); }

// The offset is not clamped here: one beyond an end is pulled back by update() when no finger is
// dragging.
void ScrollView::setContentOffset(Vec2 offset) { container_->setPosition(offset); }
Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

// A view 300 wide over content 1000 wide gives -700; content 200 wide gives 0, so both ends
// coincide.
float ScrollView::minOffsetX() const { return std::min(0.0f, getViewSize().width - getInnerSize().width); }

void ScrollView::onEnter() {
    Node::onEnter();
    if (listener_ == nullptr) {
        listener_ = EventListenerTouch::create();
        listener_->setSwallowTouches(false);
        listener_->onTouchBegan = [this](Touch* t, Event*) {
            // One finger at a time: a second touch is refused until the first ends or is
            // cancelled.
            if (dragging_ || !isVisible()) return false;
            const Vec2 p = convertToNodeSpace(t->getLocation());
            const Size view = getViewSize();
            if (!Rect(0, 0, view.width, view.height).containsPoint(p)) return false;
            dragging_ = true;
            touchId_ = t->getId();
            // Touching the view stops any coasting at once.
            velocity_ = 0;
            lastMoveX_ = 0;
            lastMoveFrame_ = SceneManager::instance().frame();
            return true;
        };
        listener_->onTouchMoved = [this](Touch* t, Event*) {
            if (!dragging_ || t->getId() != touchId_) return;
            // Both points are converted to the view's own space, so the content keeps up with the
            // finger when the view is scaled. The container's space would not do, as it moves with
            // the drag.
            const float dx = convertToNodeSpace(t->getLocation()).x - convertToNodeSpace(t->getPreviousLocation()).x;
            dragBy(dx);
        };
        auto finish = [this](Touch* t, Event*) {
            if (!dragging_ || t->getId() != touchId_) return;
            dragging_ = false;
            touchId_ = -1;
            // After a last move at frame 100, lifting at 104 keeps the speed and lifting at 105
            // drops it.
            if (SceneManager::instance().frame() - lastMoveFrame_ > kStaleMoveFrames) velocity_ = 0;
        };
        listener_->onTouchEnded = finish;
        listener_->onTouchCancelled = finish;
        SceneManager::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
    }
    scheduleUpdate();
}

void ScrollView::onExit() {
    if (listener_ != nullptr) {
        SceneManager::instance().eventDispatcher().removeEventListener(listener_);
        listener_ = nullptr;
    }
    dragging_ = false;
    touchId_ = -1;
    velocity_ = 0;
    Node::onExit();
}

void ScrollView::dragBy(float dx) {
    Vec2 offset = getContentOffset();
    const bool outside = offset.x > 0 || offset.x < minOffsetX();
    offset.x += outside ? dx * kOvershootDrag : dx;
    setContentOffset(offset);
    const uint64_t now = SceneManager::instance().frame();
    // At least 1, as two moves may come in the same frame. A move of 6 units after 2 frames gives
    // 6 * 60 / 2 = 180 units per second.
    const auto frames = static_cast<float>(std::max<uint64_t>(1, now - lastMoveFrame_));
    velocity_ = dx * 60.0f / frames;
    lastMoveX_ = dx;
    lastMoveFrame_ = now;
}

void ScrollView::update(float dt) {
    if (dragging_) return;
    Vec2 offset = getContentOffset();
    const float lo = minOffsetX();
    const float hi = 0.0f;
    offset.x += velocity_ * dt;
    // Raising to dt * 60 makes the slowdown depend on time, not on the number of updates.
    velocity_ *= std::pow(kFriction, dt * 60.0f);
    if (offset.x > hi || offset.x < lo) {
        const float end = offset.x > hi ? hi : lo;
        velocity_ *= std::pow(0.5f, dt * 60.0f);
        // At 1/60 s this closes a fifth of the gap: 10 units become 8, then 6.4. The cap at 1
        // keeps a long dt from overshooting the end, and the last half unit is snapped.
        offset.x += (end - offset.x) * std::min(1.0f, kSpring * dt);
        if (std::fabs(end - offset.x) < 0.5f) {
            offset.x = end;
            velocity_ = 0;
        }
    }
    if (std::fabs(velocity_) < kStopSpeed) velocity_ = 0;
    if (offset.x != getContentOffset().x) setContentOffset(offset);
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform) const {
    if (!isVisible() || drawingBands()) return;  // clipped to its view, nothing of it is in a band
    const Size view = getViewSize();
    const AffineTransform t = parentTransform * nodeToParentTransform();
    renderer.pushScissor(t.apply(Rect(0, 0, view.width, view.height)));
    // Takes the parent's transform, as this override does; t serves only the scissor.
    Node::visit(renderer, parentTransform);
    renderer.popScissor();
}

}  // namespace eng
