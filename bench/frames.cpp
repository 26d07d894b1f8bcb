// Frame times of the whole game, screen by screen: the autoplay bot plays all four levels (seed 1)
// while every frame (input, actions, timers, updates and draw submission) is timed, with the null
// renderer and with headless GL. Prints one figure a line:
//   frame_p99_ms <renderer> <screen> <ms>     99th percentile of the screen's frames
//   frame_max_ms <renderer> <screen> <ms>     its slowest frame (the busiest moment)
//   build_ms <renderer> <screen> <ms>         the slowest frame that built the screen (textures loaded)
//   build_first_ms <renderer> <screen> <ms>   the frame that built it the first time
//   peak_resident_mib <renderer> <MiB>        peak resident memory of the process after the playthrough
// Targets: p99 under 1 ms with the null renderer, building frames under 16.7 ms, peak under 200 MB.
// A frame slower than 250 ms is named on standard error with its screen and virtual time.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/testing/TestRunner.h"
#include "engine/render/TextureCache.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameState.h"
#include "overlayhost/OverlayHost.h"
#include "bot/AutoplayBot.h"
#include "bot/Targets.h"

namespace {

struct Times {
    std::vector<double> frames;  // ms
    std::vector<double> builds;  // ms, in the order of the visits
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

bool playAndTime(bool gl, std::map<std::string, Times>& out) {
    game::resetGameState();
    eng::TestRunner::Options o;
    o.gl = gl;
    o.seed = 1;
    eng::TestRunner runner(o);
    if (gl && !runner.rendering()) {
        std::fprintf(stderr, "frames: no headless GL here; skipping the GL figures\n");
        return false;
    }
    host::OverlayHost::Options h;
    h.headless = true;
    host::installOverlayHost(h);
    // As in the program itself: images are decoded ahead on a worker thread.
    eng::TextureCache::instance().setBackgroundLoading(true);
    runner.launch(new game::GameApp(0));
    bot::AutoplayBot::Options bo;
    bo.seed = 1;
    bot::AutoplayBot player(bo);
    std::string before = bot::runningScreenClass();
    double previous = 0;
    for (int i = 0; i < 60 * 60 * 30; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        runner.step(1);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const std::string now = bot::runningScreenClass();
        if (now != before) {
            // The frame before the change ran the loading screen's call-back that built this screen.
            out[now].builds.push_back(previous);
            if (!out[before].frames.empty()) out[before].frames.pop_back();
        }
        out[now].frames.push_back(ms);
        if (ms > 250) {
            std::fprintf(stderr, "frames: a frame of %.0f ms on %s at %.2f s (after %s)\n", ms, now.c_str(),
                         static_cast<double>(runner.frames()) / 60.0, before.c_str());
        }
        previous = ms;
        before = now;
        int status = 0;
        if (!player.everyFrame(status)) {
            if (status != 0) std::fprintf(stderr, "frames: the playthrough failed: %s\n", player.failure().c_str());
            return status == 0;
        }
    }
    return false;
}

}  // namespace

int main() {
    for (bool gl : {false, true}) {
        const char* name = gl ? "gl" : "null";
        std::map<std::string, Times> times;
        if (!playAndTime(gl, times)) continue;
        for (const auto& [screen, t] : times) {
            if (screen.empty()) continue;
            std::printf("frame_p99_ms %s %s %.3f\n", name, screen.c_str(), percentile(t.frames, 0.99));
            std::printf("frame_max_ms %s %s %.3f\n", name, screen.c_str(), percentile(t.frames, 1.0));
            if (!t.builds.empty()) {
                std::printf("build_ms %s %s %.3f\n", name, screen.c_str(),
                            *std::max_element(t.builds.begin(), t.builds.end()));
                std::printf("build_first_ms %s %s %.3f\n", name, screen.c_str(), t.builds.front());
            }
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("peak_resident_mib %s %.1f\n", name, static_cast<double>(usage.ru_maxrss) / 1024.0);
        std::fflush(stdout);
    }
    return 0;
}
