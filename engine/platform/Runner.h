// Runners drive the application: the headless runner (virtual clock, scripted input, GL through EGL
// or the null renderer) and the SDL2 window runner. Both expose step() so any main loop can drive
// them. runMain() is the whole program: parse the command line, pick a runner, launch, run, exit.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/CommandLine.h"

namespace eng {

class Application;

// One scripted or injected input event, in design points for touches (origin bottom left).
struct InputEvent {
    enum class Kind { Down, Move, Up, Cancel, Back, Background, Foreground, Resize };
    Kind kind;
    int id = 0;
    float x = 0, y = 0;  // design point; for Resize: window pixels
};

class Runner {
public:
    virtual ~Runner() = default;
    // Runs one frame: input queued so far is delivered in it.
    virtual void step() = 0;
    virtual void queueInput(const InputEvent& e) = 0;
    // Design point to view pixels (what a finger at that point would report).
    virtual bool saveScreenshot(const std::string& pngPath) = 0;
};

// Called by a program at any time (the autoplay bot): the runner in use, valid during runMain.
Runner* activeRunner();

// A program hook: runs each frame before input delivery (bots queue input here). Return false to
// end the run with exit status `status`.
struct ProgramHooks {
    std::function<void(CommandLine&)> addOptions;
    std::function<void(const RunOptions&)> beforeLaunch;
    std::function<bool(int& status)> everyFrame;
};

// Exit codes: 0 success, 1 a failed script `until` (or a program's own failure), 2 bad command line.
int runMain(int argc, char** argv, std::function<Application*()> makeApp, ProgramHooks hooks = {});

// Requests the end of the run with an "exit" trace line (status, reason).
void requestExit(int status, const std::string& reason);

}  // namespace eng
