// The platform tests' program: DemoApp on runMain, with two options of its own.
#include <cmath>
#include <cstdlib>

#include "DemoApp.h"
#include "engine/hostmethods/HostMethods.h"
#include "engine/platform/Runner.h"

// Passes its own options and per-frame work to runMain as hooks. They capture locals of main by
// reference, which is sound because runMain returns before those locals go.
int main(int argc, char** argv) {
    double quitAfter = -1;  // --quit-after T: the program ends the run itself
    bool poll = false;      // --poll: ask the host for a value every frame
    eng::ProgramHooks hooks;
    hooks.addOptions = [&](eng::CommandLine& cl) {
        cl.addValue("--quit-after", "T", "end the run after T seconds (status 3)",
                    [&](const std::string& v) { return eng::parseSeconds(v, quitAfter); });
        cl.addFlag("--poll", "poll the host's getAdScaleRatio every frame", [&] { poll = true; });
        // Asked as a function because quitAfter is known only after the options are parsed; 0
        // counts as given, -1 does not.
        cl.setEndsRun([&] { return quitAfter >= 0; });
    };
    hooks.beforeLaunch = [&](const eng::RunOptions&) {
        if (!poll) return;
        auto host = std::make_unique<eng::FunctionHostRegistry>();
        // Copied into the function, since this local is gone when the hook returns. The ratio is 0
        // for 29 calls and 1 from the 30th.
        int calls = 0;
        host->addFloat("demo/Host", "getAdScaleRatio", "()F",
                       [calls]() mutable { return ++calls >= 30 ? 1.0f : 0.0f; });
        eng::setHostMethods(std::move(host));
    };
    int frames = 0;
    hooks.everyFrame = [&](int& status) {
        ++frames;
        if (poll) {
            eng::HostMethodRef m;
            if (eng::hostMethods().lookupStatic("demo/Host", "getAdScaleRatio", "()F", m)) {
                eng::hostMethods().callStaticFloat(m);
                eng::hostMethods().release(m);
            }
        }
        // With 0.5 the run ends on the 30th call, with 0 on the first; returning false stops it
        // with status 3.
        if (quitAfter >= 0 && frames >= std::llround(quitAfter * 60)) {
            status = 3;
            return false;
        }
        return true;
    };
    return eng::runMain(
        argc, argv, [] { return new demo::DemoApp(); }, hooks);
}
