// Frame times of the whole game, screen by screen: the autoplay bot plays all four levels (seed 1)
// while every frame (input, actions, timers, updates and draw submission) is timed, with the null
// renderer and with headless GL. Prints one figure a line:
//   frame_p99_ms <renderer> <screen> <ms>     99th percentile of the screen's frames
//   frame_max_ms <renderer> <screen> <ms>     its slowest frame (the busiest moment)
//   build_ms <renderer> <screen> <ms>         the slowest frame that built the screen (textures loaded)
//   build_first_ms <renderer> <screen> <ms>   the frame that built it the first time
//   peak_resident_mib <renderer> <MiB>        peak resident memory of the process after the playthrough
//   texture_held_mib <renderer> <screen> <MiB> the most pixels the engine held while the screen ran
//                                              (textures not yet on the GPU, and pictures decoded ahead)
//   texture_gpu_mib <renderer> <screen> <MiB>  the most the GPU held for the textures then
// and, from the GL run, one line per screen at its busiest moment (the frame, sampled every 4th, whose
// quads drawn whole would shade the most pixels); a second playthrough stops there and draws that
// frame again and again with the renderer's savings on and off in turn:
//   screen=NAME shaded_px_per_frame=A blended_px_per_frame=B naive_px_per_frame=C gl_ms_p99=D
//   gl_ms_p99_without_savings=E
// A and B are the pixels shaded and blended with savings, C what drawing every visible quad whole
// and blended would shade; D and E the 99th percentile of that frame's GL time (drawing and
// finishing) with and without savings. Two more fields follow, gl_ms_median and
// gl_ms_median_without_savings: the same draws' medians, which a busy machine disturbs less. These
// redraws run in a second process of this program with Mesa's software rasterizer on one thread
// (LP_NUM_THREADS=0; a GPU's driver ignores it): the time is then the rasterizer's whole work for the
// frame, what a battery pays, rather than the hand-off of a small frame to every core of a shared
// machine. They are drawn in a frame of 768 x 1280 pixels, the design's own width in pixels at the
// game's 3:5 (a tablet's frame, where pixels are most of the cost; the playthrough above runs at the
// test runner's 480 x 800), named by a last field window=768x1280.
// Targets: p99 under 1 ms with the null renderer, building frames under 16.7 ms, peak under 200 MB.
// A frame slower than 250 ms is named on standard error with its screen and virtual time.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "bot/AutoplayBot.h"
#include "bot/Targets.h"
#include "engine/base/Numbers.h"
#include "engine/platform/External.h"
#include "engine/platform/FrameRunner.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/TestRunner.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameState.h"
#include "overlayhost/OverlayHost.h"

