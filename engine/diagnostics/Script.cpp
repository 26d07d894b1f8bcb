/*
 * Parses script text into a list of commands and plays that list back one frame at a time. load
 * reads a file and passes its text to parse, which checks the arguments of every command, so a
 * malformed script is refused before anything plays. beforeFrame picks up at next_ on each call,
 * carries out commands that take no time at once, and returns Frame whenever a wait or an until
 * needs a frame to pass. Times are turned into frame counts at 60 a second during parsing, so
 * playback counts frames and reads no clock.
 */
#include "engine/diagnostics/Script.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/base/Numbers.h"
#include "engine/diagnostics/CommandLine.h"
#include "engine/diagnostics/NodeDump.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace eng {

namespace {

// What separates words and is trimmed from line ends: every C-locale space character, so that a line
// of vertical tabs or form feeds is as empty to the splitter as it is to the trimmer.
constexpr const char* kSpace = " \t\r\n\v\f";

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(kSpace);
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(kSpace);
    return s.substr(a, b - a + 1);
}

// Runs of separators count as one, so no empty words come out. After the last word `a` becomes
// npos, and searching from there finds nothing, which ends the loop.
std::vector<std::string> splitWords(const std::string& s) {
    std::vector<std::string> words;
    for (size_t a = s.find_first_not_of(kSpace); a != std::string::npos; a = s.find_first_not_of(kSpace, a)) {
        const size_t b = s.find_first_of(kSpace, a);
        words.push_back(s.substr(a, b == std::string::npos ? std::string::npos : b - a));
        a = b;
    }
    return words;
}

// Design points reach far outside the window only by mistake.
bool parsePoint(const std::string& s, float& out) { return parseReal(s, -1e7f, 1e7f, out); }

bool parseInt(const std::string& s, int& out, int min, int max) { return parseInteger(s, min, max, out); }

}  // namespace

// `out` is emptied first and filled line by line, so after an error it holds the commands before
// the bad line.
bool Script::parse(const std::string& text, const std::string& name, Script& out, std::string& error) {
    out.commands_.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // A '#' starts a comment wherever it stands, so a file name in a script cannot contain
        // one.
        size_t hash = raw.find('#');
        // Trimming also drops the '\r' of Windows line ends, which load keeps by reading in binary
        // mode.
        std::string line = trim(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (line.empty()) continue;

        const std::vector<std::string> w = splitWords(line);
        if (w.empty()) continue;
        const std::string& cmd = w[0];
        // Returns false so that a check can report and leave parse in one statement.
        auto fail = [&](const std::string& what) {
            error = name + ":" + std::to_string(lineNo) + ": " + what + " in '" + line + "'";
            return false;
        };
        // Takes the text after the command instead of w[1], so that file names may contain spaces:
        // "dump my tree.json" gives "my tree.json". The line is already trimmed, so the command
        // sits at its very start.
        auto rest = [&]() { return trim(line.substr(cmd.size())); };

        ScriptCommand c;
        c.line = lineNo;
        if (cmd == "wait") {
            if (w.size() != 2 || !parseSeconds(w[1], c.seconds)) return fail("'wait' needs one time in seconds");
            c.op = ScriptCommand::Op::Wait;
            // Rounds to the nearest frame: 0.5 s is 30 frames, 0.01 s (0.6) is 1, and 0.008 s
            // (0.48) is none. The kMaxSeconds limit keeps the count far inside int64_t.
            c.frames = std::llround(c.seconds * 60.0);
        } else if (cmd == "until") {
            if (w.size() != 3 || !parseSeconds(w[2], c.seconds))
                return fail("'until' needs a class name and a time limit in seconds");
            c.op = ScriptCommand::Op::Until;
            c.text = w[1];
            c.frames = std::llround(c.seconds * 60.0);
        } else if (cmd == "down" || cmd == "move" || cmd == "up" || cmd == "cancel") {
            c.op = ScriptCommand::Op::Input;
            c.input.kind = cmd == "down"   ? InputEvent::Kind::Down
                           : cmd == "move" ? InputEvent::Kind::Move
                           : cmd == "up"   ? InputEvent::Kind::Up
                                           : InputEvent::Kind::Cancel;
            if (w.size() != 4 || !parseInt(w[1], c.input.id, 0, 1000000) || !parsePoint(w[2], c.input.x) ||
                !parsePoint(w[3], c.input.y))
                return fail("'" + cmd + "' needs a finger id (0 or more) and a design point X Y");
        } else if (cmd == "back" || cmd == "background" || cmd == "foreground") {
            if (w.size() != 1) return fail("'" + cmd + "' takes no arguments");
            c.op = ScriptCommand::Op::Input;
            c.input.kind = cmd == "back"         ? InputEvent::Kind::Back
                           : cmd == "background" ? InputEvent::Kind::Background
                                                 : InputEvent::Kind::Foreground;
        } else if (cmd == "resize") {
            int width = 0, height = 0;
            if (w.size() != 3 || !parseInt(w[1], width, 1, 16384) || !parseInt(w[2], height, 1, 16384))
                return fail("'resize' needs a window width and height in pixels");
            c.op = ScriptCommand::Op::Input;
            c.input.kind = InputEvent::Kind::Resize;
            // A resize carries its width and height in x and y. Whole numbers up to 16384 are
            // exact in a float.
            c.input.x = static_cast<float>(width);
            c.input.y = static_cast<float>(height);
        } else if (cmd == "screenshot" || cmd == "dump") {
            if (w.size() < 2) return fail("'" + cmd + "' needs a file name");
            c.op = cmd == "screenshot" ? ScriptCommand::Op::Screenshot : ScriptCommand::Op::Dump;
            c.text = rest();
        } else {
            return fail("unknown command '" + cmd + "'");
        }
        out.commands_.push_back(std::move(c));
    }
    return true;
}

