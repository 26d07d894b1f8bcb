// The page's host for the game's four host methods: the overlay host's overlays (rewarded video,
// advertisement card, the parental gate before a link), drawn by the engine on the canvas, with web
// pages opened by the browser in a new tab (http and https only, without access back to the game).
#pragma once

#include <string>

#include "overlayhost/OverlayHost.h"

namespace web {

// Installs the host; `mode` as the desktop's --ads, `language` the parental gate's (a code of
// host::gateLanguages()).
host::OverlayHost& installPageHost(host::AdMode mode, const std::string& language);

// The address the page was asked to open last (tests), "" before any.
const std::string& lastOpenedUrl();

}  // namespace web
