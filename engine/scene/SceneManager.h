// The scene manager: the running scene, its replacement, the design resolution, the frame clock,
// and the scheduler, action manager and event dispatcher that go with them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/base/AffineTransform.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Node;
class Renderer;
class Scene;
class Scheduler;

// How the design fills the frame. ExactFit stretches it to the whole frame. ShowAll shows it whole
// and undistorted, as large as fits, centred; the bands left over show whatever the scene draws
// outside the design (nothing is stretched, nothing is cut).
enum class FitPolicy { ExactFit, ShowAll };

class SceneManager {
public:
    static SceneManager& instance();
    // Drops the running scene, the host layer and all managers' state (tests, end of run).
    static void resetInstance();

    // ---- Scenes -------------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    // Takes effect at the start of the next frame; the last request within a frame wins.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const;
    // The node above the running scene that holds the host's overlays: drawn last, offered input
    // first.
    Node* hostLayer();
    // Asks the runner to end the program after this frame.
    void end();
    bool hasEnded() const { return ended_; }

    // Pause stops actions, timers and per-frame updates; drawing goes on.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // ---- Display ------------------------------------------------------------------------------
    // Window size in pixels, set by the runner (and on resize).
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return frameSize_; }
    // `unitAspect` (ShowAll): how many times taller than wide one design unit is shown, for a
    // design whose layers are squeezed (the design 768 x 1024 with layers squeezed to 0.8 is a
    // picture of 3:5, unit aspect 1.25).
    void setDesignResolution(Size design, FitPolicy policy, float unitAspect = 1.0f);
    // The design size once set (before: the frame size). Screens lay themselves out in it.
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    // Design coordinates to frame pixels (both origin bottom left): the fit as a transform.
    AffineTransform designToFrame() const;
    // The whole frame in design coordinates: the design rectangle and, with ShowAll, the bands.
    Rect visibleDesignRect() const;
    // Whether a design point lies in the design rectangle (a touch outside it, in a band, hits nothing).
    bool inDesign(Vec2 gl) const;
    // View coordinates (origin top left, pixels) to design coordinates (origin bottom left).
    Vec2 convertToGL(Vec2 view) const;
    Vec2 convertToView(Vec2 gl) const;
    // What a game asks of the display at launch. The engine has no choice to offer in any of them,
    // and says so here rather than pretend:
    // - The frame interval: time is whole frames of 1 / kFramesPerSecond s (the timing model in
    //   docs/ARCHITECTURE.md: every action, timer and trace counts frames), and the runners' real-time
    //   clocks run those frames, so the interval is kept and read back (a game may check what it
    //   asked for) but does not change the clock.
    // - Statistics on screen: there are none to show; the flag is kept.
    // - The projection: the engine draws only in 2D, with the orthographic projection of the design
    //   size, so there is nothing to set.
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { stats_ = on; }
    void setProjection2D() {}

    // ---- Clock --------------------------------------------------------------------------------
    static constexpr int kFramesPerSecond = 60;
    // Frames run so far and the virtual time n / 60 s.
    uint64_t frame() const { return frame_; }
    double seconds() const { return static_cast<double>(frame_) / kFramesPerSecond; }
    // Frames in which actions and timers advanced (the frame count minus paused frames).
    uint64_t gameClock() const { return clock_; }

    // One frame: pending replacement, queued input (via the callback the runner supplies), action
    // manager, timers and updates, end-of-frame release. Drawing is separate (draw()).
    void stepFrame(const std::function<void()>& deliverInput);
    // Visits the running scene, then the host layer. The runner brackets it with the renderer's
    // beginFrame() and endFrame().
    void draw(Renderer& renderer) const;

    Scheduler& scheduler();
    ActionManager& actionManager();
    EventDispatcher& eventDispatcher();

    // Called with the new scene each time a replacement takes effect (trace "scene" lines).
    std::function<void(Scene*)> onSceneChanged;

private:
    SceneManager();
    ~SceneManager();

    void clearScenes();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<EventDispatcher> events_;
    RefPtr<Scene> running_;
    RefPtr<Scene> pending_;
    RefPtr<Node> hostLayer_;
    Size frameSize_{480, 800};
    Size design_{0, 0};
    FitPolicy fit_ = FitPolicy::ExactFit;
    float unitAspect_ = 1.0f;
    double interval_ = 1.0 / 60.0;
    uint64_t frame_ = 0;
    uint64_t clock_ = 0;
    bool paused_ = false;
    bool ended_ = false;
    bool stats_ = false;
};

}  // namespace eng
