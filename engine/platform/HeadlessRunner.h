// The headless runner: no window, the virtual clock (exactly one frame per step), and either real
// pixels through EGL on Mesa (surfaceless) or the null renderer. Engine-internal.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/FrameRunner.h"

namespace eng {

class HeadlessGLContext;

class HeadlessRunner : public FrameRunner {
public:
    // `renderer`: "gl", "null" or "" (gl where EGL works). When GL was asked for (or is the default)
    // and EGL fails, the runner uses the null renderer and `note` says why.
    HeadlessRunner(Application* app, int width, int height, const std::string& renderer, std::string& note);
    ~HeadlessRunner() override;

    // Whether frames are drawn with real pixels.
    bool rendering() const { return gl_ != nullptr; }

protected:
    void applyResize(int width, int height) override;
    void bindTarget() override;
    void finishTarget() override;

private:
    std::unique_ptr<HeadlessGLContext> gl_;
    std::unique_ptr<Renderer> owned_;
};

}  // namespace eng
