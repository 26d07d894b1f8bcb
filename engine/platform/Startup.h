// The start-up every runner shares, so the desktop (runMain), the browser (runWebMain) and every
// other program built on the engine get the same engine services in the same order: the asset
// folder given, the store, the random seed, the exit request cleared, the trace file, log lines and
// scene changes into the trace, and the audio backend behind the tracing audio engine. And the end
// of a run, which undoes them.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace eng {

class AudioEngine;
struct RunOptions;

// Starts the services for a run with `options` (its data folder "" is the store's default folder).
// `openDevice` opens the platform's audio backend once the trace is listening (what it logs is
// traced); null, or a null result, plays silently. False, with `error` naming the file, when the
// trace file cannot be written.
bool startServices(const RunOptions& options, const std::function<std::unique_ptr<AudioEngine>()>& openDevice,
                   std::string& error);
// Ends a run started by startServices: silent audio, the log sink removed, the trace closed.
void stopServices();

// Trace plumbing (startServices and the test runner): log lines become "log" events, scene changes
// "scene" events. Returns the log sink's id (removeLogSink). A scene change also gives the heap's
// free pages back to the system (Memory.h).
int installTraceLogSink();
void watchSceneChanges();

}  // namespace eng
