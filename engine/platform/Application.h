// The application base that a runner drives: launch, background, foreground, and the drawing-context
// attributes asked for before the drawing surface is made.
#pragma once

namespace eng {

struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Application {
public:
    Application();
    virtual ~Application();

    // Called once when the engine has started; the first scene is run from here.
    virtual bool launch() = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    // Called before the drawing surface exists; typically calls setContextAttributes().
    virtual void initContextAttributes() {}

    static Application* instance();
    static void setContextAttributes(const ContextAttributes& a);
    static ContextAttributes contextAttributes();
};

}  // namespace eng
