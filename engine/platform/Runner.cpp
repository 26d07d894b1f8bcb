/*
 * Carries a program from its command line to its exit status. Bad options or an unusable script
 * return before services start; after that the application is made, then a headless or window
 * runner, and one shared lambda, advance(), runs each frame for both. Whatever ends the run goes
 * through requestExit(), which the loops poll and the final status is read from. Teardown runs in
 * a fixed order, also when no window could be opened.
 */
#include "engine/platform/Runner.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/audio/AudioEngine.h"
#include "engine/base/AppIdentity.h"
#include "engine/base/Log.h"
#include "engine/diagnostics/Script.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/platform/Startup.h"
#include "engine/platform/sdl/SdlRunner.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"

namespace eng {

// ---- runMain --------------------------------------------------------------------------------------

namespace {

constexpr int kHeadlessWidth = 480, kHeadlessHeight = 800;

// Returns the exit code for a bad command line, so callers can print and leave in one statement.
int refuse(const std::string& program, const std::string& message) {
    std::fprintf(stderr, "%s: %s (see --help)\n", program.c_str(), message.c_str());
    return 2;
}

void note(const std::string& program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
}

}  // namespace

int runMain(int argc, char** argv, std::function<Application*()> makeApp, ProgramHooks hooks) {
    // Only the file name goes into messages: "/opt/bin/game" becomes "game". An empty argument
    // vector falls back to a fixed word.
    const std::string program =
        argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : std::string("program");

    // ---- Command line and script: refused with exit code 2 before anything starts.
    CommandLine cl;
    // Must come before parse(), which refuses options it does not know, and before helpText(),
    // which lists them.
    if (hooks.addOptions) hooks.addOptions(cl);
    RunOptions opt;
    std::string error;
    if (!cl.parse(argc, argv, opt, error)) return refuse(program, error);
    if (opt.help) {
        std::fputs(cl.helpText(program).c_str(), stdout);
        return 0;
    }
    if (opt.version) {
        const AppIdentity& id = appIdentity();
        std::printf("%s %s\n", id.name.c_str(), id.version.empty() ? "(no version)" : id.version.c_str());
        return 0;
    }
    Script script;
    const bool hasScript = !opt.script.empty();
    if (hasScript && !Script::load(opt.script, script, error)) return refuse(program, error);
    // Nobody can close a window here, so something has to end the loop: a script, a time limit or
    // one of the program's own options.
    if (opt.headless && !hasScript && !opt.seconds && !cl.programEndsRun())
        return refuse(program, "a headless run needs --script FILE or --seconds T to end");
    if (!opt.record.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(opt.record, ec);
        // The error code is tested rather than the return value, which is also false when the
        // folder already exists.
        if (ec) return refuse(program, "cannot create the --record folder " + opt.record + ": " + ec.message());
    }

    // ---- Engine services. Headless runs are silent: CI machines have no sound card, and the silent
    // backend keeps the same handles and voice lifetimes as the mixer. A window plays through
    // SDL2_mixer when a device opens.
    auto openDevice = [&opt]() -> std::unique_ptr<AudioEngine> {
        if (opt.headless) return nullptr;
        std::unique_ptr<AudioEngine> mixer = createMixerAudioEngine();
        if (!mixer) log("audio: no audio device could be opened; playing silently");
        return mixer;
    };
    // A failure here returns directly, without stopServices(); each path past this point reaches
    // the shutdown at the end.
    if (!startServices(opt, openDevice, error)) return refuse(program, error);

    if (hooks.beforeLaunch) hooks.beforeLaunch(opt);

    // Declared outside the block so that it outlives the application and the runner, which must
    // both be gone before the services stop.
    int status = 0;
    {
        std::unique_ptr<Application> app(makeApp ? makeApp() : nullptr);
        if (!app) {
            note(program, "the program made no application");
            requestExit(1, "no application");
            status = 1;
        } else {
            // Has to precede both runners: they make the drawing surface from the attributes set
            // here.
            app->initContextAttributes();
            std::unique_ptr<FrameRunner> runner;
            // A plain pointer to the runner owned above. It stays null in a headless run, and that
            // selects the loop further down.
            SdlRunner* window = nullptr;
            if (opt.headless) {
                const int w = opt.windowWidth > 0 ? opt.windowWidth : kHeadlessWidth;
                const int h = opt.windowHeight > 0 ? opt.windowHeight : kHeadlessHeight;
                std::string fallback;
                runner = std::make_unique<HeadlessRunner>(app.get(), w, h, opt.renderer, fallback);
                // Not a log line: the trace must not depend on whether pixels are drawn.
                if (!fallback.empty()) note(program, fallback);
            } else {
                auto sdl = SdlRunner::create(*app, opt.windowWidth, opt.windowHeight, opt.renderer, error);
                if (!sdl) {
                    note(program, "cannot open a window: " + error + " (try --headless)");
                    status = 1;
                } else {
                    window = sdl.get();
                    runner = std::move(sdl);
                }
            }

            if (runner) {
                setActiveRunner(runner.get());
                runner->setEveryFrame(hooks.everyFrame);
                // The limit is counted in frames of a sixtieth of a second, rounded to the
                // nearest: 2.5 seconds gives 150, and 0.01 gives 0.6, so 1. Without the option -1
                // switches the check off.
                const int64_t limit = opt.seconds ? std::llround(*opt.seconds * 60.0) : -1;
                ScriptPlayer player(script);
                size_t problemsShown = 0;
                bool recordWarned = false;

                // One frame of the run; false once the run is over.
                auto advance = [&]() -> bool {
                    if (exitRequested()) return false;
                    if (hasScript) {
                        // The script acts before the frame, so input it queues is delivered by the
                        // step() below. The index kept outside the lambda makes each problem print
                        // once, even though the player's list keeps growing.
                        const ScriptPlayer::Next next = player.beforeFrame(*runner);
                        for (; problemsShown < player.problems().size(); ++problemsShown)
                            note(program, player.problems()[problemsShown]);
                        if (next == ScriptPlayer::Next::Finished) {
                            requestExit(0, "script finished");
                            return false;
                        }
                        if (next == ScriptPlayer::Next::Failed) {
                            note(program, opt.script + ": " + player.reason());
                            requestExit(1, player.reason());
                            return false;
                        }
                    }
                    // Tested before stepping, so a limit of 150 runs exactly 150 frames and a
                    // limit of 0 runs none.
                    if (limit >= 0 && static_cast<int64_t>(runner->framesRun()) >= limit) {
                        requestExit(0, "time limit reached");
                        return false;
                    }
                    runner->step();
                    // The count already includes the frame just run. With the default of 6 the
                    // first files are frame_000006.png and frame_000012.png.
                    if (!opt.record.empty() && opt.recordEvery > 0 &&
                        runner->framesRun() % static_cast<uint64_t>(opt.recordEvery) == 0) {
                        char name[32];
                        std::snprintf(name, sizeof name, "frame_%06llu.png",
                                      static_cast<unsigned long long>(runner->framesRun()));
                        const std::string path = (std::filesystem::path(opt.record) / name).string();
                        // A failed picture does not end the run, and only the first failure is
                        // reported, since the rest would likely repeat it for each recorded frame.
                        if (!runner->saveScreenshot(path) && !recordWarned) {
                            recordWarned = true;
                            note(program, "--record: " + path + " not written (the null renderer has no pixels)");
                        }
                    }
                    return !exitRequested();
                };

                // A real run decodes the images it is told about on a worker thread.
                TextureCache::instance().setBackgroundLoading(true);
                // Launched once the runner is active, so code called from here can already queue
                // input. If it fails, the exit request keeps both loops below from running a
                // single frame.
                if (!app->launch()) requestExit(1, "the application did not launch");
                if (window) {
                    while (!exitRequested()) {
                        window->pumpEvents();
                        // One refresh may owe several frames or none. The inner loop stops as soon
                        // as advance() returns false, so no frame runs after the end was
                        // requested, and nothing more is presented.
                        for (int due = window->framesDue(); due > 0 && advance(); --due) {
                        }
                        if (!exitRequested()) window->present();
                    }
                } else {
                    while (advance()) {
                    }
                }
                // Taken after the loop and before teardown, while the scene and renderer still
                // exist, so it shows the state the last frame left.
                if (!opt.screenshot.empty() && !runner->saveScreenshot(opt.screenshot))
                    note(program, "--screenshot: " + opt.screenshot +
                                      (runner->renderer() && !runner->renderer()->isNull()
                                           ? " could not be written"
                                           : " not written (the null renderer has no pixels)"));
                if (!exitRequested()) requestExit(0, "run ended");
                // The first request decides: a finished script or time limit gives 0, a failed
                // script 1, a hook its own number.
                status = requestedExitStatus();
                finishPendingStore();  // a write that failed during the run gets its last tries
            }

            // Scenes (and the canvases and textures they hold) go before the renderer and its
            // context, the application last.
            SceneManager::resetInstance();
            TextureCache::instance().clear();
            // Withdrawn before the runner is destroyed, so activeRunner() does not offer it to
            // code running during teardown.
            setActiveRunner(nullptr);
            runner.reset();
            app.reset();
        }
    }
    // Also reached when no application was made or no window opened, since the services were
    // already running by then.
    stopServices();
    shutdownSdl();
    return status;
}

}  // namespace eng
