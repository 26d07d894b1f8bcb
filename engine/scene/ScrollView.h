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
    void setInnerSize(Size s);  // the scrolled content's size
    Size getInnerSize() const;
    // Offset of the container: 0 at the left end, negative when scrolled to the right.
    void setContentOffset(Vec2 offset);
    Vec2 getContentOffset() const;
    bool isDragging() const { return dragging_; }

    std::string describeClass() const override { return "ScrollView"; }
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) const override;

protected:
    ScrollView() = default;

private:
    Node* container_ = nullptr;
    EventListenerTouch* listener_ = nullptr;
    bool dragging_ = false;
    int touchId_ = -1;
    float velocity_ = 0.0f;
    float lastMoveX_ = 0.0f;
};

}  // namespace eng
