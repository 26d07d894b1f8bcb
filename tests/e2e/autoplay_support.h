// The whole game in a test, as the program runs it: the game from the splash screen (or a start
// code), the overlay host in its headless form (a rewarded video is a 5 s overlay), a headless runner
// on the virtual clock with the null renderer, and a bot driving it after every frame.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bot/BotProgram.h"
#include "bot/Targets.h"
#include "engine/base/Ref.h"
#include "engine/platform/Runner.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SceneManager.h"
#include "engine/testing/TestRunner.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameState.h"
#include "overlayhost/OverlayHost.h"

namespace whole_test {

// Nodes, actions and other counted objects alive, and textures cached once the unused ones are
// dropped: what a screen must give back when it is gone.
struct Counts {
    size_t objects = 0;
    size_t textures = 0;
    bool operator==(const Counts&) const = default;
};
inline void PrintTo(const Counts& c, std::ostream* os) {
    *os << c.objects << " objects, " << c.textures << " textures";
}

inline Counts countsNow() {
    eng::TextureCache::instance().purgeUnused();
    return {eng::Ref::liveObjects(), eng::TextureCache::instance().size()};
}

// Resident memory of this process in KiB.
inline long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class WholeGame {
public:
    explicit WholeGame(uint64_t seed, game::SceneCode startCode = 0, host::AdMode ads = host::AdMode::Video)
        : runner_(options(seed)) {
        game::resetGameState();
        host::OverlayHost::Options h;
        h.mode = ads;
        h.headless = true;
        host::installOverlayHost(h);
        runner_.launch(new game::GameApp(startCode));
        // The host's overlay layer is made on first use; made now, it is part of every baseline.
        eng::SceneManager::instance().hostLayer();
    }
    ~WholeGame() { game::resetGameState(); }

    // Runs frames, calling `bot` after each (as the program's per-frame hook does) and `watch` after
    // that, until the bot ends the run or `limitFrames` pass. Returns the bot's status, or -1 when
    // it was still going.
    int drive(const std::function<bool(int&)>& bot, uint64_t limitFrames, const std::function<void()>& watch = {}) {
        for (uint64_t i = 0; i < limitFrames; ++i) {
            runner_.step(1);
            int status = 0;
            if (!bot(status)) return status;
            if (watch) watch();
        }
        return -1;
    }

    eng::TestRunner& runner() { return runner_; }

private:
    static eng::TestRunner::Options options(uint64_t seed) {
        eng::TestRunner::Options o;
        o.seed = seed;
        return o;
    }
    eng::TestRunner runner_;
};

// The program's run in this process: the runner's command line with `args` after "--headless
// --renderer null", the bot's options and hooks as the program has them (the overlay host in its
// headless form, its --ads option, the bot driving the run), and `watch` after the bot every frame.
inline int runProgram(std::vector<std::string> args, bot::BotProgram& program,
                      const std::function<void()>& watch = {}) {
    eng::ProgramHooks hooks;
    host::AdMode ads = host::AdMode::Video;
    hooks.addOptions = [&](eng::CommandLine& cl) {
        cl.addValue("--ads", "MODE", "advertisements", [&](const std::string& v) { return host::parseAdMode(v, ads); });
        program.addOptions(cl);
        cl.setEndsRun([] { return true; });
    };
    hooks.beforeLaunch = [&](const eng::RunOptions& run) {
        host::OverlayHost::Options h;
        h.mode = ads;
        h.headless = true;
        host::installOverlayHost(h);
        program.beforeLaunch(run);
    };
    hooks.everyFrame = [&](int& status) {
        const bool on = program.everyFrame(status);
        if (watch) watch();
        return on;
    };
    args.insert(args.begin(), {"pan-and-plate", "--headless", "--renderer", "null"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    const int status = eng::runMain(
        static_cast<int>(argv.size()), argv.data(), [] { return game::appMain(0); }, hooks);
    game::resetGameState();
    return status;
}

}  // namespace whole_test