bool Script::load(const std::string& path, Script& out, std::string& error) {
    // A folder opens like a file here and then reads as nothing, which would play an empty script.
    std::error_code ec;
    // The error_code form does not throw. For a path that does not exist it returns false, and the
    // failed open below reports it.
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read script " + path + ": it is a folder, not a file";
        return false;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read script " + path;
        return false;
    }
    std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    if (f.bad()) {
        error = "cannot read script " + path + ": read error";
        return false;
    }
    return parse(text, path, out, error);
}

std::string runningScreenName() {
    Scene* scene = SceneManager::instance().getRunningScene();
    if (!scene || scene->getChildren().empty()) return {};
    return scene->getChildren().front()->describeClass();
}

// Loops until a frame is needed or the script ends. A running wait comes first, then a running
// until, then the next command, so several commands can run within one call.
ScriptPlayer::Next ScriptPlayer::beforeFrame(ScriptTarget& runner) {
    const auto& cmds = script_.commands();
    for (;;) {
        // A wait of N frames returns Frame N times, and the call after that goes on with the next
        // command. A wait of 0 costs no frame.
        if (waitLeft_ > 0) {
            --waitLeft_;
            return Next::Frame;
        }
        if (inUntil_) {
            const ScriptCommand& c = cmds[next_];
            // The screen is checked before the limit, so one that appears in the last allowed
            // frame still counts. With a limit of 1 s, 60 frames run and the 61st check is the
            // last; with 0 s the screen must already be there.
            if (runningScreenName() == c.text) {
                inUntil_ = false;
                ++next_;
                continue;
            }
            if (untilLeft_ <= 0) {
                std::ostringstream r;
                r << "line " << c.line << ": until " << c.text << " timed out after " << c.seconds << " s";
                reason_ = r.str();
                return Next::Failed;
            }
            --untilLeft_;
            return Next::Frame;
        }
        if (next_ >= cmds.size()) {
            // Input after the last wait still takes effect: one more frame delivers it.
            if (!deliveredTail_ && runner.hasPendingInput()) {
                // Set once so that the script gets a single extra frame, even if input is still
                // pending after it.
                deliveredTail_ = true;
                return Next::Frame;
            }
            return Next::Finished;
        }
        const ScriptCommand& c = cmds[next_];
        switch (c.op) {
            case ScriptCommand::Op::Wait:
                // waitLeft_ alone carries the wait from here, so next_ can move on at once.
                waitLeft_ = c.frames;
                ++next_;
                break;
            case ScriptCommand::Op::Until:
                // next_ stays on this command while it runs, because the checks above read its
                // class name, line and time from there. It moves on when the screen matches.
                inUntil_ = true;
                untilLeft_ = c.frames;
                break;
            case ScriptCommand::Op::Input:
                runner.queueInput(c.input);
                ++next_;
                break;
            case ScriptCommand::Op::Screenshot:
                // Input queued by the commands just before this one waits for the next frame, so
                // the picture does not show its effect yet. A wait in between lets it arrive.
                if (!runner.saveScreenshot(c.text)) problems_.push_back("screenshot " + c.text + " not written");
                ++next_;
                break;
            case ScriptCommand::Op::Dump:
                if (!writeNodeDump(c.text)) problems_.push_back("cannot write dump " + c.text);
                ++next_;
                break;
        }
    }
}

}  // namespace eng
