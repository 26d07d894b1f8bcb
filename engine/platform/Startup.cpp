/*
 * Holds the process-wide state of a run: the exit request that runners poll, and the id of the log
 * sink feeding the trace. startServices sets the services up in a fixed order and stopServices
 * takes audio, sink and trace down again. In between, log lines and scene changes reach the trace
 * as events. The state is global, so one run at a time can be active.
 */
#include "engine/platform/Startup.h"

#include <utility>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/diagnostics/CommandLine.h"
#include "engine/diagnostics/Script.h"
#include "engine/diagnostics/Trace.h"
#include "engine/diagnostics/TracingAudioEngine.h"
#include "engine/platform/Memory.h"
#include "engine/platform/Runner.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"

namespace eng {

// ---- Exit requests --------------------------------------------------------------------------------

namespace {
struct ExitRequest {
    bool requested = false;
    int status = 0;
};
ExitRequest g_exit;
}  // namespace

void requestExit(int status, const std::string& reason) {
    // The first request wins: after requestExit(3, ...), a later requestExit(0, ...) leaves the
    // status at 3 and writes no second event.
    if (g_exit.requested) return;
    g_exit = {true, status};
    trace(TraceEvent("exit").integer("status", status).str("reason", reason));
    // Flushed at once, so the exit event does not depend on stopServices closing the trace later.
    Trace::instance().flush();
}

bool exitRequested() { return g_exit.requested; }
int requestedExitStatus() { return g_exit.status; }
void resetExitRequest() { g_exit = {}; }

// ---- Trace plumbing -------------------------------------------------------------------------------

namespace {

const char* priorityName(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose: return "verbose";
        case LogPriority::Debug: return "debug";
        case LogPriority::Info: return "info";
        case LogPriority::Warn: return "warn";
        case LogPriority::Error: return "error";
        case LogPriority::Misuse: return "misuse";
    }
    return "info";
}

void traceLogLine(void*, const char* text, const char* tag, LogPriority priority, bool platform) {
    if (!Trace::instance().isActive()) return;
    TraceEvent e("log");
    e.str("text", text ? text : "");
    // Platform lines carry their tag and priority; the engine's own lines name a priority only
    // when it is misuse.
    if (platform)
        e.str("tag", tag ? tag : "").str("priority", priorityName(priority));
    else if (priority == LogPriority::Misuse)
        e.str("priority", priorityName(priority));
    trace(e);
}

}  // namespace

int installTraceLogSink() { return addLogSink(&traceLogLine, nullptr); }

void watchSceneChanges() {
    // This assignment replaces any handler set before it.
    SceneManager::instance().onSceneChanged = [](Scene*) {
        trace(TraceEvent("scene").str("name", runningScreenName()));
        returnFreedMemoryToTheSystem();
    };
}

// ---- The services of a run --------------------------------------------------------------------

namespace {
int g_sink = 0;
}  // namespace

bool startServices(const RunOptions& options, const std::function<std::unique_ptr<AudioEngine>()>& openDevice,
                   std::string& error) {
    if (!options.assets.empty()) prependAssetFolder(options.assets);
    returnPictureMemoryToTheSystem();
    setStore(std::make_unique<KeyValueStore>(options.data.empty() ? KeyValueStore::defaultFolder() : options.data));
    seedRandom(options.seed);
    // The request outlives a run in its global, so a leftover one would end the next run at its
    // first check.
    resetExitRequest();
    // On failure this returns before the sink, the scene handler and the audio engine are
    // installed.
    if (!options.trace.empty() && !Trace::instance().open(options.trace)) {
        error = "cannot write the trace file " + options.trace;
        return false;
    }
    g_sink = installTraceLogSink();
    watchSceneChanges();
    std::unique_ptr<AudioEngine> device = openDevice ? openDevice() : nullptr;
    setAudioEngine(std::make_unique<TracingAudioEngine>(device ? std::move(device) : createSilentAudioEngine()));
    return true;
}

void stopServices() {
    // Audio is swapped while the sink and the trace still work, so anything logged during the swap
    // is recorded.
    setAudioEngine(createSilentAudioEngine());
    removeLogSink(g_sink);
    g_sink = 0;
    Trace::instance().close();
}

}  // namespace eng
