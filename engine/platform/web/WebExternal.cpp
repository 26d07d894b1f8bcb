#include <emscripten.h>

#include <cerrno>

#include "engine/platform/External.h"

// clang-format off
EM_JS(void, pp_open_url, (const char* url), {
    var w = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    if (w) w.opener = null;
});
// clang-format on

namespace eng {

int openLink(const std::string& url) {
    pp_open_url(url.c_str());
    return 0;
}

// A page starts no programs.
int runProgram(const std::vector<std::string>&) { return -1; }

}  // namespace eng
