// The browser build's stand-in for the XML library header: the engine's XML readers include this
// name, and here it resolves to the reader of web/xml (see XmlReader.h for what it reads).
#pragma once

#include "engine/plist/XmlReader.h"

namespace pugi = webxml;
