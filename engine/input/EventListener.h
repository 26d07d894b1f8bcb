// Touch and key listeners. A touch listener bound to a node gets touches in scene-graph order (the
// node drawn in front first); a swallowing listener that takes a touch stops it there. A listener
// gets the moves and the end only of touches it took at their beginning.
#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/input/Touch.h"

namespace eng {

class Event;
class Node;

class EventListener : public Ref {
public:
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    Node* node() const { return node_; }

protected:
    EventListener() = default;
    friend class EventDispatcher;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool registered_ = false;
};

class EventListenerTouch : public EventListener {
public:
    static EventListenerTouch* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

protected:
    EventListenerTouch() = default;

private:
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

protected:
    EventListenerKeyboard() = default;
};

// The event handed to listeners; stopPropagation() ends delivery to the listeners after this one.
class Event {
public:
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    Node* currentTarget() const { return target_; }

private:
    friend class EventDispatcher;
    bool stopped_ = false;
    Node* target_ = nullptr;
};

}  // namespace eng
