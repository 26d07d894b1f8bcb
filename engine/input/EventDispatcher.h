// Delivers touches and keys to listeners bound to nodes, front-most node first. Each finger is
// delivered on its own. Nodes that are not running get nothing. Listeners die with their node.
#pragma once

#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/input/Touch.h"

namespace eng {

class EventListener;
class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // Binds the listener to `node` (retains the listener).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForNode(Node* node);
    size_t listenerCount() const;

    // Runner side: finger events in view coordinates, keys. The host layer is offered each touch first.
    void touchDown(int id, Vec2 view);
    void touchMove(int id, Vec2 view);
    void touchUp(int id, Vec2 view);
    void touchCancel(int id, Vec2 view);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);

    // Fingers currently down (tests).
    size_t activeTouches() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
