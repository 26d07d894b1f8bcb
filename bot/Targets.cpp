/*
 * Reads the running scene's node tree and turns node boxes into design points, with pointIn doing
 * the conversion for middleOf and worldBox.
 */
#include "bot/Targets.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/SceneCodes.h"

namespace bot {

eng::Node* runningScreen() {
    eng::Scene* scene = eng::SceneManager::instance().getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

std::string runningScreenClass() {
    eng::Node* screen = runningScreen();
    return screen ? screen->describeClass() : std::string();
}

const char* screenOfCode(int code) {
    const game::SceneRoute* route = game::routeOf(code);
    return route ? route->screen : "";
}

eng::Vec2 worldPoint(const eng::Node* node, eng::Vec2 local) { return node->convertToWorldSpace(local); }

eng::Vec2 middleOf(const eng::Node* node) { return pointIn(node, 0.5f, 0.5f); }

// The box lies in the parent's coordinates, so the parent converts it; without a parent the point
// is returned as it is. A box at x 100, 40 wide, with fx 0.5 gives 120 before conversion.
eng::Vec2 pointIn(const eng::Node* node, float fx, float fy) {
    const eng::Rect box = node->getBoundingBox();
    const eng::Vec2 inParent(box.origin.x + box.size.width * fx, box.origin.y + box.size.height * fy);
    return node->getParent() ? node->getParent()->convertToWorldSpace(inParent) : inParent;
}

eng::Rect worldBox(const eng::Node* node) {
    // All four corners are needed, since under a rotated parent any of them can be the outermost.
    const eng::Vec2 a = pointIn(node, 0, 0), b = pointIn(node, 1, 0), c = pointIn(node, 0, 1), d = pointIn(node, 1, 1);
    const float x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    const float y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return eng::Rect(x0, y0, x1 - x0, y1 - y0);
}

// Looks at the node's own state only, not its parents'. The scale is taken without its sign, so a
// mirrored node at -1 passes.
bool onShow(const eng::Node* node, float minScale) {
    return node && node->isVisible() && node->getOpacity() > 0 && std::fabs(node->getScaleX()) >= minScale &&
           std::fabs(node->getScaleY()) >= minScale;
}

// Null is never free, and a node still running any action isn't either, even at full opacity.
bool free(const eng::Node* node) { return node && node->getOpacity() == 255 && node->getNumberOfRunningActions() == 0; }

}  // namespace bot
