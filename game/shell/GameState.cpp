#include "game/shell/GameState.h"

#include <utility>

#include "engine/platform/Runner.h"
#include "engine/storage/KeyValueStore.h"

namespace game {

int32_t Music = 1;
int32_t whichLevel = 1;
int32_t whichLiquid = 1;
float LiquidPercentage = 100.0f;
bool isIphone5 = false;
// Fixed when the module is built; the overlay host registers its methods under the same path.
const char* AppActivityClassName = "com/panandplate/game/AppActivity";

namespace {

std::function<void()>& endGameHandler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void storeBool(const char* key, bool value) {
    eng::store().setBool(key, value);
    eng::store().flush();
}

void storeFloat(const char* key, float value) {
    eng::store().setFloat(key, value);
    eng::store().flush();
}

bool loadBool(const char* key) { return eng::store().getBool(key, false); }

void seedStoredSettings() {
    // Another copy of the game may be starting on the same fresh folder and unlock a level before
    // these reach the disk: each default is written only where the file still has no value.
    if (!loadBool(kKeyFirstLaunch)) {
        const std::pair<const char*, bool> defaults[] = {
            {kKeyFirstLaunch, true}, {kKeyLevel3Open, false}, {kKeyLevel4Open, false}};
        for (const auto& [key, value] : defaults) {
            eng::store().seedBool(key, value);
            eng::store().flush();
        }
    }
    storeFloat(kKeyAdScaleRatio, 1.0f);
}

void endGame() {
    if (endGameHandler()) {
        endGameHandler()();
        return;
    }
    // Ends the run cleanly (trace flushed, store already on disk) instead of killing the process.
    eng::requestExit(0, "exit popup");
}

void setEndGameHandler(std::function<void()> handler) { endGameHandler() = std::move(handler); }

void resetGameState() {
    Music = 1;
    whichLevel = 1;
    whichLiquid = 1;
    LiquidPercentage = 100.0f;
    isIphone5 = false;
    endGameHandler() = nullptr;
}

}  // namespace game
