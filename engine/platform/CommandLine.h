// The runner's command line, shared by every program built on it. Programs add their own options
// and --help lists them all. Unknown options are refused (exit code 2).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace eng {

struct RunOptions {
    bool headless = false;
    uint64_t seed = 1;
    std::optional<double> seconds;
    std::string script;
    std::string trace;
    std::string screenshot;
    std::string record;
    int recordEvery = 6;  // every Nth frame
    int windowWidth = 0, windowHeight = 0;  // 0: default portrait 3:5 size
    std::string data;
    std::string assets;
    std::string renderer;  // "gl", "null" or "" (headless: gl where EGL works)
    bool help = false;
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

    // Parses argv into `out`. On error returns false and sets `error` (naming the option).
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
