// The protocol between the game and its host activity: the class path, and the four static methods'
// names and signatures (JNI signatures: the same on Android, in the JNI tests and for the overlay
// host, which registers C++ functions under them). The one header of the game that a host includes.
#pragma once

namespace game {

// The host activity's class path; fixed when the module is built (the JNI tests point it at their
// own host classes).
extern const char* AppActivityClassName;

// "openURL" "(Ljava/lang/String;)V": the host opens the page outside the game.
inline constexpr const char* kHostOpenUrl = "openURL";
inline constexpr const char* kHostOpenUrlSig = "(Ljava/lang/String;)V";
// "ShowFullScreenAd" "()V": the host may show a full-screen advertisement; the game does not wait.
inline constexpr const char* kHostFullScreenAd = "ShowFullScreenAd";
// "ShowRewardedVideo" "()V": the host offers a rewarded video; the game does not wait.
inline constexpr const char* kHostRewardedVideo = "ShowRewardedVideo";
inline constexpr const char* kHostVoidSig = "()V";
// "getAdScaleRatio" "()F": above 0.5 once the last requested video was watched to its reward.
inline constexpr const char* kHostAdScaleRatio = "getAdScaleRatio";
inline constexpr const char* kHostFloatSig = "()F";

}  // namespace game
