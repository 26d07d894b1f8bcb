#include "engine/platform/web/WebRunner.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/web/WebAudioEngine.h"
#include "engine/base/AppIdentity.h"
#include "engine/base/Log.h"
#include "engine/diagnostics/CommandLine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Startup.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"

// clang-format off
EM_JS(double, pp_canvas_left, (const char* sel), {
    var c = document.querySelector(UTF8ToString(sel));
    return c ? c.getBoundingClientRect().left : 0;
});
EM_JS(double, pp_canvas_top, (const char* sel), {
    var c = document.querySelector(UTF8ToString(sel));
    return c ? c.getBoundingClientRect().top : 0;
});

// The data folder on IndexedDB: read in now (Module.ppDataReady once done), written back by
// Module.ppSyncData (one write at a time; a request during a write runs after it). Another tab of
// the game may have stored its own copy since: each write-back takes the browser's lock for the
// folder (dropped if the tab dies), puts the stored copy of the settings file in place, lets the
// store write its unwritten keys over it (pp_store_merge) and stores the result, so no tab undoes
// another's keys. The store forgets a key as unwritten only once the browser has kept it.
EM_JS(void, pp_mount_data, (const char* folder, const char* program), {
    var dir = UTF8ToString(folder);
    var lockName = UTF8ToString(program) + " " + dir;
    var file = dir + "/settings.xml";
    Module.ppDataReady = false;
    Module.ppSyncs = 0;
    try { FS.mkdir(dir); } catch (e) {}
    try { FS.mount(IDBFS, {}, dir); } catch (e) { console.warn("data: cannot mount " + dir + ": " + e); }
    var storedCopy = function(done) {
        IDBFS.getDB(dir, function(err, db) {
            if (err) return done(null);
            try {
                var req = db.transaction([IDBFS.DB_STORE_NAME], "readonly").objectStore(IDBFS.DB_STORE_NAME).get(file);
                req.onsuccess = function() { done(req.result && req.result.contents ? req.result.contents : null); };
                req.onerror = function(e) { e.preventDefault(); done(null); };
            } catch (e) { done(null); }
        });
    };
    var writeBack = function(finished) {
        storedCopy(function(contents) {
            if (contents) { try { FS.writeFile(file, contents); } catch (e) {} }
            var mark = _pp_store_merge();
            FS.syncfs(false, function(err) {
                if (err) console.warn("data: the browser did not keep the settings: " + err);
                else { _pp_store_committed(mark); Module.ppSyncs++; }
                finished();
            });
        });
    };
    var busy = false, again = false;
    Module.ppSyncData = function() {
        if (busy) { again = true; return; }
        busy = true;
        var finished = function() {
            busy = false;
            if (again) { again = false; Module.ppSyncData(); }
        };
        if (navigator.locks) {
            navigator.locks.request(lockName, function() {
                return new Promise(function(resolve) { writeBack(resolve); });
            }).then(finished, finished);
        } else {
            writeBack(finished);
        }
    };
    FS.syncfs(true, function(err) {
        if (err) console.warn("data: the stored settings could not be read: " + err);
        Module.ppDataReady = true;
    });
});
EM_JS(int, pp_data_ready, (), { return Module.ppDataReady ? 1 : 0; });
EM_JS(void, pp_sync_data, (), { Module.ppSyncData(); });
// Tells the page the program stopped (the game ended, or it could not start).
EM_JS(void, pp_stopped, (int status, const char* why), {
    if (Module.ppStopped) Module.ppStopped(status, UTF8ToString(why));
});
// clang-format on

