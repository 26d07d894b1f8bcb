#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace eng {

SceneManager& SceneManager::instance() {
    // Never destroyed: nodes released during static destruction still find their managers.
    static SceneManager* sm = new SceneManager();
    return *sm;
}

SceneManager::SceneManager()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      events_(std::make_unique<EventDispatcher>()) {}

SceneManager::~SceneManager() { clearScenes(); }

void SceneManager::clearScenes() {
    pending_.reset();
    if (running_) {
        RefPtr<Scene> old = std::move(running_);
        old->onExit();
        old->cleanup();
    }
    if (hostLayer_) {
        RefPtr<Node> host = std::move(hostLayer_);
        host->onExit();
        host->cleanup();
    }
}

void SceneManager::resetInstance() {
    SceneManager& sm = instance();
    sm.clearScenes();
    drainAutoreleasePool();
    // New managers first, so that anything the old ones release still finds live managers.
    auto oldScheduler = std::exchange(sm.scheduler_, std::make_unique<Scheduler>());
    auto oldActions = std::exchange(sm.actions_, std::make_unique<ActionManager>());
    auto oldEvents = std::exchange(sm.events_, std::make_unique<EventDispatcher>());
    oldEvents.reset();
    oldActions.reset();
    oldScheduler.reset();
    drainAutoreleasePool();
    sm.frameSize_ = Size(480, 800);
    sm.design_ = Size(0, 0);
    sm.interval_ = 1.0 / 60.0;
    sm.frame_ = 0;
    sm.clock_ = 0;
    sm.paused_ = false;
    sm.ended_ = false;
    sm.stats_ = false;
    sm.onSceneChanged = nullptr;
    TextureCache::instance().setDrawnScale(sm.designToFrame().a);
}

// ---- Scenes --------------------------------------------------------------------------------------

void SceneManager::runWithScene(Scene* scene) { replaceScene(scene); }

void SceneManager::replaceScene(Scene* scene) {
    if (!scene) {
        logMisuse("SceneManager: replaceScene with no scene ignored");
        return;
    }
    pending_ = RefPtr<Scene>(scene);
}

Scene* SceneManager::getRunningScene() const { return running_.get(); }

Node* SceneManager::hostLayer() {
    if (!hostLayer_) {
        hostLayer_ = RefPtr<Node>(Node::create());
        hostLayer_->setContentSize(getWinSize());
        hostLayer_->onEnter();
    }
    return hostLayer_.get();
}

void SceneManager::end() { ended_ = true; }

void SceneManager::pause() { paused_ = true; }

void SceneManager::resume() { paused_ = false; }

// ---- Display -------------------------------------------------------------------------------------

void SceneManager::setFrameSize(Size pixels) {
    frameSize_ = pixels;
    TextureCache::instance().setDrawnScale(designToFrame().a);
}

void SceneManager::setDesignResolution(Size design, FitPolicy policy, float unitAspect) {
    if (design.width <= 0 || design.height <= 0 || !(unitAspect > 0)) {
        log("SceneManager: design resolution %gx%g (unit aspect %g) refused", static_cast<double>(design.width),
            static_cast<double>(design.height), static_cast<double>(unitAspect));
        return;
    }
    design_ = design;
    fit_ = policy;
    unitAspect_ = unitAspect;
    if (hostLayer_) hostLayer_->setContentSize(design);
    TextureCache::instance().setDrawnScale(designToFrame().a);
}

Size SceneManager::getWinSize() const {
    if (design_.width > 0 && design_.height > 0) return design_;
    return frameSize_;
}

AffineTransform SceneManager::designToFrame() const {
    const Size design = getWinSize();
    AffineTransform t;
    if (frameSize_.width <= 0 || frameSize_.height <= 0 || design.width <= 0 || design.height <= 0) return t;
    if (fit_ == FitPolicy::ExactFit) {
        t.a = frameSize_.width / design.width;
        t.d = frameSize_.height / design.height;
        return t;
    }
    const float scale = std::min(frameSize_.width / design.width, frameSize_.height / (design.height * unitAspect_));
    t.a = scale;
    t.d = scale * unitAspect_;
    t.tx = (frameSize_.width - design.width * t.a) * 0.5f;
    t.ty = (frameSize_.height - design.height * t.d) * 0.5f;
    return t;
}

