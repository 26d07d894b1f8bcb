// The scene graph node. Positions and sizes are design units, rotations degrees (positive turns
// clockwise), opacity 0-255 and not cascaded to children.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Action;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();

    // ---- Geometry -----------------------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    // Anchor in fractions of the content size; (0, 0) lower left, (0.5, 0.5) centre.
    virtual void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s);
    Size getContentSize() const { return contentSize_; }

    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return scaleX_; }  // the x scale; meaningful when both are equal
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise. setRotation sets both skew rotations to the same value.
    void setRotation(float degrees);
    float getRotation() const { return rotationX_; }
    // Separate rotations skew: the x axis turns by rotationY, the y axis by rotationX.
    void setRotationX(float degrees);
    void setRotationY(float degrees);
    float getRotationX() const { return rotationX_; }
    float getRotationY() const { return rotationY_; }

    // ---- Appearance ---------------------------------------------------------------------------
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // ---- Identity -----------------------------------------------------------------------------
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& getName() const { return name_; }
    // Class name as the trace and the node dump report it ("FryRecipeView", "Sprite").
    virtual std::string describeClass() const;

    // ---- Tree ---------------------------------------------------------------------------------
    // Children are kept sorted by (z-order, order of addition); negative z draws before the parent.
    void addChild(Node* child);
    void addChild(Node* child, int zOrder);
    void addChild(Node* child, int zOrder, int tag);
    // With cleanup the child's actions and timers are cancelled too. Safe from call-backs.
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren(bool cleanup = true);
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // A new z re-sorts the parent's children: the node comes after the siblings already at that z,
    // as if it had just been added.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return zOrder_; }
    // The scene this node is in, if any.
    Scene* getScene() const;

    // ---- Transforms and boxes -----------------------------------------------------------------
    // Maps node coordinates (origin at the content's lower left) into the parent's.
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The content rectangle through nodeToParentTransform, axis aligned, in parent coordinates.
    Rect getBoundingBox() const;

    // ---- Running ------------------------------------------------------------------------------
    // A node is running between entering and leaving a running scene. Only running nodes get
    // touches, and their actions and timers advance.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops every action and timer of this node and its children and removes their listeners.
    virtual void cleanup();

    // ---- Actions ------------------------------------------------------------------------------
    // Runs an action on this node (the manager retains it); returns it. Its clock starts in the
    // current frame: started before the frame's action step (input, a scene entering) it is first
    // stepped at 0 s in that frame; started later (a call-back, a timer) it has run 1/60 s in the
    // next one. On a node that is not running it waits, and its clock starts when the node enters.
    // Starting an action that already runs is refused.
    Action* runAction(Action* action);
    // Stopped actions are never stepped again, even later in the same frame.
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    // Actions started and not yet finished or stopped (waiting ones included); an action is still
    // counted while its own call-backs run.
    size_t getNumberOfRunningActions() const;

    // ---- Timers -------------------------------------------------------------------------------
    using TimerCallback = std::function<void(float dt)>;
    // Once after `delay` seconds. Re-scheduling the same key replaces the timer.
    void scheduleOnce(TimerCallback cb, float delay, const std::string& key);
    // Every `interval` seconds (0: every frame), first run after `interval` (or `delay` if given).
    void schedule(TimerCallback cb, float interval, const std::string& key);
    void schedule(TimerCallback cb, float interval, unsigned repeat, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Calls update(1/60 s) every frame while running, after the frame's timers.
    void scheduleUpdate();
    void unscheduleUpdate();
    void unscheduleAllCallbacks();
    virtual void update(float dt) { (void)dt; }

    // ---- Drawing ------------------------------------------------------------------------------
    // Draws this node and its children with `parentTransform` (parent to target coordinates).
    // Drawing never changes state. Invisible nodes draw nothing, children included.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform) const;
    // Draws this node's own content; `transform` maps its node space to the target.
    virtual void draw(Renderer& renderer, const AffineTransform& transform) const;

    // The bands a ShowAll fit leaves beside the design: the scene manager draws them in a pass of
    // their own, in which only nodes that draw in the bands draw (a background's continuation, a
    // veil over the whole window); then the design, clipped to itself, so an item waiting outside it
    // (a board off to the side, a panel about to slide in) never shows in a band.
    void setDrawsInBands(bool on) { drawsInBands_ = on; }
    bool drawsInBands() const { return drawsInBands_; }
    // Whether the band pass is being drawn (set by the scene manager around it).
    static bool drawingBands();
    static void setDrawingBands(bool on);

    // Engine internals (scene manager and action manager bookkeeping).
    uint64_t additionOrder() const { return order_; }

protected:
    Node();
    ~Node() override;

    void markTransformDirty() { transformDirty_ = true; }
    // Layers and scenes: the position names the lower-left corner while scale and rotation still
    // turn about the anchor.
    void setPositionNamesCorner(bool on) {
        positionNamesCorner_ = on;
        markTransformDirty();
    }

private:
    void sortChildren();
    void detachChild(Node* child, bool cleanup);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotationX_ = 0.0f;
    float rotationY_ = 0.0f;
    // Next to the fields tweens write, so a step touches one cache line of the node.
    mutable bool transformDirty_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    bool drawsInBands_ = false;
    int tag_ = kInvalidTag;
    std::string name_;
    int zOrder_ = 0;
    uint64_t order_ = 0;
    bool running_ = false;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;  // each retained
    bool positionNamesCorner_ = false;
    mutable AffineTransform transform_;
};

}  // namespace eng
