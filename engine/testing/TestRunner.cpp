/*
 * Drives an application without a window for a test: input is queued on a HeadlessRunner and takes
 * effect as frames are stepped by hand. The constructor clears the process-wide state, picks a
 * data folder, then makes the runner and starts the services; launch() hands over the application,
 * and the input helpers, step() and the run methods move it on. The scene manager, texture cache
 * and trace are shared by the whole process, so two TestRunner objects must not be alive at once:
 * the second would reset what the first is using.
 */
#include "engine/testing/TestRunner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/AppIdentity.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/diagnostics/CommandLine.h"
#include "engine/diagnostics/NodeDump.h"
#include "engine/diagnostics/Script.h"
#include "engine/diagnostics/Trace.h"
#include "engine/diagnostics/TracingAudioEngine.h"
#include "engine/hostmethods/HostMethods.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/platform/Startup.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"

namespace eng {

namespace {

// Everything one test could leave behind for the next.
void resetGlobalState(uint64_t seed) {
    SceneManager::resetInstance();
    TextureCache::instance().clear();
    TextureCache::instance().setBackgroundLoading(false);
    Trace::instance().close();
    Trace::instance().clear();
    resetLogOnce();
    resetExitRequest();
    seedRandom(seed);
}

std::string makeTempFolder() {
    // mkdtemp replaces the six X characters inside this string, so after the call pattern holds
    // the name of the folder actually made.
    std::string pattern = (std::filesystem::temp_directory_path() / (appIdentity().name + "-test-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "TestRunner: cannot make a temporary folder from %s\n", pattern.c_str());
        std::abort();
    }
    return pattern;
}

}  // namespace

struct TestRunner::Impl {
    std::unique_ptr<HeadlessRunner> runner;
};

TestRunner::TestRunner() : TestRunner(Options{}) {}

TestRunner::TestRunner(const Options& o) : impl_(std::make_unique<Impl>()) {
    resetGlobalState(o.seed);
    // Set before the services and the application start, so that the trace is already being kept
    // when they run.
    Trace::instance().keepInMemory(true);

    if (o.dataFolder.empty()) {
        data_ = makeTempFolder();
        // Set only for a folder made here: the destructor deletes that one and leaves a folder
        // given by the caller in place.
        ownsData_ = true;
    } else {
        data_ = o.dataFolder;
    }

    std::string note;
    // The runner starts with no application; launch() gives it one later.
    impl_->runner =
        std::make_unique<HeadlessRunner>(nullptr, o.windowWidth, o.windowHeight, o.gl ? "gl" : "null", note);
    if (!o.drawEveryFrame) impl_->runner->setDrawEveryFrame(false);
    if (!note.empty()) std::fprintf(stderr, "TestRunner: %s\n", note.c_str());

    // The services every runner starts (engine/platform/Startup.h), with the recording audio engine
    // as the device and the trace kept in memory instead of a file.
    RunOptions run;
    run.seed = o.seed;
    run.data = data_;
    std::string error;
    startServices(
        run,
        [this] {
            auto recording = std::make_unique<RecordingAudioEngine>();
            // The services own the engine; audio_ only borrows it, so audio() is valid from here
            // until stopServices() in the destructor.
            audio_ = recording.get();
            return std::unique_ptr<AudioEngine>(std::move(recording));
        },
        error);  // cannot fail: no trace file
    setActiveRunner(impl_->runner.get());
}

TestRunner::~TestRunner() {
    // Scenes (and the textures and canvases they hold) before the renderer, the application last.
    SceneManager::resetInstance();
    TextureCache::instance().clear();
    setActiveRunner(nullptr);
    impl_->runner.reset();
    app_.reset();
    stopServices();
    audio_ = nullptr;
    setStore(nullptr);
    setHostMethods(nullptr);
    if (ownsData_) {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters in a destructor;
        // a folder that cannot be removed is left behind.
        std::filesystem::remove_all(data_, ec);
    }
    Trace::instance().keepInMemory(false);
    Trace::instance().clear();
    resetExitRequest();
    resetLogOnce();
}

// A null app leaves app_ empty, so a later launch() is still accepted. With one already held, the
// new application is deleted at once and the first keeps running.
void TestRunner::launch(Application* app) {
    if (app_) {
        std::fprintf(stderr, "TestRunner: launch() called twice; the second application is dropped\n");
        delete app;
        return;
    }
    app_.reset(app);
    impl_->runner->setApplication(app);
    if (!app) return;
    app->initContextAttributes();
    if (!app->launch()) log("TestRunner: the application did not launch");
}

void TestRunner::step(int frames) {
    for (int i = 0; i < frames; ++i) impl_->runner->step();
}

// Rounds to the nearest frame: 0.5 s is 30 frames, 0.01 s (0.6) is one, and 0.008 s (0.48) is
// none.
void TestRunner::runFor(double seconds) { step(static_cast<int>(std::llround(seconds * 60.0))); }

bool TestRunner::runUntilScene(const std::string& name, double limit) {
    // The name is checked once more than frames are run: a limit of 30 gives 1800 frames and up to
    // 1801 checks, and a limit of 0 checks the present scene without stepping.
    const int64_t frames = std::llround(limit * 60.0);
    for (int64_t i = 0;; ++i) {
        if (runningScreenName() == name) return true;
        if (i >= frames) return false;
        impl_->runner->step();
    }
}

// These four only queue the event, so several fingers can act in one frame; the test calls step()
// to have them handled.
void TestRunner::down(int id, Vec2 p) { impl_->runner->queueInput({InputEvent::Kind::Down, id, p.x, p.y}); }
void TestRunner::move(int id, Vec2 p) { impl_->runner->queueInput({InputEvent::Kind::Move, id, p.x, p.y}); }
void TestRunner::up(int id, Vec2 p) { impl_->runner->queueInput({InputEvent::Kind::Up, id, p.x, p.y}); }
void TestRunner::cancel(int id, Vec2 p) { impl_->runner->queueInput({InputEvent::Kind::Cancel, id, p.x, p.y}); }

void TestRunner::tap(Vec2 p) {
    down(0, p);
    // The frame between the two events keeps the press and the release from arriving together.
    step();
    up(0, p);
    step();
}

void TestRunner::drag(Vec2 a, Vec2 b, int moves) {
    down(0, a);
    step();
    for (int i = 1; i <= moves; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(moves);
        // With moves = 4 the points lie at 0.25, 0.5 and 0.75 of the way, then b itself rather
        // than a computed point, so rounding cannot miss the end. With moves = 0 the loop is
        // skipped and the finger goes up at b with no move.
        move(0, i == moves ? b : a + (b - a) * f);
        step();
    }
    up(0, b);
    step();
}

void TestRunner::back() {
    impl_->runner->queueInput({InputEvent::Kind::Back});
    step();
}

void TestRunner::background() {
    impl_->runner->queueInput({InputEvent::Kind::Background});
    step();
}

void TestRunner::foreground() {
    impl_->runner->queueInput({InputEvent::Kind::Foreground});
    step();
}

void TestRunner::resize(int w, int h) {
    // The new size travels in the two fields that hold the point of a touch event.
    impl_->runner->queueInput({InputEvent::Kind::Resize, 0, static_cast<float>(w), static_cast<float>(h)});
    step();
}

RecordingAudioEngine& TestRunner::audio() { return *audio_; }

Scene* TestRunner::runningScene() const { return SceneManager::instance().getRunningScene(); }

Node* TestRunner::screen() const {
    Scene* s = runningScene();
    return s && !s->getChildren().empty() ? s->getChildren().front() : nullptr;
}

uint64_t TestRunner::frames() const { return impl_->runner->framesRun(); }

Runner& TestRunner::runner() { return *impl_->runner; }

bool TestRunner::ended() const { return exitRequested() || SceneManager::instance().hasEnded(); }

bool TestRunner::rendering() const { return impl_->runner->rendering(); }

bool TestRunner::screenshot(const std::string& pngPath) { return impl_->runner->saveScreenshot(pngPath); }

std::string TestRunner::dump() const { return dumpRunningScene(); }

std::vector<std::string> TestRunner::traceLines(const std::string& ev) const {
    std::vector<std::string> out;
    // Searches for the quoted field as text, without parsing the JSON. The character after it must
    // be a comma or closing brace; if the field ends the line, the index equals the string's
    // length and reads a NUL, which does not match.
    const std::string field = "\"ev\":" + jsonQuote(ev);
    for (const std::string& line : Trace::instance().lines()) {
        const size_t at = line.find(field);
        const bool match =
            at != std::string::npos && (line[at + field.size()] == ',' || line[at + field.size()] == '}');
        if (ev.empty() || match) out.push_back(line);
    }
    return out;
}

}  // namespace eng
