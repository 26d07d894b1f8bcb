#include "apps/web/PageHost.h"

#include "engine/platform/External.h"

namespace web {

namespace {
std::string g_lastUrl;
}

const std::string& lastOpenedUrl() { return g_lastUrl; }

host::OverlayHost& installPageHost(host::AdMode mode, const std::string& language) {
    host::OverlayHost::Options o;
    o.mode = mode;
    o.language = language;
    o.headless = false;
    // The host has checked the address (http or https, nothing else) and passed the gate.
    o.opener = [](const std::string& url) {
        g_lastUrl = url;
        eng::openLink(url);
    };
    return host::installOverlayHost(o);
}

}  // namespace web
