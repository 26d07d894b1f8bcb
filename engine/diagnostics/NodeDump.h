// The running scene's node tree as JSON, for scripted runs and tests. Per node: its class
// (describeClass), for sprites the image file, position, anchor, content size, bounding box in world
// coordinates [x, y, w, h], scale [x, y], rotation and rotationY (degrees), opacity, tag, z-order,
// visibility, the number of running actions, and its children in drawing order.
#pragma once

#include <string>

namespace eng {

class Node;

// One node and its subtree, indented by `depth` levels (two spaces each).
std::string dumpNodeTree(const Node& node, int depth = 0);
// The running scene's tree ("null" when no scene runs).
std::string dumpRunningScene();
// Writes dumpRunningScene() to `path`; false when it cannot be written.
bool writeNodeDump(const std::string& path);

}  // namespace eng
