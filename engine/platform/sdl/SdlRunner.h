// The desktop window runner on SDL2: a resizable portrait window with a GL ES 2 context (or the ES 2
// subset of desktop GL), vsync, and a real-time clock that still runs whole 60 Hz frames. The mouse
// is finger 0, touch-screen fingers are touches of their own; Escape, Backspace and the platform
// back button are the device back key; minimise and restore are background and foreground; F11
// toggles full screen; closing the window ends the run. Engine-internal (runMain uses it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/FingerIds.h"
#include "engine/platform/FrameRunner.h"
#include "engine/platform/RealTimeFrames.h"

struct SDL_Window;

namespace eng {

class SdlRunner : public FrameRunner {
public:
    // Frames run at most per refresh when the machine falls behind; the rest of the time is dropped.
    static constexpr int kMaxFramesPerRefresh = RealTimeFrames::kMaxFramesPerRefresh;

    // `width` x `height` window pixels (0: 3:5 portrait fitted to the screen). `renderer`: "gl" or ""
    // (GL), "null" (an empty window). Null with `error` set when no window or context can be made.
    static std::unique_ptr<SdlRunner> create(Application& app, int width, int height, const std::string& renderer,
                                             std::string& error);
    ~SdlRunner() override;

    // Turns waiting window events into input for the next frame; closing the window requests the
    // end of the run.
    void pumpEvents();
    // The 60 Hz frames that real time allows since the last call (clamped to kMaxFramesPerRefresh).
    int framesDue();
    // After the frames due have run: draws the current state and shows it (waiting for vsync where
    // the driver offers it) when a frame ran or the window needs its picture again; otherwise
    // sleeps until the next frame is due, so a fast refresh or a swap that does not block costs
    // no more than 60 pictures a second.
    void present();

    // The default window for a screen of `screenW` x `screenH` usable pixels: 3:5 portrait, 90 % of
    // the screen's height (or width, if that binds first).
    static void defaultWindowSize(int screenW, int screenH, int& width, int& height);

protected:
    void applyResize(int width, int height) override;

private:
    explicit SdlRunner(Application& app) : FrameRunner(&app) {}

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<Renderer> owned_;
    FingerIds fingers_;  // SDL finger id -> touch id (1, 2, ...; the mouse is 0)
    bool mouseDown_ = false;
    bool minimised_ = false;
    bool mustShow_ = false;  // resized, uncovered or restored since the last picture
    FramePacer pacer_;
    FramePace pace_;
};

// Shuts SDL down at the end of the program, once every backend on it (window, mixer) is gone.
void shutdownSdl();

}  // namespace eng
