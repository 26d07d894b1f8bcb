/*
 * Creates listeners already autoreleased, so a caller keeps one by registering it with the
 * dispatcher or retaining it.
 */
#include "engine/input/EventListener.h"

namespace eng {

EventListenerTouch* EventListenerTouch::create() {
    auto* l = new EventListenerTouch();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

}  // namespace eng