Rect SceneManager::visibleDesignRect() const {
    return designToFrame().inverse().apply(Rect(0, 0, frameSize_.width, frameSize_.height));
}

bool SceneManager::inDesign(Vec2 gl) const {
    // Half a frame pixel of slack: a point on the design's edge survives the trip to pixels and back.
    const Size design = getWinSize();
    const AffineTransform fit = designToFrame();
    const float mx = fit.a > 0 ? 0.5f / fit.a : 0.0f;
    const float my = fit.d > 0 ? 0.5f / fit.d : 0.0f;
    return Rect(-mx, -my, design.width + 2 * mx, design.height + 2 * my).containsPoint(gl);
}

Vec2 SceneManager::convertToGL(Vec2 view) const {
    const Size design = getWinSize();
    if (frameSize_.width <= 0 || frameSize_.height <= 0) return Vec2(view.x, design.height - view.y);
    if (fit_ == FitPolicy::ExactFit) {
        // Kept apart from the general inverse so that a stretched frame maps exactly as it always has.
        const float sx = design.width / frameSize_.width;
        const float sy = design.height / frameSize_.height;
        return Vec2(view.x * sx, design.height - view.y * sy);
    }
    return designToFrame().inverse().apply(Vec2(view.x, frameSize_.height - view.y));
}

Vec2 SceneManager::convertToView(Vec2 gl) const {
    const Size design = getWinSize();
    if (design.width <= 0 || design.height <= 0) return Vec2(gl.x, -gl.y);
    if (fit_ == FitPolicy::ExactFit) {
        const float sx = frameSize_.width / design.width;
        const float sy = frameSize_.height / design.height;
        return Vec2(gl.x * sx, (design.height - gl.y) * sy);
    }
    const Vec2 frame = designToFrame().apply(gl);
    return Vec2(frame.x, frameSize_.height - frame.y);
}

// ---- Frame ---------------------------------------------------------------------------------------

void SceneManager::stepFrame(const std::function<void()>& deliverInput) {
    ++frame_;
    const bool advancing = !paused_;
    if (advancing) ++clock_;
    actions_->setClock(clock_);
    scheduler_->setClock(clock_);

    // 1. A pending replacement takes effect: the old scene exits and is released, the new one starts
    // running, and its paused actions and timers start their clocks in this frame.
    if (pending_) {
        RefPtr<Scene> next = std::move(pending_);
        if (next != running_) {
            if (running_) {
                RefPtr<Scene> old = std::move(running_);
                old->onExit();
                old->cleanup();
            }
            running_ = next;
            running_->onEnter();
            // The textures the old screen alone used go, GPU copy and all; the new screen was built
            // before it took over and holds its own.
            TextureCache::instance().screenReplaced();
            if (onSceneChanged) onSceneChanged(running_.get());
        }
    }

    // 2. Queued input.
    if (deliverInput) deliverInput();

    // 3. Actions, then timers and per-frame updates (unless paused, even if paused just now).
    if (advancing && !paused_) {
        actions_->step(clock_);
        scheduler_->step(clock_);
    }

    // 4. What the frame let go of.
    drainAutoreleasePool();
}

void SceneManager::draw(Renderer& renderer) const {
    // The tree is drawn through the fit into frame pixels (the runner begins the frame at the frame's
    // size). With bands beside the design: first what draws in them, then the design clipped to
    // itself; the host's overlays last and whole (their dim covers the bands too).
    const AffineTransform fit = designToFrame();
    const Size design = getWinSize();
    const Rect shown = fit.apply(Rect(0, 0, design.width, design.height));
    const bool bands = shown.minX() >= 0.5f || shown.minY() >= 0.5f || shown.maxX() <= frameSize_.width - 0.5f ||
                       shown.maxY() <= frameSize_.height - 0.5f;
    if (running_ && bands) {
        Node::setDrawingBands(true);
        running_->visit(renderer, fit);
        Node::setDrawingBands(false);
        renderer.pushScissor(shown);
        running_->visit(renderer, fit);
        renderer.popScissor();
    } else if (running_) {
        running_->visit(renderer, fit);
    }
    if (hostLayer_) hostLayer_->visit(renderer, fit);
}

Scheduler& SceneManager::scheduler() { return *scheduler_; }
ActionManager& SceneManager::actionManager() { return *actions_; }
EventDispatcher& SceneManager::eventDispatcher() { return *events_; }

}  // namespace eng
