#include "apps/web/PageHost.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, pp_open_url, (const char* url), {
    var w = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    if (w) w.opener = null;
});
// clang-format on

namespace web {

namespace {
std::string g_lastUrl;
}

const std::string& lastOpenedUrl() { return g_lastUrl; }

host::OverlayHost& installPageHost(host::AdMode mode) {
    host::OverlayHost::Options o;
    o.mode = mode;
    o.headless = false;
    // The host has checked the address (http or https, nothing else) and passed the gate.
    o.opener = [](const std::string& url) {
        g_lastUrl = url;
        pp_open_url(url.c_str());
    };
    return host::installOverlayHost(o);
}

}  // namespace web