namespace eng {

void keepDataNow();
void noteDataWritten();

namespace {

WebRunner* g_runner = nullptr;

WebRunner* self(void* user) { return static_cast<WebRunner*>(user); }

EM_BOOL touchEvent(int type, const EmscriptenTouchEvent* e, void* user) {
    const InputEvent::Kind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? InputEvent::Kind::Down
                                  : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? InputEvent::Kind::Move
                                  : type == EMSCRIPTEN_EVENT_TOUCHEND  ? InputEvent::Kind::Up
                                                                       : InputEvent::Kind::Cancel;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        self(user)->onTouch(kind, t.identifier, static_cast<float>(t.targetX), static_cast<float>(t.targetY));
    }
    return type != EMSCRIPTEN_EVENT_TOUCHCANCEL;  // no scrolling, zooming or mouse events; a cancel is final
}

EM_BOOL mouseEvent(int type, const EmscriptenMouseEvent* e, void* user) {
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    const InputEvent::Kind kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? InputEvent::Kind::Down
                                  : type == EMSCRIPTEN_EVENT_MOUSEUP ? InputEvent::Kind::Up
                                                                     : InputEvent::Kind::Move;
    self(user)->onMouse(kind, static_cast<float>(e->clientX), static_cast<float>(e->clientY));
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

bool isBackKey(const EmscriptenKeyboardEvent* e) {
    const std::string key = e->key;
    return key == "Escape" || key == "Backspace" || key == "BrowserBack" || key == "GoBack";
}

EM_BOOL keyEvent(int type, const EmscriptenKeyboardEvent* e, void* user) {
    if (!isBackKey(e)) return EM_FALSE;
    // The game reacts to the release; the press only loses its default (the browser going back).
    if (type == EMSCRIPTEN_EVENT_KEYUP) self(user)->onBack();
    return EM_TRUE;
}

EM_BOOL visibilityEvent(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    self(user)->onVisibility(e->hidden != 0);
    return EM_FALSE;
}

EM_BOOL resizeEvent(int, const EmscriptenUiEvent*, void* user) {
    self(user)->fitCanvas();
    return EM_FALSE;
}

const char* kindName(InputEvent::Kind k) {
    switch (k) {
        case InputEvent::Kind::Down: return "down";
        case InputEvent::Kind::Move: return "move";
        case InputEvent::Kind::Up: return "up";
        case InputEvent::Kind::Cancel: return "cancel";
        case InputEvent::Kind::Back: return "back";
        default: return "other";
    }
}

}  // namespace

WebRunner* webRunner() { return g_runner; }

std::unique_ptr<WebRunner> WebRunner::create(Application& app, const std::string& canvas, std::string& error) {
    std::unique_ptr<WebRunner> r(new WebRunner(app));
    r->canvas_ = canvas;
    const ContextAttributes wanted = Application::contextAttributes();
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;
    attrs.depth = wanted.depth > 0;
    attrs.stencil = wanted.stencil > 0;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_TRUE;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    r->context_ = emscripten_webgl_create_context(canvas.c_str(), &attrs);
    if (r->context_ <= 0) {
        error = "this browser gives no WebGL context on " + canvas;
        return nullptr;
    }
    emscripten_webgl_make_context_current(r->context_);
    r->owned_ = createGLRenderer();
    if (!r->owned_) {
        error = "the GL renderer could not start on WebGL";
        return nullptr;
    }
    r->setRenderer(r->owned_.get());
    setCurrentRenderer(r->owned_.get());
    r->setDrawEveryFrame(false);
    r->fitCanvas();

    WebRunner* p = r.get();
    const char* c = r->canvas_.c_str();
    emscripten_set_touchstart_callback(c, p, EM_TRUE, touchEvent);
    emscripten_set_touchmove_callback(c, p, EM_TRUE, touchEvent);
    emscripten_set_touchend_callback(c, p, EM_TRUE, touchEvent);
    emscripten_set_touchcancel_callback(c, p, EM_TRUE, touchEvent);
    emscripten_set_mousedown_callback(c, p, EM_TRUE, mouseEvent);
    // A mouse drag goes on when the pointer leaves the canvas.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_TRUE, mouseEvent);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_TRUE, mouseEvent);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_TRUE, keyEvent);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_TRUE, keyEvent);
    emscripten_set_visibilitychange_callback(p, EM_TRUE, visibilityEvent);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_TRUE, resizeEvent);
    return r;
}

WebRunner::~WebRunner() {
    emscripten_html5_remove_all_event_listeners();
    if (owned_ && currentRenderer() == owned_.get()) setCurrentRenderer(nullptr);
    setRenderer(nullptr);
    owned_.reset();
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

void WebRunner::fitCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(canvas_.c_str(), &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(cssW)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH)));
    pixelWidth_ = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    pixelHeight_ = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    emscripten_set_canvas_element_size(canvas_.c_str(), pixelWidth_, pixelHeight_);
    mustShow_ = true;  // a canvas given a size is cleared
    // The scene manager sees the change with the frame's other input.
    FrameRunner::queueInput({InputEvent::Kind::Resize, 0, static_cast<float>(w), static_cast<float>(h)});
}

