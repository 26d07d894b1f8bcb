// The application base that a runner drives: launch, background, foreground, and the drawing-context
// attributes asked for before the drawing surface is made.
#pragma once

#include <string>

namespace eng {

struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Application {
public:
    // The newest application object registers itself as the instance.
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Called once when the engine has started; the first scene is run from here.
    virtual bool launch() = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    // Called before the drawing surface exists; typically calls setContextAttributes().
    virtual void initContextAttributes() {}
    // A window's title and icon (an image of the asset folder); "" leaves the runner's own.
    virtual std::string windowTitle() const { return {}; }
    virtual std::string windowIcon() const { return {}; }

    // The application being run, or null (none created yet, or it was destroyed).
    static Application* instance();
    // The attributes the runner asks for when it makes the drawing surface.
    static void setContextAttributes(const ContextAttributes& a);
    static ContextAttributes contextAttributes();
};

}  // namespace eng
