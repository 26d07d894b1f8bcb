// What a bot sees of the running game: the screen on show and the design points of its nodes (what a
// finger touching them reports), read from the node tree like a child reads the picture.
#pragma once

#include <string>

#include "engine/base/Geometry.h"

namespace eng {
class Node;
}

namespace bot {

// The running scene's screen (its first child), or null between scenes.
eng::Node* runningScreen();
// Its class name ("FryRecipeView", ...), or "" when there is none.
std::string runningScreenClass();

// The class of the screen a scene code names (the game's table, game::routeOf), "" for others.
const char* screenOfCode(int code);

// The design point of a point given in `node`'s own coordinates.
eng::Vec2 worldPoint(const eng::Node* node, eng::Vec2 local);
// The design point at the middle of a node's box (its box lies in its parent's coordinates).
eng::Vec2 middleOf(const eng::Node* node);
// The point of a node's box at fractions (fx, fy) of its width and height from its lower left corner.
eng::Vec2 pointIn(const eng::Node* node, float fx, float fy);
// A node's box in design coordinates (the axis-aligned hull of its corners).
eng::Rect worldBox(const eng::Node* node);
// Shown to the eye: visible, grown in (scale at least `minScale`) and not transparent.
bool onShow(const eng::Node* node, float minScale = 0.9f);
// Free to be touched: fully opaque (255, not the busy 254) and running no action.
bool free(const eng::Node* node);

}  // namespace bot
