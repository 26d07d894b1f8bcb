/*
 * Creates autoreleased scenes that take the window size at construction, so the design resolution
 * should be set first.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/SceneManager.h"

namespace eng {

Scene::Scene() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPositionNamesCorner(true);
    setContentSize(SceneManager::instance().getWinSize());
}

Scene* Scene::create() {
    auto* scene = new Scene();
    scene->autorelease();
    return scene;
}

}  // namespace eng
