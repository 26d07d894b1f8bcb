// What the program starts outside itself: a web page in the platform's browser, a helper program.
// Desktop (platform/desktop/): a process started with an argument vector (posix_spawnp, never a
// shell, so no text given here is ever read as a command). Browser (platform/web/): a new tab; no
// helper programs.
#pragma once

#include <string>
#include <vector>

namespace eng {

// Opens `url` outside the program (the desktop's xdg-open, a browser tab). The caller checks the
// address first. 0 once started, else the error number of the failed start.
int openLink(const std::string& url);

// Runs `argv` (argv[0] looked up on PATH) and waits for it: its exit status, -1 when it could not be
// started (always in the browser), -2 when it was ended by a signal.
int runProgram(const std::vector<std::string>& argv);

}  // namespace eng
