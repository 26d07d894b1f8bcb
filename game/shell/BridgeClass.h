// The game's only way to the host activity: four static methods of the class AppActivityClassName,
// looked up by name and signature in the engine's host method registry. A method the host lacks has
// no effect (and checkVideoLoaded() is false); the class reference is released after every call.
#pragma once

#include "game/shell/HostProtocol.h"

namespace game {

class BridgeClass {
public:
    // "openURL" "(Ljava/lang/String;)V": the host opens the page outside the game.
    static void openURL(const char* url);
    // "ShowFullScreenAd" "()V": the host may show a full-screen advertisement; the game does not wait.
    static void ShowFullScreenAd();
    // "ShowRewardedVideo" "()V": the host offers a rewarded video; the game does not wait.
    static void ShowRewardedVideo();
    // "getAdScaleRatio" "()F": true once the last requested video has been watched to its reward
    // (the host's value is above 0.5; 0.5 itself is not).
    static bool checkVideoLoaded();
};

}  // namespace game
