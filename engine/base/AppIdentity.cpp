/*
 * Holds one process-wide identity, built from the build's macros on first use; appEnv reads its
 * prefix at each call, so setting a new identity changes which variables later calls look up.
 */
#include "engine/base/AppIdentity.h"

#include <cstdlib>
#include <utility>

#ifndef PP_APP_NAME
#define PP_APP_NAME "app"
#endif
#ifndef PP_APP_ENV_PREFIX
#define PP_APP_ENV_PREFIX "APP"
#endif

namespace eng {

namespace {
AppIdentity& identity() {
    static AppIdentity id{PP_APP_NAME, PP_APP_ENV_PREFIX};
    return id;
}
}  // namespace

void setAppIdentity(AppIdentity id) { identity() = std::move(id); }

const AppIdentity& appIdentity() { return identity(); }

const char* appEnv(const std::string& suffix) {
    const char* v = std::getenv((identity().envPrefix + "_" + suffix).c_str());
    return v != nullptr && *v != '\0' ? v : nullptr;
}

}  // namespace eng
