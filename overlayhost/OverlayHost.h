// The host activity answered by the program itself, on the desktop and in the browser: the four host
// methods under the game's class path, with overlays drawn in the scene manager's host layer (they
// take every touch while shown).
//
// Advertisement modes (--ads MODE):
//   video (default)  no full-screen advertisement (the request is only traced); a rewarded video is
//                    an overlay with a 5 s progress bar, after which getAdScaleRatio reports the
//                    reward once; its close control ends it early without a reward (a close in
//                    the bar's last frame comes after its end and is rewarded).
//   all              as video, and the full-screen advertisement is a labelled house card whose
//                    close control answers after 2 s; it closes by itself after 5 s. No network.
//   grant            nothing is shown; a rewarded video is rewarded at once.
// Opening a web page needs a grown-up: a parental gate spells a three-digit number in words, to be
// typed on a keypad of ten digits (three wrong answers or a touch off the keys close it; a cancelled
// touch types nothing), each showing another number than the last; only http and https addresses
// are opened, by the platform's opener (no shell). A headless run never starts the opener and only
// traces the address.
//
// While an overlay shows, the device back key is its own and never reaches the screen under it: it
// closes the video without a reward, the house card once its close control answers (before that it
// is kept), and the gate. Going to the background pauses the overlays' clocks with the game's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "overlayhost/GateLanguages.h"

namespace eng {
class Node;
}

namespace host {

enum class AdMode { Video, All, Grant };

// "video", "all" or "grant"; false for anything else.
bool parseAdMode(const std::string& text, AdMode& out);

// Fixed design points of the overlay controls (origin bottom left, the host layer is not squeezed),
// so scripts can reach them. The README lists them.
inline constexpr eng::Vec2 kCloseControl{688.0f, 944.0f};  // video and advertisement close control
inline constexpr float kControlRadius = 56.0f;             // its touch radius
inline constexpr double kVideoSeconds = 5.0;
inline constexpr double kAdSeconds = 5.0;
inline constexpr double kAdClosableAfterSeconds = 2.0;  // the house card's close control and back key

// The parental gate: a card (the rectangle below) with the number's words, three answer slots and a
// keypad. A key answers a tap that begins and ends on it; a touch that begins anywhere else closes
// the gate.
inline constexpr int kGateDigits = 3;
inline constexpr int kGateTries = 3;
inline constexpr eng::Rect kGateCard{54.0f, 180.0f, 660.0f, 720.0f};  // x, y, width, height
inline constexpr eng::Size kGateKeyHalf{62.0f, 50.0f};                // a key's half width and height
// Centre of the key of `digit` (0 to 9): 1 2 3 / 4 5 6 / 7 8 9 / 0.
eng::Vec2 gateKeyPoint(int digit);

// 64 bits of the system's entropy (std::random_device: getrandom on Linux, the browser's crypto in
// the browser), else of the clock and the process where it has none.
uint64_t launchEntropy();

// Whether an address may be opened: http:// or https:// with a host, no spaces or control characters.
bool isOpenableUrl(const std::string& url);
// Why an address may not be opened ("not http or https", "a control character", "a space", "no
// host"), or null when it may.
const char* urlRefusal(const std::string& url);
// The text with backslashes, line ends and other control characters written as escapes, so that one
// log line stays one line.
std::string escapedForLog(const std::string& text);

class OverlayHost {
public:
    struct Options {
        AdMode mode = AdMode::Video;
        bool headless = false;
        // Opens an address; default: the platform's eng::openLink (never in a headless run).
        std::function<void(const std::string& url)> opener;
        // The gate's numbers come from the system's entropy, new at every launch, so that no child
        // learns one by heart; a test fixes them with a seed of its own. Never the game's stream:
        // --seed and the game's draws stay as they are.
        std::optional<uint64_t> gateSeed;
        // The gate's language, a code of gateLanguages() (chooseGateLanguage: --lang, the system's).
        std::string language = kDefaultGateLanguage;
    };

    explicit OverlayHost(Options options);
    ~OverlayHost();

    // The four host methods.
    void openURL(const std::string& url);
    void showFullScreenAd();
    void showRewardedVideo();
    // 1.0 once after a video was watched to its end (or at once in grant mode), else 0.0.
    float getAdScaleRatio();

    // ---- State (tests, scripts) ---------------------------------------------------------------
    bool videoShown() const;
    bool adShown() const;
    bool gateShown() const;
    bool anyOverlayShown() const { return videoShown() || adShown() || gateShown(); }
    // The number the shown gate asks for ("" without a gate): for tests that pass it on purpose.
    std::string gateAnswerForTests() const;
    const Options& options() const { return options_; }

private:
    struct Overlay;
    using TextFields = std::vector<std::pair<std::string, std::string>>;
    // Shows the overlay; its trace line gets the fields of `more` after "shown".
    void showOverlay(std::shared_ptr<Overlay>& slot, const std::string& kind, const TextFields& more = {});
    void closeOverlay(std::shared_ptr<Overlay>& slot, const std::string& kind);
    bool shown(const std::shared_ptr<Overlay>& slot) const;
    void buildVideo();
    void buildAd();
    void buildGate(const std::string& url);
    void endVideo();
    void gateKey(int digit);
    void gatePassed();
    void openNow(const std::string& url);

    Options options_;
    bool rewardPending_ = false;
    std::string gateUrl_;
    std::string gateAnswer_, gateTyped_;
    int gateWrong_ = 0;
    eng::Random gateNumbers_;
    uint64_t videoStart_ = 0;  // the game clock's frame the video started in
    std::shared_ptr<Overlay> video_, ad_, gate_;
};

// Installs an overlay host: a FunctionHostRegistry with the four methods under AppActivityClassName
// becomes the engine's host method registry. Returns the host (valid until the next install).
OverlayHost& installOverlayHost(OverlayHost::Options options);
// The installed host, or null.
OverlayHost* overlayHost();

}  // namespace host
