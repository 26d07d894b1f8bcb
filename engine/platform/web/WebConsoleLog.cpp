/*
 * Routes engine log lines to the browser console: once installed as the log writer, toConsole
 * passes each line to Emscripten with flags chosen from its priority.
 */
#include "engine/platform/web/WebConsoleLog.h"

#include <emscripten.h>

#include "engine/base/Log.h"

namespace eng {

namespace {

int consoleLevel(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose:
        case LogPriority::Debug: return EM_LOG_CONSOLE | EM_LOG_DEBUG;
        case LogPriority::Info: return EM_LOG_CONSOLE | EM_LOG_INFO;
        case LogPriority::Warn: return EM_LOG_CONSOLE | EM_LOG_WARN;
        case LogPriority::Error:
        case LogPriority::Misuse: return EM_LOG_CONSOLE | EM_LOG_ERROR;
    }
    return EM_LOG_CONSOLE;
}

// The line is an argument, not the format, so percent signs in it print unchanged.
void toConsole(const char* line, LogPriority priority) { emscripten_log(consoleLevel(priority), "%s", line); }

}  // namespace

void logToBrowserConsole() { setLogWriter(toConsole); }

}  // namespace eng
