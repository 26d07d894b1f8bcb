/*
 * Builds the retained node tree and carries each node's geometry, running state and drawing order.
 * Geometry setters only mark the local matrix dirty; it is rebuilt when next asked for, and visit
 * multiplies the matrices down the tree as it draws. Actions, timers and listeners live in the
 * SceneManager's shared managers under the node's address, so entering, leaving, cleanup and
 * destruction each have to tell those managers. Drawing relies on the children staying sorted:
 * addChild inserts in place and setLocalZOrder sorts again.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Scheduler.h"

namespace eng {

namespace {

// Order of addition across the whole tree: ties of z-order keep it, so sorting stays stable.
uint64_t nextAdditionOrder = 1;

// Compares z-order first, then addition order. As every addition takes a new number, two siblings
// do not tie: children with (z, order) of (0, 5), (0, 9) and (1, 2) draw in just that sequence.
bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return a->additionOrder() < b->additionOrder();
}

}  // namespace

// The caller gets no reference of its own: a node that must last needs a parent or a retain.
Node* Node::create() {
    auto* node = new Node();
    node->autorelease();
    return node;
}

Node::Node() = default;

// A child may outlive its parent through other references, so its parent pointer is cleared before
// the release. The managers know this node by address and must forget it here, or they would later
// use a destroyed node. No onExit is called on this path.
Node::~Node() {
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    SceneManager& sm = SceneManager::instance();
    sm.actionManager().removeAllActionsFromTarget(this);
    sm.scheduler().unscheduleAll(this);
    sm.eventDispatcher().removeEventListenersForNode(this);
}

std::string Node::describeClass() const { return "Node"; }

// ---- Geometry ------------------------------------------------------------------------------------

void Node::setPosition(Vec2 p) {
    position_ = p;
    markTransformDirty();
}

void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    markTransformDirty();
}

void Node::setContentSize(Size s) {
    contentSize_ = s;
    markTransformDirty();
}

void Node::setScale(float s) { setScale(s, s); }

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    markTransformDirty();
}

void Node::setScaleX(float s) { setScale(s, scaleY_); }
void Node::setScaleY(float s) { setScale(scaleX_, s); }

void Node::setRotation(float degrees) {
    rotationX_ = rotationY_ = degrees;
    markTransformDirty();
}

void Node::setRotationX(float degrees) {
    rotationX_ = degrees;
    markTransformDirty();
}

void Node::setRotationY(float degrees) {
    rotationY_ = degrees;
    markTransformDirty();
}

// Returns the cached matrix unless a setter marked it dirty, so code that changes a field used
// here without calling markTransformDirty keeps the old matrix in use. The cache is written
// although the method is const.
AffineTransform Node::nodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    // Clockwise turns: the x axis (1, 0) turns by rotationY to (cos, -sin), the y axis (0, 1) by
    // rotationX to (sin, cos).
    const double rx = static_cast<double>(rotationX_) * std::numbers::pi / 180.0;
    const double ry = static_cast<double>(rotationY_) * std::numbers::pi / 180.0;
    AffineTransform t;
    t.a = static_cast<float>(std::cos(ry)) * scaleX_;
    t.b = static_cast<float>(-std::sin(ry)) * scaleX_;
    t.c = static_cast<float>(std::sin(rx)) * scaleY_;
    t.d = static_cast<float>(std::cos(rx)) * scaleY_;
    const Vec2 anchorPoints(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    // The anchor sits at the position (or, when the position names the corner, at position + anchor).
    Vec2 pivot = position_;
    if (positionNamesCorner_) pivot += anchorPoints;
    // The translation is chosen so that the anchor lands on the pivot. With size 100 x 50, anchor
    // (0.5, 0.5), scale 2 and position (200, 100), the anchor is at (50, 25), so tx = 200 - 100 =
    // 100 and ty = 100 - 50 = 50, and (50, 25) maps back to (200, 100).
    t.tx = pivot.x - (t.a * anchorPoints.x + t.c * anchorPoints.y);
    t.ty = pivot.y - (t.b * anchorPoints.x + t.d * anchorPoints.y);
    transform_ = t;
    transformDirty_ = false;
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each parent goes on the left because its matrix applies after the child's. The product is
    // not cached, so a call costs one step per ancestor.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

Rect Node::getBoundingBox() const {
    return nodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// ---- Tree ----------------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0); }

// The null test only avoids reading the tag; the overload below reports the missing child.
void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : kInvalidTag); }

// A refused call leaves the tree and the child as they were. An accepted one retains the child,
// and detachChild or the destructor gives that reference back.
void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child) {
        logMisuse("Node: addChild with no child ignored (parent %s)", describeClass().c_str());
        return;
    }
    if (child->parent_) {
        logMisuse("Node: %s already has a parent; addChild ignored", child->describeClass().c_str());
        return;
    }
    // The child has no parent here, so it could only be this node or the root of this tree.
    // Linking it would close a loop, and the walks up to the root would never end.
    for (const Node* p = this; p; p = p->parent_) {
        if (p == child) {
            logMisuse("Node: adding %s to itself or below itself ignored", child->describeClass().c_str());
            return;
        }
    }
    child->retain();
    child->parent_ = this;
    child->zOrder_ = zOrder;
    child->tag_ = tag;
    child->order_ = nextAdditionOrder++;
    child->markTransformDirty();
    // upper_bound finds the place after the last sibling that draws before the child, which keeps
    // the vector sorted without a full sort.
    auto pos = std::upper_bound(children_.begin(), children_.end(), child, drawsBefore);
    children_.insert(pos, child);
    // Comes last so that onEnter finds the child already linked, numbered and in its place.
    if (running_) child->onEnter();
}

// Runs the exit and cleanup call-backs while the child is still linked, then unlinks it. Without
// cleanup its actions and timers stay paused, and onEnter resumes them if the child is added
// again.
void Node::detachChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Keep the child alive through its exit call-backs even if they drop other references.
    RefPtr<Node> keep(child);
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // onExit may have changed the children; look the child up again.
    it = std::find(children_.begin(), children_.end(), child);
    // A call-back may already have removed the child, which also released the tree's reference;
    // going on would release it twice.
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    const std::vector<Node*> copy = children_;
    for (Node* c : copy) {
        if (c->parent_ == this) detachChild(c, cleanup);
    }
}

// Looks at direct children only. When several share a tag, the first in drawing order is returned.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_) {
        if (c->tag_ == tag) return c;
    }
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    // Setting the same z again keeps the node's place among its siblings.
    if (z == zOrder_) return;
    zOrder_ = z;
    if (parent_) {
        // A node moved to another z comes after the siblings already there, as if added now.
        order_ = nextAdditionOrder++;
        parent_->sortChildren();
    }
}

void Node::sortChildren() { std::stable_sort(children_.begin(), children_.end(), drawsBefore); }

// Climbs to the root and returns null when that root is not a Scene, as in a tree not yet added to
// one.
Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// ---- Running -------------------------------------------------------------------------------------

void Node::onEnter() {
    if (running_) return;
    // Set before the children are walked: a child added by a call-back is then entered by addChild
    // at once, and the running check in the loop keeps it from entering twice.
    running_ = true;
    SceneManager& sm = SceneManager::instance();
    sm.actionManager().resumeTarget(this);
    sm.scheduler().resumeTarget(this);
    // Children may be added or removed by an onEnter of their own: walk a retained copy.
    const std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
    for (const RefPtr<Node>& c : copy) {
        if (c->parent_ == this && !c->running_) c->onEnter();
    }
}

// Mirrors onEnter. Actions and timers are paused rather than removed, and a child that a call-back
// has moved elsewhere or already stopped is passed over.
void Node::onExit() {
    if (!running_) return;
    running_ = false;
    SceneManager& sm = SceneManager::instance();
    sm.actionManager().pauseTarget(this);
    sm.scheduler().pauseTarget(this);
    const std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
    for (const RefPtr<Node>& c : copy) {
        if (c->parent_ == this && c->running_) c->onExit();
    }
}

// Works through the whole subtree but leaves the links and the running state alone; detachChild
// calls it after onExit.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    SceneManager::instance().eventDispatcher().removeEventListenersForNode(this);
    const std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
    for (const RefPtr<Node>& c : copy) c->cleanup();
}

// ---- Actions -------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        logMisuse("Node: runAction with no action ignored (%s)", describeClass().c_str());
        return nullptr;
    }
    SceneManager::instance().actionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { SceneManager::instance().actionManager().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    // The target check keeps one node from stopping an action that runs on another.
    if (action && action->getTarget() == this) SceneManager::instance().actionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) { SceneManager::instance().actionManager().removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const {
    return SceneManager::instance().actionManager().getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return SceneManager::instance().actionManager().runningActionCount(this);
}

// ---- Timers --------------------------------------------------------------------------------------

void Node::scheduleOnce(TimerCallback cb, float delay, const std::string& key) {
    // The repeat count is for runs after the first, so 0 gives a single run once the delay is
    // over.
    SceneManager::instance().scheduler().schedule(this, key, std::move(cb), 0.0f, 0, delay);
}

void Node::schedule(TimerCallback cb, float interval, const std::string& key) {
    SceneManager::instance().scheduler().schedule(this, key, std::move(cb), interval, Scheduler::kRepeatForever,
                                                  interval);
}

void Node::schedule(TimerCallback cb, float interval, unsigned repeat, float delay, const std::string& key) {
    SceneManager::instance().scheduler().schedule(this, key, std::move(cb), interval, repeat, delay);
}

void Node::unschedule(const std::string& key) { SceneManager::instance().scheduler().unschedule(this, key); }

bool Node::isScheduled(const std::string& key) const {
    return SceneManager::instance().scheduler().isScheduled(this, key);
}

void Node::scheduleUpdate() { SceneManager::instance().scheduler().scheduleUpdate(this); }

void Node::unscheduleUpdate() { SceneManager::instance().scheduler().unscheduleUpdate(this); }

void Node::unscheduleAllCallbacks() { SceneManager::instance().scheduler().unscheduleAll(this); }

// ---- Drawing -------------------------------------------------------------------------------------

namespace {
// One flag for the whole tree, so whoever turns it on must turn it off again before the normal
// pass.
bool gDrawingBands = false;
}  // namespace

bool Node::drawingBands() { return gDrawingBands; }
void Node::setDrawingBands(bool on) { gDrawingBands = on; }

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) const {
    if (!visible_) return;
    const AffineTransform t = parentTransform * nodeToParentTransform();
    size_t i = 0;
    // Relies on the sorted order: with children at z -2, -1, 0 and 3 this loop draws the first
    // two, then the node draws itself, and the last loop continues from the same index with the
    // other two.
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) children_[i]->visit(renderer, t);
    // In the band pass a node that stays out of the bands still visits its children, so a
    // background deeper in the tree is reached.
    if (!gDrawingBands || drawsInBands_) draw(renderer, t);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, t);
}

void Node::draw(Renderer& renderer, const AffineTransform& transform) const {
    (void)renderer;
    (void)transform;
}

}  // namespace eng