namespace {

struct Times {
    std::vector<double> frames;          // ms
    std::vector<double> builds;          // ms, in the order of the visits
    size_t heldBytes = 0, gpuBytes = 0;  // the most while the screen ran
};

// A screen's busiest moment (the frame whose quads drawn whole would shade the most pixels) and the
// figures measured there.
struct Busiest {
    int frame = -1;
    eng::PixelCounts counts;
    double withSavings = 0, withoutSavings = 0;              // ms, 99th percentile
    double medianWithSavings = 0, medianWithoutSavings = 0;  // ms
};

// The bot playing all four levels (seed 1) as the program runs it, images decoded ahead on a worker
// thread. The run is on the virtual clock, so two of them go through the same frames.
class Playthrough {
public:
    explicit Playthrough(bool gl, int width = 0, int height = 0) : runner_(options(gl, width, height)) {
        game::resetGameState();
        host::OverlayHost::Options h;
        h.headless = true;
        host::installOverlayHost(h);
        eng::TextureCache::instance().setBackgroundLoading(true);
        runner_.launch(new game::GameApp(0));
        bot::AutoplayBot::Options bo;
        bo.seed = 1;
        bot_ = std::make_unique<bot::AutoplayBot>(bo);
    }
    eng::TestRunner& runner() { return runner_; }
    eng::FrameRunner* frames() { return dynamic_cast<eng::FrameRunner*>(&runner_.runner()); }
    // After each frame: false when the run is over, with a failure named on standard error.
    bool botGoesOn(bool& ok) {
        int status = 0;
        if (bot_->everyFrame(status)) return true;
        if (status != 0) std::fprintf(stderr, "frames: the playthrough failed: %s\n", bot_->failure().c_str());
        ok = status == 0;
        return false;
    }

private:
    static eng::TestRunner::Options options(bool gl, int width, int height) {
        eng::TestRunner::Options o;
        o.gl = gl;
        o.seed = 1;
        if (width > 0 && height > 0) {
            o.windowWidth = width;
            o.windowHeight = height;
        }
        return o;
    }
    eng::TestRunner runner_;
    std::unique_ptr<bot::AutoplayBot> bot_;
};

constexpr int kMaxFrames = 60 * 60 * 30;
constexpr int kSampleEvery = 4;
constexpr int kRedraws = 301;  // of each kind, alternating: the 99th percentile is not the single worst
constexpr int kRedrawWidth = 768, kRedrawHeight = 1280;

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

// The current frame drawn and finished on the GL, in ms.
double timeDraw(eng::FrameRunner& frames) {
    const auto t0 = std::chrono::steady_clock::now();
    frames.drawFrame();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

eng::PixelCounts countFrame(eng::FrameRunner& frames) {
    eng::Renderer* r = eng::currentRenderer();
    r->setPixelCounting(true);
    frames.drawFrame();
    glFinish();
    r->setPixelCounting(false);
    return r->pixelCountsLastFrame();
}

// The GL run: every frame timed as the game draws it, and every 4th counted to find each screen's
// busiest moment.
bool playAndTime(bool gl, std::map<std::string, Times>& out, std::map<std::string, Busiest>& busiest) {
    Playthrough play(gl);
    if (gl && !play.runner().rendering()) {
        std::fprintf(stderr, "frames: no headless GL here; skipping the GL figures\n");
        return false;
    }
    std::string before = bot::runningScreenClass();
    double previous = 0;
    bool ok = false;
    for (int i = 0; i < kMaxFrames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        play.runner().step(1);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const std::string now = bot::runningScreenClass();
        if (now != before) {
            // The frame before the change ran the loading screen's call-back that built this screen.
            out[now].builds.push_back(previous);
            if (!out[before].frames.empty()) out[before].frames.pop_back();
        }
        out[now].frames.push_back(ms);
        const eng::Texture::Bytes bytes = eng::Texture::bytesInUse();
        Times& t = out[now];
        t.heldBytes = std::max(t.heldBytes, bytes.held + eng::TextureCache::instance().prefetchedBytes());
        t.gpuBytes = std::max(t.gpuBytes, bytes.gpu);
        if (gl && i % kSampleEvery == 0 && !now.empty() && play.frames() != nullptr) {
            const eng::PixelCounts c = countFrame(*play.frames());
            Busiest& b = busiest[now];
            if (c.naive > b.counts.naive) {
                b.frame = i;
                b.counts = c;
            }
        }
        if (ms > 250) {
            std::fprintf(stderr, "frames: a frame of %.0f ms on %s at %.2f s (after %s)\n", ms, now.c_str(),
                         static_cast<double>(play.runner().frames()) / 60.0, before.c_str());
        }
        previous = ms;
        before = now;
        if (!play.botGoesOn(ok)) return ok;
    }
    return false;
}

// The same playthrough again, drawn only at each screen's busiest frame, which is drawn over and
// over with the savings on and off in turn (each first half the time). False when nothing could be
// drawn.
bool measureBusiest(std::map<std::string, Busiest>& busiest) {
    std::map<int, std::string> at;
    for (const auto& [screen, b] : busiest) {
        if (b.frame >= 0) at[b.frame] = screen;
    }
    Playthrough play(true, kRedrawWidth, kRedrawHeight);
    eng::FrameRunner* frames = play.frames();
    if (frames == nullptr || !play.runner().rendering()) return false;
    frames->setDrawEveryFrame(false);
    eng::Renderer* r = eng::currentRenderer();
    bool ok = false;
    for (int i = 0; i < kMaxFrames && !at.empty(); ++i) {
        play.runner().step(1);
        if (auto it = at.find(i); it != at.end()) {
            Busiest& b = busiest[it->second];
            const eng::PixelCounts c = countFrame(*frames);
            if (bot::runningScreenClass() != it->second) {
                std::fprintf(stderr, "frames: the second playthrough is not at %s's busiest frame (%d)\n",
                             it->second.c_str(), i);
            }
            b.counts = c;
            std::vector<double> on, off;
            for (int k = 0; k < kRedraws + 2; ++k) {
                const bool onFirst = k % 2 == 0;
                for (const bool savings : {onFirst, !onFirst}) {
                    r->setPixelSavings(savings);
                    const double ms = timeDraw(*frames);
                    if (k >= 2) (savings ? on : off).push_back(ms);  // two rounds to warm up
                }
            }
            r->setPixelSavings(true);
            b.withSavings = percentile(on, 0.99);
            b.withoutSavings = percentile(off, 0.99);
            b.medianWithSavings = percentile(on, 0.5);
            b.medianWithoutSavings = percentile(off, 0.5);
            at.erase(it);
        }
        if (!play.botGoesOn(ok)) break;
    }
    return true;
}

void printBusiest(const std::map<std::string, Busiest>& busiest) {
    for (const auto& [screen, b] : busiest) {
        std::printf(
            "screen=%s shaded_px_per_frame=%llu blended_px_per_frame=%llu naive_px_per_frame=%llu gl_ms_p99=%.3f "
            "gl_ms_p99_without_savings=%.3f gl_ms_median=%.3f gl_ms_median_without_savings=%.3f window=%dx%d\n",
            screen.c_str(), static_cast<unsigned long long>(b.counts.shaded),
            static_cast<unsigned long long>(b.counts.blended), static_cast<unsigned long long>(b.counts.naive),
            b.withSavings, b.withoutSavings, b.medianWithSavings, b.medianWithoutSavings, kRedrawWidth, kRedrawHeight);
    }
}

constexpr const char* kRedrawOption = "--redraw-busiest";

// The busiest frames as one argument, SCREEN:FRAME,... (screen names are class names) and back.
std::string busiestArgument(const std::map<std::string, Busiest>& busiest) {
    std::string arg;
    for (const auto& [screen, b] : busiest) {
        if (b.frame < 0) continue;
        arg += (arg.empty() ? "" : ",") + screen + ":" + std::to_string(b.frame);
    }
    return arg;
}

bool parseBusiest(const std::string& arg, std::map<std::string, Busiest>& busiest) {
    size_t at = 0;
    while (at < arg.size()) {
        const size_t end = std::min(arg.find(',', at), arg.size());
        const std::string item = arg.substr(at, end - at);
        const size_t colon = item.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        int frame = 0;
        if (!eng::parseInteger(std::string_view(item).substr(colon + 1), 0, kMaxFrames, frame)) return false;
        busiest[item.substr(0, colon)].frame = frame;
        at = end + 1;
    }
    return !busiest.empty();
}

// The redraws in a second process with one rasterizer thread, printing to the same output. False
// when it could not run or measured nothing. (This process's rasterizer threads are made already;
// the setting reaches only the second.)
bool redrawInSecondProcess(const std::map<std::string, Busiest>& busiest) {
    setenv("LP_NUM_THREADS", "0", 1);
    return eng::runProgram({"/proc/self/exe", kRedrawOption, busiestArgument(busiest)}) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kRedrawOption) == 0) {
        std::map<std::string, Busiest> busiest;
        if (!parseBusiest(argv[2], busiest)) {
            std::fprintf(stderr, "frames: %s takes SCREEN:FRAME,... not \"%s\"\n", kRedrawOption, argv[2]);
            return 2;
        }
        if (!measureBusiest(busiest)) return 1;
        printBusiest(busiest);
        return 0;
    }
    for (bool gl : {false, true}) {
        const char* name = gl ? "gl" : "null";
        std::map<std::string, Times> times;
        std::map<std::string, Busiest> busiest;
        if (!playAndTime(gl, times, busiest)) continue;
        if (gl) {
            std::fflush(stdout);
            if (!redrawInSecondProcess(busiest)) {
                std::fprintf(stderr, "frames: the second process did not run; the busiest frames are redrawn here\n");
                measureBusiest(busiest);
                printBusiest(busiest);
            }
        }
        for (const auto& [screen, t] : times) {
            if (screen.empty()) continue;
            std::printf("frame_p99_ms %s %s %.3f\n", name, screen.c_str(), percentile(t.frames, 0.99));
            std::printf("frame_max_ms %s %s %.3f\n", name, screen.c_str(), percentile(t.frames, 1.0));
            if (!t.builds.empty()) {
                std::printf("build_ms %s %s %.3f\n", name, screen.c_str(),
                            *std::max_element(t.builds.begin(), t.builds.end()));
                std::printf("build_first_ms %s %s %.3f\n", name, screen.c_str(), t.builds.front());
            }
            constexpr double kMiB = 1024.0 * 1024.0;
            std::printf("texture_held_mib %s %s %.1f\n", name, screen.c_str(), static_cast<double>(t.heldBytes) / kMiB);
            std::printf("texture_gpu_mib %s %s %.1f\n", name, screen.c_str(), static_cast<double>(t.gpuBytes) / kMiB);
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("peak_resident_mib %s %.1f\n", name, static_cast<double>(usage.ru_maxrss) / 1024.0);
        std::fflush(stdout);
    }
    return 0;
}
