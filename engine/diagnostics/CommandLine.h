// The runner's command line, shared by every program built on it. Programs add their own options
// and --help lists them all. Unknown options, missing or malformed values and stray arguments are
// refused with a message naming them (exit code 2). `--name VALUE` and `--name=VALUE` both work.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace eng {

// Longest time accepted by --seconds and the script's wait and until (a year of virtual time).
constexpr double kMaxSeconds = 365.0 * 24 * 3600;
// Parses a non-negative, finite number of seconds up to kMaxSeconds.
bool parseSeconds(const std::string& s, double& out);

struct RunOptions {
    bool headless = false;
    uint64_t seed = 1;
    std::optional<double> seconds;
    std::string script;
    std::string trace;
    std::string screenshot;
    std::string record;
    int recordEvery = 6;                    // every Nth frame
    int windowWidth = 0, windowHeight = 0;  // pixels; 0: the default portrait 3:5 size
    std::string data;                       // "": KeyValueStore::defaultFolder()
    std::string assets;                     // searched before the default asset folders
    std::string renderer;                   // "gl", "null" or "" (headless: gl where EGL works)
    bool help = false;
    bool version = false;  // --version: print the program's name and version and exit
};

class CommandLine {
public:
    // An option of the program's own: `--name` (flag) or `--name VALUE`.
    void addFlag(const std::string& name, const std::string& help, std::function<void()> onSet);
    void addValue(const std::string& name, const std::string& valueName, const std::string& help,
                  std::function<bool(const std::string&)> onValue);
    // Whether any program option given ends the run by itself (like --autoplay).
    void setEndsRun(std::function<bool()> fn) { endsRun_ = std::move(fn); }
    bool programEndsRun() const { return endsRun_ && endsRun_(); }

    // Parses argv into `out`; program options call their handlers as they are met. On error
    // returns false and sets `error` (naming the option or argument).
    bool parse(int argc, char** argv, RunOptions& out, std::string& error);
    std::string helpText(const std::string& program) const;

private:
    struct Opt {
        std::string name, valueName, help;
        std::function<void()> flag;
        std::function<bool(const std::string&)> value;
    };
    std::vector<Opt> opts_;
    std::function<bool()> endsRun_;
};

}  // namespace eng
