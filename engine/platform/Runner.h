// Runners drive the application: the headless runner (virtual clock, scripted input, GL through EGL
// or the null renderer) and the SDL2 window runner. Both expose step() so any main loop can drive
// them. runMain() is the whole program: parse the command line, pick a runner, launch, run, exit.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/diagnostics/CommandLine.h"
#include "engine/diagnostics/Script.h"
#include "engine/input/InputEvent.h"

namespace eng {

class Application;

// A runner is what a script plays against (queueInput, hasPendingInput, saveScreenshot: see
// ScriptTarget) that also runs the frames.
class Runner : public ScriptTarget {
public:
    // Runs one frame: the scene manager's frame with the input queued so far delivered in it, in
    // order; then audio, the program's per-frame hook, and drawing when rendering is on.
    virtual void step() = 0;
};

// The runner in use (during runMain, or a TestRunner's), else null. Bots queue input through it.
Runner* activeRunner();

// What a program adds to the runner.
struct ProgramHooks {
    // Adds the program's own options to the parser (and to --help).
    std::function<void(CommandLine&)> addOptions;
    // After parsing and setting up the store, audio and assets; before the application is created.
    std::function<void(const RunOptions&)> beforeLaunch;
    // Runs after each frame's update, before drawing; input it queues is delivered in the next
    // frame. Return false to end the run with exit status `status`.
    std::function<bool(int& status)> everyFrame;
};

// Exit codes: 0 success, 1 a failed script `until` (or a program's own failure), 2 bad command line
// or script.
int runMain(int argc, char** argv, std::function<Application*()> makeApp, ProgramHooks hooks = {});

// Requests the end of the run after the current frame, writing the "exit" trace line (status,
// reason) at once. Only the first request counts.
void requestExit(int status, const std::string& reason);
// Whether an end was requested (requestExit or the scene manager's end()), and with what status.
bool exitRequested();
int requestedExitStatus();
// Forgets a request (a new run in the same process: tests).
void resetExitRequest();

}  // namespace eng
