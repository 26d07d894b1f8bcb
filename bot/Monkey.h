// The monkey: random input at random moments on whatever screen is showing, seeded and so replayable
// from its seed: taps and holds (on the screen's sprites or anywhere, even off the window), drags
// with intermediate moves, bursts of several fingers lifted or cancelled in any order, back keys,
// trips to the background and back, and window resizes. When the game ends (the exit popup's Yes)
// it launches the game again, as a child would, and goes on counting.
//
// With a home screen (the scene code the run started towards), the monkey brings the game back to
// it whenever it has wandered off for a while (straight to the screen, as the loading screen would
// build it), so that most events land where they were aimed; then only the events sent while the
// home screen shows count towards the number asked for.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "bot/Plan.h"
#include "engine/base/Geometry.h"
#include "engine/base/Random.h"

namespace game {
class GameApp;
}

namespace bot {

class Monkey {
public:
    struct Options {
        uint64_t seed = 1;
        uint64_t events = 1000;  // input events to send (on the home screen, when there is one)
        // The scene code to come back to: -1 takes it from the first loading screen of the run (none
        // when the run starts on the splash screen), 0 never comes back.
        int homeCode = -1;
        double awaySeconds = 2.0;  // time off the home screen before going back
    };

    explicit Monkey(const Options& options);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Every frame after the game's update; false (status 0) once every event was sent.
    bool everyFrame(int& status);

    uint64_t eventsSent() const { return sent_; }
    // The home screen's code (once known: the first frame), 0 for none.
    int homeCode() const { return options_.homeCode; }
    int gameEnds() const { return ends_; }
    int homeReturns() const { return returns_; }
    // Events sent while each screen (or the exit popup) was showing.
    const std::map<std::string, uint64_t>& eventsPerScreen() const { return perScreen_; }
    std::string summary() const;

private:
    void planGesture();
    void send(int kind, int finger, eng::Vec2 p);
    void restart();
    void goHome();
    void releaseFingers();
    eng::Vec2 somewhere();  // a point on a sprite of the screen, or anywhere near the window
    int between(int lo, int hi);
    bool chance(double p) { return rng_.nextFloat() < p; }
    std::string showing() const;
    std::string homeClass() const;

    Options options_;
    eng::Random rng_;
    Plan plan_;
    uint64_t frame_ = 0;
    uint64_t sent_ = 0;
    uint64_t sentHome_ = 0;
    int ends_ = 0;
    int returns_ = 0;
    bool restartPending_ = false;
    bool inBackground_ = false;
    uint64_t awaySince_ = 0;
    std::set<int> down_;
    std::map<std::string, uint64_t> perScreen_;
    std::unique_ptr<game::GameApp> relaunched_;
};

}  // namespace bot
