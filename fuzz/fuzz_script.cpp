// The input script (--script FILE). Parsing any bytes either fails with a message naming the file
// and line, or gives commands whose values are in range.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/diagnostics/CommandLine.h"
#include "engine/diagnostics/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Script script;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!eng::Script::parse(text, "fuzz.txt", script, error)) {
        if (error.rfind("fuzz.txt:", 0) != 0) __builtin_trap();
        return 0;
    }
    for (const eng::ScriptCommand& c : script.commands()) {
        if (c.line < 1 || c.frames < 0 || !std::isfinite(c.seconds) || c.seconds > eng::kMaxSeconds) __builtin_trap();
        if (!std::isfinite(c.input.x) || !std::isfinite(c.input.y)) __builtin_trap();
        if ((c.op == eng::ScriptCommand::Op::Screenshot || c.op == eng::ScriptCommand::Op::Dump) && c.text.empty())
            __builtin_trap();
    }
    return 0;
}
