/*
 * Runs the body of one frame for the runners built on it. Input waits in a queue until step()
 * calls the scene manager, which gets deliver() as a callback and so hands the events out inside
 * its own frame. Audio, the program's hook and drawing follow in that order. A frame counter links
 * drawing and screenshots: a picture is redrawn for a screenshot only when its stamp differs from
 * the count.
 */
#include "engine/platform/FrameRunner.h"

#include "engine/audio/AudioEngine.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"

namespace eng {

namespace {
Runner* g_active = nullptr;
constexpr double kFrameSeconds = 1.0 / SceneManager::kFramesPerSecond;
}  // namespace

Runner* activeRunner() { return g_active; }
void setActiveRunner(Runner* runner) { g_active = runner; }

FrameRunner::FrameRunner(Application* app) : app_(app) {
    queue_.reserve(16);
    delivering_.reserve(16);
    // Built once and reused by each step(). It captures this, so it delivers for this very object.
    deliverFn_ = [this] { deliver(); };
}

FrameRunner::~FrameRunner() {
    // Cleared only if still this runner, so destroying an older one leaves a newer active runner
    // in place.
    if (g_active == this) g_active = nullptr;
}

void FrameRunner::queueInput(const InputEvent& e) { queue_.push_back({e, false}); }

void FrameRunner::queueViewInput(const InputEvent& e) { queue_.push_back({e, true}); }

void FrameRunner::step() {
    SceneManager& sm = SceneManager::instance();
    sm.stepFrame(deliverFn_);
    audio().update(kFrameSeconds);
    ++frames_;
    if (everyFrame_) {
        int status = 0;
        // The counter has already moved on when the hook runs. Its request also comes before the
        // scene manager's end is looked at, and the first request counts, so the hook's status
        // wins when both happen in one frame.
        if (!everyFrame_(status)) requestExit(status, "program ended the run");
    }
    if (sm.hasEnded()) requestExit(0, "the game ended");
    if (drawEveryFrame_ && renderer_) drawFrame();
}

void FrameRunner::deliver() {
    // Handlers may queue more input (a bot); that waits for the next frame.
    delivering_.swap(queue_);
    for (const Queued& q : delivering_) deliverOne(q);
    delivering_.clear();
}

void FrameRunner::deliverOne(const Queued& q) {
    SceneManager& sm = SceneManager::instance();
    const InputEvent& e = q.e;
    // Converted when the event's turn comes, not when it was queued, so a Resize queued ahead of
    // it has already been applied.
    auto view = [&] { return q.inView ? Vec2(e.x, e.y) : sm.convertToView(Vec2(e.x, e.y)); };
    switch (e.kind) {
        case InputEvent::Kind::Down: sm.eventDispatcher().touchDown(e.id, view()); break;
        case InputEvent::Kind::Move: sm.eventDispatcher().touchMove(e.id, view()); break;
        case InputEvent::Kind::Up: sm.eventDispatcher().touchUp(e.id, view()); break;
        case InputEvent::Kind::Cancel: sm.eventDispatcher().touchCancel(e.id, view()); break;
        case InputEvent::Kind::Back:
            sm.eventDispatcher().keyPressed(KeyCode::Back);
            sm.eventDispatcher().keyReleased(KeyCode::Back);
            break;
        case InputEvent::Kind::Background:
            // A second background (a window minimised twice) is not news to the game.
            if (!background_) {
                background_ = true;
                if (app_) app_->enterBackground();
                // The process may not come back: values whose write failed get another try.
                flushPendingStore();
            }
            break;
        case InputEvent::Kind::Foreground:
            // A foreground with no background before it is dropped, so the application sees the
            // two calls strictly in turn.
            if (background_) {
                background_ = false;
                if (app_) app_->enterForeground();
            }
            break;
        case InputEvent::Kind::Resize: applyResize(static_cast<int>(e.x), static_cast<int>(e.y)); break;
    }
}

void FrameRunner::applyResize(int width, int height) {
    // An empty size changes nothing: the last usable frame size and viewport stay.
    if (width <= 0 || height <= 0) return;
    SceneManager::instance().setFrameSize(Size(static_cast<float>(width), static_cast<float>(height)));
    if (renderer_) renderer_->setViewport(width, height);
}

void FrameRunner::drawFrame() {
    if (!renderer_) return;
    SceneManager& sm = SceneManager::instance();
    bindTarget();
    renderer_->beginFrame(sm.getFrameSize(), Color4F{0, 0, 0, 1});
    sm.draw(*renderer_);
    renderer_->endFrame();
    finishTarget();
    drawnAt_ = frames_;
    TextureCache::instance().frameDrawn();
}

bool FrameRunner::saveScreenshot(const std::string& pngPath) {
    if (!renderer_ || renderer_->isNull()) return false;
    // After 12 steps drawn by step() both numbers are 12 and the picture is reused. If frames ran
    // undrawn, or forgetDrawnFrame() was called, they differ and the current state is drawn first.
    if (drawnAt_ != frames_) drawFrame();
    int w = 0, h = 0;
    std::vector<uint8_t> px = renderer_->readFrame(w, h);
    if (px.empty() || w <= 0 || h <= 0) return false;
    return writePng(pngPath, w, h, px.data());
}

}  // namespace eng
