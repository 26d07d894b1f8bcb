/*
 * Chooses the renderer for a run without a window and keeps it and its GL context alive. Drawing
 * itself stays in the base class, which calls back here to bind, finish and resize the offscreen
 * target.
 */
#include "engine/platform/HeadlessRunner.h"

#include "engine/render/RenderBackends.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"

namespace eng {

HeadlessRunner::HeadlessRunner(Application* app, int width, int height, const std::string& renderer, std::string& note)
    : FrameRunner(app) {
    SceneManager::instance().setFrameSize(Size(static_cast<float>(width), static_cast<float>(height)));
    if (renderer != "null") {
        std::string error;
        gl_ = createHeadlessGLContext(width, height, error);
        if (gl_) {
            owned_ = createGLRenderer();
            if (!owned_) {
                // A context without a renderer is dropped, so a non-null gl_ means real pixels
                // everywhere else in the class.
                gl_.reset();
                error = "the GL renderer could not start";
            }
        }
        if (!gl_) note = "headless GL is not available here (" + error + "); drawing with the null renderer";
    }
    if (!owned_) owned_ = createNullRenderer();
    owned_->setViewport(width, height);
    setRenderer(owned_.get());
    setCurrentRenderer(owned_.get());
    // With the null renderer step() skips drawing altogether.
    setDrawEveryFrame(gl_ != nullptr);
}

HeadlessRunner::~HeadlessRunner() {
    if (currentRenderer() == owned_.get()) setCurrentRenderer(nullptr);
    setRenderer(nullptr);
    owned_.reset();  // while its context is still alive
    gl_.reset();
}

void HeadlessRunner::applyResize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    // The surface takes the new size before the base class sets the viewport on it.
    if (gl_) gl_->resize(width, height);
    FrameRunner::applyResize(width, height);
}

void HeadlessRunner::bindTarget() {
    if (gl_) gl_->bindDefaultFramebuffer();
}

void HeadlessRunner::finishTarget() {
    if (gl_) gl_->finishFrame();
}

}  // namespace eng
