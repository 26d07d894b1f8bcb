/*
 * Keeps the routes in one static table, built on first use, and finds a code by walking it. The
 * pointer routeOf returns leads into that table, so callers don't own it.
 */
#include "game/shell/SceneCodes.h"

#include "game/screens/LevelScreen.h"
#include "game/screens/MainScreen.h"
#include "game/stations/ColdDrinkView.h"
#include "game/stations/EatingView.h"
#include "game/stations/FryRecipeView.h"
#include "game/stations/HotDogView.h"
#include "game/stations/SandwichView.h"
#include "game/stations/TosterView.h"

namespace game {

const std::vector<SceneRoute>& sceneRoutes() {
    // Rows that stop early take the struct's defaults: only the hot dog and sandwich rows carry a
    // prefix and levels.
    static const std::vector<SceneRoute> routes = {
        {kSceneMainMenu, "MainScreen", &MainScreen::createScene, true},
        {kSceneLevelSelection, "LevelScreen", &LevelScreen::createScene, true},
        {kSceneEatingTable, "EatingView", &EatingView::createScene, true},
        {kSceneHotDog, "HotDogView", &HotDogView::createScene, true, "HD_", "4"},
        {kSceneSandwich, "SandwichView", &SandwichView::createScene, true, "SW_", "3"},
        {kSceneFrying, "FryRecipeView", &FryRecipeView::createScene, true},
        {kSceneToaster, "TosterView", &TosterView::createScene, true},
        {kSceneDrink, "ColdDrinkView", &ColdDrinkView::createScene, true},
    };
    return routes;
}

// Code 4 gives the HotDogView row; 0 or 9 matches nothing and gives null, so test the result.
const SceneRoute* routeOf(SceneCode code) {
    for (const SceneRoute& r : sceneRoutes())
        if (r.code == code) return &r;
    return nullptr;
}

}  // namespace game