void WebRunner::applyResize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    SceneManager::instance().setFrameSize(Size(static_cast<float>(width), static_cast<float>(height)));
    if (renderer()) renderer()->setViewport(pixelWidth_, pixelHeight_);
}

void WebRunner::onTouch(InputEvent::Kind kind, long identifier, float x, float y) {
    arrived();
    if (kind != InputEvent::Kind::Down && !fingers_.knows(identifier)) return;  // began before we listened
    const int id = fingers_.idFor(identifier);
    queueViewInput({kind, id, x, y});
    if (kind == InputEvent::Kind::Up || kind == InputEvent::Kind::Cancel) fingers_.lift(identifier);
}

void WebRunner::onMouse(InputEvent::Kind kind, float clientX, float clientY) {
    if (kind == InputEvent::Kind::Down)
        mouseDown_ = true;
    else if (!mouseDown_)
        return;
    if (kind == InputEvent::Kind::Up) mouseDown_ = false;
    const float x = clientX - static_cast<float>(pp_canvas_left(canvas_.c_str()));
    const float y = clientY - static_cast<float>(pp_canvas_top(canvas_.c_str()));
    queueViewInput({kind, 0, x, y});
}

void WebRunner::onVisibility(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden) {
        // A hidden page gets no animation frames: the game hears of it in a frame run now.
        FrameRunner::queueInput({InputEvent::Kind::Background});
        step();
        keepDataNow();
    } else {
        FrameRunner::queueInput({InputEvent::Kind::Foreground});
        pacer_.restart();  // the time away is not played
        mustShow_ = true;
    }
}

int WebRunner::framesDue(double nowMs) {
    if (relay_ && pageRelays_ && (awaiting_ > 0 || !relayed_.empty())) {
        if (awaitingSince_ == 0) awaitingSince_ = nowMs;
        if (nowMs - awaitingSince_ < kRelayWaitMs) {
            pacer_.hold(nowMs / 1000.0);  // the clock holds still while the page plays the input
            pace_ = FramePace{};
            pace_.draw = mustShow_;
            return 0;
        }
        log("web: %d relayed events did not come back within %.0f ms; the game goes on", awaiting_, kRelayWaitMs);
        awaiting_ = 0;
    }
    awaitingSince_ = 0;
    // The browser paces the loop (requestAnimationFrame): the pacer's wait is not used.
    pace_ = pacer_.pass(nowMs / 1000.0, mustShow_);
    return pace_.frames;
}

void WebRunner::present() {
    if (!pace_.draw) return;
    mustShow_ = false;
    drawFrame();
    forgetDrawnFrame();
}

void WebRunner::queueInput(const InputEvent& e) {
    const bool pointer = e.kind == InputEvent::Kind::Down || e.kind == InputEvent::Kind::Move ||
                         e.kind == InputEvent::Kind::Up || e.kind == InputEvent::Kind::Cancel ||
                         e.kind == InputEvent::Kind::Back;
    if (!relay_ || !pointer) {
        FrameRunner::queueInput(e);
        return;
    }
    InputEvent view = e;
    if (e.kind != InputEvent::Kind::Back) {
        const Vec2 p = SceneManager::instance().convertToView(Vec2(e.x, e.y));
        view.x = p.x;
        view.y = p.y;
    }
    relayed_.push_back(view);
}

std::string WebRunner::takeRelayed() {
    std::string out = "[";
    char buf[128];
    for (size_t i = 0; i < relayed_.size(); ++i) {
        const InputEvent& e = relayed_[i];
        std::snprintf(buf, sizeof buf, "%s{\"kind\":\"%s\",\"id\":%d,\"x\":%.2f,\"y\":%.2f}", i ? "," : "",
                      kindName(e.kind), e.id, static_cast<double>(e.x), static_cast<double>(e.y));
        out += buf;
    }
    pageRelays_ = pageRelays_ || !relayed_.empty();
    awaiting_ += static_cast<int>(relayed_.size());
    relayed_.clear();
    return out + "]";
}

// ---- runWebMain ---------------------------------------------------------------------------------

