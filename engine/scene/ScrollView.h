// Horizontal scroll view. Its bounding box is its view (the visible window); its content is a
// container moved by the scroll offset. It drags under the finger with a little inertia and bounces
// at the ends, clips to its view with a scissor that follows its world transform, claims touches that
// begin inside its view and never swallows them.
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class EventListenerTouch;

class ScrollView : public Node {
public:
    static ScrollView* create(Size viewSize);

    void setViewSize(Size s);
    Size getViewSize() const { return getContentSize(); }
    // The container that scrolls; add content to it.
    Node* getContainer() const { return container_; }
    void setContentSize(Size s) override;  // the view size (the node's own box)
    void setInnerSize(Size s);             // the scrolled content's size
    Size getInnerSize() const;
    // Offset of the container: 0 at the left end, negative when scrolled to the right.
    void setContentOffset(Vec2 offset);
    Vec2 getContentOffset() const;
    bool isDragging() const { return dragging_; }
    // Coasting speed after a throw, design units per second (0 at rest).
    float getVelocity() const { return velocity_; }

    std::string describeClass() const override { return "ScrollView"; }
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) const override;

protected:
    ScrollView() = default;

private:
    // Finger motion along x; beyond an end only part of it is applied (the bounce).
    void dragBy(float dx);
    // The offset at the right end: 0 when the content is no wider than the view.
    float minOffsetX() const;

    Node* container_ = nullptr;
    EventListenerTouch* listener_ = nullptr;
    bool dragging_ = false;
    int touchId_ = -1;
    float velocity_ = 0.0f;
    float lastMoveX_ = 0.0f;
    uint64_t lastMoveFrame_ = 0;
};

}  // namespace eng
