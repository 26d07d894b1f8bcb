// One finger. Locations arrive in view coordinates (origin top left, window pixels); the design
// versions (origin bottom left, design units before any layer's scale) come from the scene manager.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Touch : public Ref {
public:
    static Touch* create(int id, Vec2 viewLocation);

    int getId() const { return id_; }
    Vec2 getLocationInView() const { return location_; }
    Vec2 getPreviousLocationInView() const { return previous_; }
    Vec2 getStartLocationInView() const { return start_; }
    // Design coordinates.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;

    // Runner side: a new position (the old one becomes the previous location).
    void moveTo(Vec2 viewLocation);

protected:
    Touch(int id, Vec2 v) : id_(id), location_(v), previous_(v), start_(v) {}

private:
    int id_;
    Vec2 location_, previous_, start_;
};

// Key codes the game reacts to; others arrive as Other.
enum class KeyCode { Back, Menu, Other };

}  // namespace eng
