/*
 * Maps each scene code to its screen's class name and scene factory, in one constant table that is
 * built on the first call and read by every lookup.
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
    static const std::vector<SceneRoute> routes = {
        {kSceneMainMenu, "MainScreen", &MainScreen::createScene},
        {kSceneLevelSelection, "LevelScreen", &LevelScreen::createScene},
        {kSceneEatingTable, "EatingView", &EatingView::createScene},
        {kSceneHotDog, "HotDogView", &HotDogView::createScene},
        {kSceneSandwich, "SandwichView", &SandwichView::createScene},
        {kSceneFrying, "FryRecipeView", &FryRecipeView::createScene},
        {kSceneToaster, "TosterView", &TosterView::createScene},
        {kSceneDrink, "ColdDrinkView", &ColdDrinkView::createScene},
    };
    return routes;
}

// Matches codes by value, not by position, so row order does not matter: 8 finds the last row, 0
// or 9 none. The pointer leads into the static table, so it stays valid and is not the caller's to
// delete.
const SceneRoute* routeOf(SceneCode code) {
    for (const SceneRoute& r : sceneRoutes())
        if (r.code == code) return &r;
    return nullptr;
}

}  // namespace game
