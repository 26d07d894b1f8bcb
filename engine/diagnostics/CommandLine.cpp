/*
 * Turns argv into a RunOptions and prints the help text, both from one static table of built-in
 * options followed by the options a program registered. Parsing goes left to right: a name is
 * looked up in the table first and then among the program's own, and its value goes to a string
 * member, a table function or the program's handler. The first failure stops the walk with a
 * message. Once the walk succeeds, the output paths are checked against the file system. Options
 * must be registered before parsing or asking for help, since both read the list as it stands.
 */
#include "engine/diagnostics/CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/base/Numbers.h"

namespace eng {

namespace {

// The lower bound is 1, so zero and negative numbers are refused along with anything above max.
bool parsePositiveInt(const std::string& s, int& out, int max) { return parseInteger(s, 1, max, out); }

// Each row sets either apply or path. The parser tests path first, because apply is null in those
// rows and must not be called.
struct Builtin {
    const char* name;
    const char* valueName;  // null: a flag
    const char* help;
    bool (*apply)(RunOptions&, const std::string&);
    std::string RunOptions::*path = nullptr;  // instead of `apply`: a file or folder name, not empty
};

// A window (and the headless frame, and each screenshot) is drawn into a buffer of its size: 8192 a
// side and 4096 x 4096 pixels in all (64 MB a buffer) are more than any screen a child holds.
constexpr int kMaxWindowSide = 8192;
constexpr long long kMaxWindowPixels = 4096LL * 4096;

// Row order is also the order in the help text. The lambdas capture nothing, which lets them
// convert to the plain function pointer in Builtin.
const Builtin kBuiltins[] = {
    {"--headless", nullptr, "run without a window on the virtual clock",
     [](RunOptions& o, const std::string&) {
         o.headless = true;
         return true;
     }},
    {"--seed", "N", "seed of the random streams (default 1)",
     [](RunOptions& o, const std::string& v) { return parseUnsigned(v, 0, UINT64_MAX, o.seed); }},
    {"--seconds", "T", "end the run after T seconds of virtual time",
     [](RunOptions& o, const std::string& v) {
         // Parsed into a local first, so o.seconds stays unset when the value is refused.
         double t = 0;
         if (!parseSeconds(v, t)) return false;
         o.seconds = t;
         return true;
     }},
    {"--script", "FILE", "play the input script FILE", nullptr, &RunOptions::script},
    {"--trace", "FILE", "write the run trace (JSON lines) to FILE", nullptr, &RunOptions::trace},
    {"--screenshot", "FILE", "save the last frame as a PNG file at the end", nullptr, &RunOptions::screenshot},
    {"--record", "DIR", "save every 6th frame (or every Nth, --record-every) as a PNG file in DIR", nullptr,
     &RunOptions::record},
    {"--record-every", "N", "with --record, save every Nth frame (default 6)",
     [](RunOptions& o, const std::string& v) { return parsePositiveInt(v, o.recordEvery, 1000000); }},
    {"--window", "WxH", "window size in pixels at launch (default: portrait 3:5)",
     [](RunOptions& o, const std::string& v) {
         // Splits at the first 'x': "800x600" gives "800" and "600". The pixel limit is tested
         // only after both sides have passed their own, so 8192x2048 (exactly 16777216 pixels) is
         // accepted and 8192x4096 is refused.
         size_t x = v.find('x');
         if (x == std::string::npos) return false;
         return parsePositiveInt(v.substr(0, x), o.windowWidth, kMaxWindowSide) &&
                parsePositiveInt(v.substr(x + 1), o.windowHeight, kMaxWindowSide) &&
                static_cast<long long>(o.windowWidth) * o.windowHeight <= kMaxWindowPixels;
     }},
    {"--data", "DIR", "folder of the saved settings (default: the user's data folder)", nullptr, &RunOptions::data},
    {"--assets", "DIR", "folder searched first for images, sounds and particle files", nullptr, &RunOptions::assets},
    {"--renderer", "gl|null", "drawing backend (headless default: gl where EGL works)",
     [](RunOptions& o, const std::string& v) {
         if (v != "gl" && v != "null") return false;
         o.renderer = v;
         return true;
     }},
    {"--help", nullptr, "print this help and exit",
     [](RunOptions& o, const std::string&) {
         o.help = true;
         return true;
     }},
    {"--version", nullptr, "print the program's name and version and exit",
     [](RunOptions& o, const std::string&) {
         o.version = true;
         return true;
     }},
};

const Builtin* findBuiltin(const std::string& name) {
    for (const Builtin& b : kBuiltins)
        if (name == b.name) return &b;
    return nullptr;
}

// Files the run writes only at its end, or every time a setting changes, are checked before it
// starts: a run that cannot write them would otherwise play to the end for nothing. Only looked at
// (stat and access), never created here.
bool isFolder(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "out/a.png" gives "out", "a.png" gives "." and "/a.png" gives "/", where cutting at the slash
// would leave an empty path.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool checkWrittenPaths(const RunOptions& o, std::string& error) {
    struct stat st {};
    // A data path that does not exist yet passes; only an existing non-folder is refused.
    if (!o.data.empty() && ::stat(o.data.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        error = "bad value '" + o.data + "' for option --data: not a folder";
        return false;
    }
    if (!o.screenshot.empty()) {
        const std::string folder = folderOf(o.screenshot);
        if (::stat(o.screenshot.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            error = "bad value '" + o.screenshot + "' for option --screenshot: not a file";
            return false;
        }
        // The folder must be writable even when the file already exists, and an existing file must
        // be writable too.
        if (!isFolder(folder) || ::access(folder.c_str(), W_OK) != 0 ||
            (::stat(o.screenshot.c_str(), &st) == 0 && ::access(o.screenshot.c_str(), W_OK) != 0)) {
            error = "bad value '" + o.screenshot + "' for option --screenshot: cannot be written (the folder " +
                    folder + " is missing or not writable)";
            return false;
        }
    }
    return true;
}

}  // namespace

bool parseSeconds(const std::string& s, double& out) { return parseReal(s, 0.0, kMaxSeconds, out); }

// The null last member is what marks the option as a flag for both parsing and help.
void CommandLine::addFlag(const std::string& name, const std::string& help, std::function<void()> onSet) {
    opts_.push_back({name, "", help, std::move(onSet), nullptr});
}

void CommandLine::addValue(const std::string& name, const std::string& valueName, const std::string& help,
                           std::function<bool(const std::string&)> onValue) {
    opts_.push_back({name, valueName, help, nullptr, std::move(onValue)});
}

// Nothing is rolled back on failure: handlers already called and members already written keep
// their effect. When a built-in option is repeated, the last value wins.
bool CommandLine::parse(int argc, char** argv, RunOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        // A null entry becomes an empty string, which is then refused as an unexpected argument.
        std::string arg = argv[i] ? argv[i] : "";
        std::string name = arg, value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            // Only the first '=' separates, so "--trace=a=b" names the file "a=b".
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                inlineValue = true;
            }
        } else {
            error = "unexpected argument '" + arg + "'";
            return false;
        }