namespace {

struct WebProgram {
    std::function<Application*()> makeApp;
    ProgramHooks hooks;
    WebOptions options;
    std::unique_ptr<Application> app;
    std::unique_ptr<WebRunner> runner;
    bool started = false;
    struct stat stamp {};  // of the store file after the last write-back
};

WebProgram* g_program = nullptr;

void stop(int status, const std::string& why) {
    log("web: the program stopped: %s", why.c_str());
    emscripten_cancel_main_loop();
    pp_stopped(status, why.c_str());
}

bool start(WebProgram& p) {
    RunOptions run;
    run.seed = p.options.seed;
    run.data = p.options.dataFolder;
    run.trace = p.options.trace;
    std::string error;
    if (!startServices(
            run, [] { return createWebAudioEngine(); }, error)) {
        stop(1, error);
        return false;
    }
    store().keepUnwrittenUntilCommitted(true);
    // The file as the browser had it: the launch's own writes are written back at the first frame,
    // so another tab's later write-back finds them kept and does not write this launch's over them.
    stat(store().filePath().c_str(), &p.stamp);
    if (p.hooks.beforeLaunch) p.hooks.beforeLaunch(run);
    p.app.reset(p.makeApp ? p.makeApp() : nullptr);
    if (!p.app) {
        stop(1, "the program made no application");
        return false;
    }
    p.app->initContextAttributes();
    p.runner = WebRunner::create(*p.app, p.options.canvas, error);
    if (!p.runner) {
        stop(1, error);
        return false;
    }
    g_runner = p.runner.get();
    setActiveRunner(p.runner.get());
    p.runner->setEveryFrame(p.hooks.everyFrame);
    if (!p.app->launch()) {
        stop(1, "the application did not launch");
        return false;
    }
    return true;
}

// Writes the data folder back to IndexedDB when the store file was replaced or changed.
void keepData(WebProgram& p) {
    struct stat now {};
    const bool exists = stat(store().filePath().c_str(), &now) == 0;
    if (!exists) return;
    if (now.st_ino == p.stamp.st_ino && now.st_size == p.stamp.st_size && now.st_mtime == p.stamp.st_mtime) return;
    p.stamp = now;
    pp_sync_data();
}

void animationFrame() {
    WebProgram& p = *g_program;
    if (!p.started) {
        if (!pp_data_ready()) return;
        p.started = true;
        if (!start(p)) return;
    }
    WebRunner& r = *p.runner;
    for (int due = r.framesDue(emscripten_get_now()); due > 0 && !exitRequested(); --due) r.step();
    if (exitRequested()) flushPendingStore();  // a write that failed gets its last try
    keepData(p);
    if (exitRequested()) {
        stop(requestedExitStatus(), "the game ended");
        return;
    }
    r.present();
}

}  // namespace

// Written back at once when the page goes hidden: it gets no animation frames, and may never come
// back.
void keepDataNow() {
    if (g_program && g_program->started && g_program->runner) keepData(*g_program);
}

// The merge wrote the file itself: no further write-back is owed for it.
void noteDataWritten() {
    if (g_program) stat(store().filePath().c_str(), &g_program->stamp);
}

void runWebMain(std::function<Application*()> makeApp, ProgramHooks hooks, WebOptions options) {
    static WebProgram program;
    program.makeApp = std::move(makeApp);
    program.hooks = std::move(hooks);
    program.options = std::move(options);
    g_program = &program;
    pp_mount_data(program.options.dataFolder.c_str(), appIdentity().name.c_str());
    emscripten_set_main_loop(animationFrame, 0, 0);
}

}  // namespace eng

// Page-test hooks: relaying of program input (WebRunner::setRelay).
extern "C" {

// The write-back's merge (see pp_mount_data): the stored copy is in place of the file; the store
// writes its unwritten keys over it. The mark names what the write-back covers.
EMSCRIPTEN_KEEPALIVE unsigned pp_store_merge() {
    eng::KeyValueStore& s = eng::store();
    const unsigned mark = s.changeMark();
    s.flush();
    eng::noteDataWritten();
    return mark;
}

// The browser kept the write-back taken at `mark`.
EMSCRIPTEN_KEEPALIVE void pp_store_committed(unsigned mark) { eng::store().committed(mark); }

EMSCRIPTEN_KEEPALIVE void pp_set_relay(int on) {
    if (eng::g_runner) eng::g_runner->setRelay(on != 0);
}

EMSCRIPTEN_KEEPALIVE const char* pp_relay_touches() {
    static std::string last;
    last = eng::g_runner ? eng::g_runner->takeRelayed() : std::string("[]");
    return last.c_str();
}

}  // extern "C"
