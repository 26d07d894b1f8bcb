// Input scripts for scripted runs: one command a line, `#` starts a comment.
//   wait T             advance round(60 T) frames
//   until NAME T       advance until the running screen (the scene's first child) is of class NAME;
//                      failing after T seconds
//   down|move|up|cancel ID X Y
//                      finger ID at design point (X, Y): origin bottom left, design units of the
//                      window, before any layer's own scale
//   back               device back key, pressed and released
//   background, foreground
//   resize W H         window size in pixels
//   screenshot FILE    the current frame as PNG
//   dump FILE          the running scene's node tree as JSON
// Input commands between two waits are delivered in order in the next frame.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/InputEvent.h"

namespace eng {

struct ScriptCommand {
    enum class Op { Wait, Until, Input, Screenshot, Dump };
    Op op = Op::Wait;
    int line = 0;        // 1-based line in the file
    int64_t frames = 0;  // Wait: frames to advance; Until: frames before failing
    double seconds = 0;  // Wait and Until, as written
    std::string text;    // Until: class name; Screenshot and Dump: file
    InputEvent input{InputEvent::Kind::Back};
};

class Script {
public:
    // Parses a whole script. On error returns false and sets `error` to "NAME:LINE: what is wrong".
    static bool parse(const std::string& text, const std::string& name, Script& out, std::string& error);
    static bool load(const std::string& path, Script& out, std::string& error);

    const std::vector<ScriptCommand>& commands() const { return commands_; }
    bool empty() const { return commands_.empty(); }

private:
    std::vector<ScriptCommand> commands_;
};

// What a script plays against: a runner (engine/platform/Runner.h).
class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    // Queues input for the next frame. Touch points are converted to view pixels when delivered.
    virtual void queueInput(const InputEvent& e) = 0;
    virtual bool hasPendingInput() const = 0;
    // Draws the current state and saves it as PNG; false with the null renderer or when the file
    // cannot be written.
    virtual bool saveScreenshot(const std::string& pngPath) = 0;
};

// Plays a script against a runner, one frame at a time.
class ScriptPlayer {
public:
    enum class Next {
        Frame,     // run one frame, then ask again
        Finished,  // the script has run out
        Failed,    // an until timed out (reason() says which)
    };
    // Called before each frame: runs the commands due now (queues input, writes screenshots and
    // dumps) and says whether a frame should run.
    Next beforeFrame(ScriptTarget& runner);
    explicit ScriptPlayer(Script script) : script_(std::move(script)) {}
    const std::string& reason() const { return reason_; }
    // A screenshot or dump that could not be written (the run goes on).
    const std::vector<std::string>& problems() const { return problems_; }

private:
    Script script_;
    size_t next_ = 0;
    int64_t waitLeft_ = 0;
    bool inUntil_ = false;
    int64_t untilLeft_ = 0;
    bool deliveredTail_ = false;
    std::string reason_;
    std::vector<std::string> problems_;
};

// The running screen's class: describeClass() of the running scene's first child ("" when none).
std::string runningScreenName();

}  // namespace eng
