// The command line: the input is split at NUL bytes into arguments and parsed with the runner's
// options and a program's own (a flag and a checked value, as the game adds them). A refusal names
// what was wrong; an acceptance gives values in their documented ranges.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/diagnostics/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"pan-and-plate"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (!current.empty()) args.push_back(current);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    eng::CommandLine cl;
    bool autoplay = false;
    int level = 0;
    cl.addFlag("--autoplay", "a bot plays", [&] { autoplay = true; });
    cl.addValue("--level", "N", "the level, 1 to 4", [&](const std::string& v) {
        if (v.size() != 1 || v[0] < '1' || v[0] > '4') return false;
        level = v[0] - '0';
        return true;
    });
    cl.setEndsRun([&] { return autoplay; });
    eng::RunOptions options;
    std::string error;
    if (!cl.parse(static_cast<int>(args.size()), argv.data(), options, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (options.seconds &&
        (!std::isfinite(*options.seconds) || *options.seconds < 0 || *options.seconds > eng::kMaxSeconds))
        __builtin_trap();
    if (options.windowWidth < 0 || options.windowHeight < 0 || options.recordEvery < 1) __builtin_trap();
    if (level < 0 || level > 4) __builtin_trap();
    (void)cl.helpText("pan-and-plate");
    (void)cl.programEndsRun();
    return 0;
}
