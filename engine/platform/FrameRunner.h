// The frame loop body shared by the headless and the window runner: queued input, the scene
// manager's frame, audio, the program hook, drawing. Engine-internal (runners and TestRunner).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Runner.h"

namespace eng {

class Application;
class Renderer;

class FrameRunner : public Runner {
public:
    // `app` may be given later (setApplication) but before the first frame.
    explicit FrameRunner(Application* app);
    ~FrameRunner() override;

    void step() override;
    void queueInput(const InputEvent& e) override;
    // A touch already in view pixels (origin top left), as a window reports it.
    void queueViewInput(const InputEvent& e);
    bool hasPendingInput() const override { return !queue_.empty(); }
    bool saveScreenshot(const std::string& pngPath) override;

    void setApplication(Application* app) { app_ = app; }
    // Runs after each frame's update (ProgramHooks::everyFrame).
    void setEveryFrame(std::function<bool(int&)> fn) { everyFrame_ = std::move(fn); }
    // The renderer drawn with (not owned; null draws nothing).
    Renderer* renderer() const { return renderer_; }
    uint64_t framesRun() const { return frames_; }
    bool inBackground() const { return background_; }
    // Draws the current state into the current target (draw changes no state).
    void drawFrame();
    // Whether step() draws each frame (headless with a renderer); a window draws once per refresh.
    void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }

protected:
    void setRenderer(Renderer* r) { renderer_ = r; }
    // The drawn frame is gone (a window swapped its buffers): a screenshot draws again.
    void forgetDrawnFrame() { drawnAt_ = UINT64_MAX; }
    // Window size changed (the script's resize, or the window itself): new frame size and viewport.
    virtual void applyResize(int width, int height);
    // Binds the target frames draw into.
    virtual void bindTarget() {}
    // The frame has been handed to the renderer: a target nobody shows waits here until it is drawn.
    virtual void finishTarget() {}

    Application* app_ = nullptr;

private:
    struct Queued {
        InputEvent e;
        bool inView;
    };
    void deliver();
    void deliverOne(const Queued& q);

    Renderer* renderer_ = nullptr;
    std::vector<Queued> queue_;
    std::vector<Queued> delivering_;
    std::function<void()> deliverFn_;
    std::function<bool(int&)> everyFrame_;
    uint64_t frames_ = 0;
    uint64_t drawnAt_ = UINT64_MAX;
    bool background_ = false;
    bool drawEveryFrame_ = true;
};

// Makes `runner` the active one while it lives (activeRunner()).
void setActiveRunner(Runner* runner);

}  // namespace eng
