/*
 * Reaches the host activity's static methods by name and signature. Each call looks its method up
 * afresh and releases the reference afterwards; a failed lookup returns early, with nothing to
 * release.
 */
#include "game/shell/BridgeClass.h"

#include <string>

#include "engine/hostmethods/HostMethods.h"
#include "game/shell/GameState.h"

namespace game {

namespace {

// A null arg goes with the signature that takes no parameters. openURL() passes the address of a
// local string, which lives until the call has returned.
void callVoid(const char* name, const char* signature, const std::string* arg) {
    eng::HostMethodRegistry& host = eng::hostMethods();
    eng::HostMethodRef method;
    if (!host.lookupStatic(AppActivityClassName, name, signature, method)) return;
    host.callStaticVoid(method, arg);
    host.release(method);
}

}  // namespace

void BridgeClass::openURL(const char* url) {
    // A null address is passed on as an empty one rather than crashing.
    std::string address = url ? url : "";
    callVoid(kHostOpenUrl, kHostOpenUrlSig, &address);
}

void BridgeClass::ShowFullScreenAd() { callVoid(kHostFullScreenAd, kHostVoidSig, nullptr); }

void BridgeClass::ShowRewardedVideo() { callVoid(kHostRewardedVideo, kHostVoidSig, nullptr); }

bool BridgeClass::checkVideoLoaded() {
    eng::HostMethodRegistry& host = eng::hostMethods();
    eng::HostMethodRef method;
    if (!host.lookupStatic(AppActivityClassName, kHostAdScaleRatio, kHostFloatSig, method)) return false;
    float ratio = host.callStaticFloat(method);
    host.release(method);
    return static_cast<double>(ratio) > 0.5;
}

}  // namespace game