        const Builtin* builtin = findBuiltin(name);
        const Opt* own = nullptr;
        if (!builtin) {
            // There is no early exit, so the last of several options registered under one name is
            // used. One that shares a built-in's name is never reached.
            for (const Opt& o : opts_)
                if (o.name == name) own = &o;
            if (!own) {
                error = "unknown option " + name;
                return false;
            }
        }
        bool takesValue = builtin ? builtin->valueName != nullptr : static_cast<bool>(own->value);
        if (!takesValue) {
            // Tests inlineValue rather than the value's text, so "--headless=" is refused as well.
            if (inlineValue) {
                error = "option " + name + " takes no value";
                return false;
            }
        } else if (!inlineValue) {
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value (" +
                        (builtin ? std::string(builtin->valueName) : own->valueName) + ")";
                return false;
            }
            // The next argument is taken as it is, even when it starts with "--", and is skipped
            // by the loop.
            value = argv[++i];
        }

        bool ok = true;
        if (builtin && builtin->path) {
            out.*(builtin->path) = value;
            ok = !value.empty();
        } else if (builtin) {
            ok = builtin->apply(out, value);
        } else if (own->value) {
            ok = own->value(value);
        } else if (own->flag) {
            // Reached only with a handler set, as calling an empty std::function throws.
            own->flag();
        }
        if (!ok) {
            error = "bad value '" + value + "' for option " + name;
            return false;
        }
    }
    // Checked after the loop so that only the final paths count, not ones a later option replaced.
    return checkWrittenPaths(out, error);
}

std::string CommandLine::helpText(const std::string& program) const {
    struct Line {
        std::string left, help;
    };
    std::vector<Line> lines;
    for (const Builtin& b : kBuiltins)
        lines.push_back({std::string(b.name) + (b.valueName ? std::string(" ") + b.valueName : ""), b.help});
    for (const Opt& o : opts_)
        lines.push_back(
            {o.name + (o.value ? " " + (o.valueName.empty() ? std::string("VALUE") : o.valueName) : ""), o.help});
    // The widest left column sets the padding, so the subtraction below cannot wrap. With the
    // built-ins alone the widest is "--renderer gl|null" at 18, and "--seed N" at 8 gets 18 - 8 +
    // 2 = 12 spaces.
    size_t width = 0;
    for (const Line& l : lines) width = std::max(width, l.left.size());
    std::string text = "Usage: " + program + " [options]\n\nOptions:\n";
    for (const Line& l : lines) {
        text += "  " + l.left + std::string(width - l.left.size() + 2, ' ') + l.help + "\n";
    }
    text +=
        "\nA headless run ends when its script has run out or --seconds is reached. Exit codes: 0 done,\n"
        "1 a failed script 'until' (or the program's own failure), 2 a bad command line or script.\n";
    return text;
}

}  // namespace eng
