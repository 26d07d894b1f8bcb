// The engine's log in the browser's console, each line at its priority's level.
#pragma once

namespace eng {

// From now on every log line goes to the console: debug and verbose lines at console.debug (hidden
// by the console's default view: the touch lines come one per touch), info at console.info,
// warnings at console.warn, errors and misuse at console.error.
void logToBrowserConsole();

}  // namespace eng
