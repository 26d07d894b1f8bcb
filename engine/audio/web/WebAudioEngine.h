// The browser's audio backend (web build only): the browser decodes the MP3 files and Web Audio
// mixes them. Handles and voice lifetimes follow the same voice table as the desktop mixer (32
// voices); pitch sets the playback rate (0.5 to 2), pan runs from -1 (left) to 1 (right), a voice's
// loudness is gain * effects volume, and volumes apply at once. Every sound file of the asset folder
// is decoded in the background when the engine starts; an effect asked for before its file is
// decoded starts when it is, unless stopped first, and counts as playing meanwhile. A missing file
// is logged once by name and plays as silence; a file the browser cannot decode is reported once on
// the page's console and plays as silence.
//
// Browsers start audio only after a touch, click or key: the engine resumes its audio context at
// the first one (unless the game is paused in the background).
#pragma once

#include <memory>

#include "engine/audio/AudioEngine.h"

namespace eng {

// Null when the browser has no Web Audio.
std::unique_ptr<AudioEngine> createWebAudioEngine();

}  // namespace eng
