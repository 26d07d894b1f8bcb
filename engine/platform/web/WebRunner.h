// The browser runner: the page's canvas with a WebGL (GL ES 2) context, input from
// emscripten's HTML5 events, and frames driven by the browser's animation frames at a real-time
// clock that still runs whole 60 Hz frames (like the desktop window: at most kMaxFramesPerRefresh a
// refresh, stalls dropped).
//
// Input: touches are touches of their own (ids 1, 2, ... by the browser's identifiers), the mouse
// is finger 0 (a drag goes on outside the canvas), Escape, Backspace and the browser's back key are
// the device back key. The canvas takes touches with their default action prevented, so the page
// neither scrolls nor zooms. The page going hidden is the background (delivered at once, since a
// hidden page gets no animation frames), visible again the foreground. View coordinates are CSS
// pixels of the canvas; the drawing buffer has the device's pixels.
//
// Persistent data lives in the browser's IndexedDB, mounted on the data folder: runWebMain reads it
// in before the store opens, and writes it back after every flush of the store file and when the
// page goes hidden, merged under the browser's lock with what another tab may have stored since.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/FingerIds.h"
#include "engine/platform/FrameRunner.h"
#include "engine/platform/RealTimeFrames.h"
#include "engine/render/Renderer.h"

namespace eng {

class WebRunner : public FrameRunner {
public:
    static constexpr int kMaxFramesPerRefresh = RealTimeFrames::kMaxFramesPerRefresh;

    // Makes the WebGL context on the canvas named by the CSS selector `canvas` and registers the
    // input handlers. Null with `error` set when no context can be made.
    static std::unique_ptr<WebRunner> create(Application& app, const std::string& canvas, std::string& error);
    ~WebRunner() override;

    // The 60 Hz frames due at page time `nowMs` since the last call (clamped to kMaxFramesPerRefresh).
    int framesDue(double nowMs);
    // Draws the current state (the browser shows it when the animation frame ends) when a frame ran
    // in this animation frame or the canvas was resized; otherwise draws nothing, and the page keeps
    // showing the last picture (a 120 Hz screen draws 60 pictures a second, as a 60 Hz one does).
    void present();
    // Matches the drawing buffer to the canvas's CSS size times the device pixel ratio.
    void fitCanvas();

    // Relaying (page tests): touches and back keys queued by the program (a bot playing) are not
    // delivered but kept for the page, which plays them back as real browser input. Points are CSS
    // pixels of the canvas. Once the page takes relayed events, the game's clock holds still until
    // as many browser events have come back (or kRelayWaitMs passed), so each arrives in the next
    // game frame, as the program meant, however long the page takes to play it.
    static constexpr double kRelayWaitMs = 1000;
    void setRelay(bool on) { relay_ = on; }
    bool relaying() const { return relay_; }
    // The relayed events since the last call, as a JSON array of {"kind","id","x","y"}.
    std::string takeRelayed();

    void queueInput(const InputEvent& e) override;

    // Browser events (the handlers registered by create()).
    void onTouch(InputEvent::Kind kind, long identifier, float x, float y);
    void onMouse(InputEvent::Kind kind, float x, float y);
    void onBack() {
        arrived();
        FrameRunner::queueInput({InputEvent::Kind::Back});
    }
    void onVisibility(bool hidden);

protected:
    void applyResize(int width, int height) override;

private:
    explicit WebRunner(Application& app) : FrameRunner(&app) {}

    std::string canvas_;
    intptr_t context_ = 0;
    std::unique_ptr<Renderer> owned_;
    FingerIds fingers_;  // browser touch identifier -> touch id
    bool mouseDown_ = false;
    bool hidden_ = false;
    bool relay_ = false;
    std::vector<InputEvent> relayed_;
    bool pageRelays_ = false;  // the page has taken relayed events
    int awaiting_ = 0;         // relayed events not yet back as browser input
    double awaitingSince_ = 0;
    void arrived() { awaiting_ = awaiting_ > 0 ? awaiting_ - 1 : 0; }
    FramePacer pacer_;
    FramePace pace_;
    bool mustShow_ = false;  // the canvas was resized (which clears it) or the page shown again
    int pixelWidth_ = 0, pixelHeight_ = 0;
};

// What runWebMain needs besides the program's hooks.
struct WebOptions {
    std::string canvas = "#canvas";
    std::string dataFolder = "/data";  // mounted on IndexedDB
    uint64_t seed = 1;
    std::string trace;  // a trace file in the page's file system ("": none)
};

// The whole program in the page: mounts the data folder, and once its contents are read in starts
// the engine's services as every runner does (startServices: the store, the trace and its log sink,
// Web Audio behind the tracing audio engine, silence without it), then the runner and the application, and runs frames
// from the browser's animation frames. Returns at once; the page keeps the program running. Problems that stop the
// start (no WebGL) are logged and shown by the page.
void runWebMain(std::function<Application*()> makeApp, ProgramHooks hooks, WebOptions options);

// The runner of runWebMain, once it runs (else null).
WebRunner* webRunner();

}  // namespace eng
