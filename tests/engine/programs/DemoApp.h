// A small program on the runner for the platform tests: a screen with a few sprites and actions, a
// touch listener and a back key that log what they get, and a second screen the back key leads to.
#pragma once

#include "engine/platform/Application.h"
#include "engine/scene/Layer.h"

namespace demo {

class DemoScreen : public eng::Layer {
public:
    static DemoScreen* create();
    bool init() override;
    std::string describeClass() const override { return "DemoScreen"; }
};

class DemoSecond : public eng::Layer {
public:
    static DemoSecond* create();
    bool init() override;
    std::string describeClass() const override { return "DemoSecond"; }
};

// Launch: design size from the window's orientation (768 x 1024 portrait), looping music, the
// DemoScreen. Background pauses and mutes; foreground resumes and restores the volumes.
class DemoApp : public eng::Application {
public:
    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;
    void initContextAttributes() override;
};

}  // namespace demo
