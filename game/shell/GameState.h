// The process-wide game state: written by a screen before it changes screens, read by the next
// screen while it builds itself. Never saved; a new process starts from these values.
#pragma once

#include <cstdint>
#include <functional>

#include "game/shell/HostProtocol.h"

namespace game {

extern int32_t Music;           // 1 sound on, 0 off
extern int32_t whichLevel;      // 1 egg, 2 meat, 3 sandwich, 4 hot dog
extern int32_t whichLiquid;     // drink flavour, 1-based
extern float LiquidPercentage;  // glass fill handed from the drink station to the table
extern bool isIphone5;          // tall-screen layout flag, set at launch

// Stored keys.
inline constexpr const char* kKeyFirstLaunch = "FirstLaunch";
inline constexpr const char* kKeyLevel3Open = "isLevel3_Open";
inline constexpr const char* kKeyLevel4Open = "isLevel4_Open";
inline constexpr const char* kKeyAdScaleRatio = "AdScaleRatio";
inline constexpr const char* kKeyVideoLoaded = "isVideoLoaded";

// Writes a stored key and flushes at once, as every write of the game does.
void storeBool(const char* key, bool value);
void storeFloat(const char* key, float value);
// Reads a stored bool (false when absent).
bool loadBool(const char* key);

// First-launch seeding, run once per launch: on the first launch "FirstLaunch" becomes true and
// both locked levels are stored closed; every launch writes "AdScaleRatio" = 1.0.
void seedStoredSettings();

// The end of the game (the exit popup's Yes). By default it ends the run through the runner with
// its "exit" trace line and status 0; tests and hosts replace it.
void endGame();
void setEndGameHandler(std::function<void()> handler);  // empty: back to the default

// Back to the values of a new process (tests). Also restores the default end-of-game handler.
void resetGameState();

}  // namespace game
