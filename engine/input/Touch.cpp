/*
 * Stores positions in view coordinates and converts at each call, so design locations follow the
 * scene manager's current mapping.
 */
#include "engine/input/Touch.h"

#include "engine/scene/SceneManager.h"

namespace eng {

Touch* Touch::create(int id, Vec2 viewLocation) {
    auto* t = new Touch(id, viewLocation);
    t->autorelease();
    return t;
}

Vec2 Touch::getLocation() const { return SceneManager::instance().convertToGL(location_); }
Vec2 Touch::getPreviousLocation() const { return SceneManager::instance().convertToGL(previous_); }
Vec2 Touch::getStartLocation() const { return SceneManager::instance().convertToGL(start_); }

void Touch::moveTo(Vec2 viewLocation) {
    // The old position must be saved before it is overwritten.
    previous_ = location_;
    location_ = viewLocation;
}

}  // namespace eng
