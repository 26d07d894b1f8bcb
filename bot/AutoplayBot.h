// The autoplay bot: plays the game from whatever screen is showing (the splash screen in a normal
// run) through every station of all four levels, as a child would, through the same input path as a
// finger: taps, drags with intermediate moves, holds. Locked levels are opened with the host's
// rewarded video. Its choices (level order, flavours, plate designs, bites, fumbles such as wrong
// drops, early releases and paging back and forth) come from a random stream of its own, seeded from
// the run's seed, so the game's own random stream is never disturbed.
//
// With `palm`, a second finger rests near a lower corner through every gesture, as a small child's
// palm or other hand does: it lands just before the finger or a frame or three after it (at the
// latest with the lift), moves a few units every few frames, and lifts (now and then is cancelled)
// soon after the finger. Its choices come from a stream of its own, so the bot plays exactly the
// moves it plays without it.
//
// It checks the route: every scene code handed to the loading screen must be the one the control it
// touched leads to, and the screen built after it must be the one the code names; and it checks that
// each station was completed before moving on. When every level is done it goes home and leaves the
// game through the exit popup's Yes. Any check that fails, or a screen it cannot get past within its
// time, ends the run with status 1 and a message naming the screen and what was awaited.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bot/Plan.h"
#include "engine/base/Geometry.h"
#include "engine/base/Random.h"
#include "engine/input/InputEvent.h"

namespace eng {
class Node;
}
namespace game {
class AssemblyStation;
}

namespace bot {

class AutoplayBot {
public:
    struct Options {
        uint64_t seed = 1;
        double limitSeconds = 3600.0;       // the whole playthrough, in virtual time
        double screenLimitSeconds = 150.0;  // one visit of one screen
        std::vector<int> levels;            // the levels to play; empty: all four
        // Once every level is done, play them all again (a soak) instead of leaving the game; the run
        // then ends by its time limit (--seconds).
        bool loop = false;
        // A resting palm through every gesture (see above).
        bool palm = false;
        int flavour = 0;        // the drink flavour poured, 1 to 4, no other first; 0: its own choice
        bool soundOff = false;  // the menu's sound switch turned off on the first visit, and left off
    };
    // "1,2,4" into {1, 2, 4}: levels 1 to 4, each at most once; false for anything else.
    static bool parseLevels(const std::string& text, std::vector<int>& out);

    explicit AutoplayBot(const Options& options);
    ~AutoplayBot();
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    // Every frame after the game's update: looks at the running screen and plays on (input is queued
    // on eng::activeRunner() for the next frame). False once the run is over, with status 0 when
    // every level was completed and 1 on a failure.
    bool everyFrame(int& status);

    bool succeeded() const { return succeeded_; }
    const std::string& failure() const { return failure_; }
    int levelsCompleted() const;
    // Times every level was completed (with `loop`).
    int rounds() const { return rounds_; }
    // The scene codes handed to the loading screen, in order.
    const std::vector<int>& route() const { return route_; }
    // "level L: ClassName" for every station completed, in order.
    const std::vector<std::string>& completedStations() const { return stations_; }
    // Frames the bot has seen.
    uint64_t frames() const { return frame_; }
    // Gestures the finger made (touch-downs), those the palm was down for at the lift, and the
    // palm's moves.
    int gestures() const { return gestures_; }
    int palmGestures() const { return palmGestures_; }
    int palmMoves() const { return palmMoves_; }
    // One line: outcome, levels, virtual time, route (and with the palm, its figures).
    std::string summary() const;
    // The screens of the game's scene table that the bot's planner table lacks (empty when it knows
    // them all; a new screen needs a planner there).
    static std::vector<std::string> screensWithoutPlanner();

private:
    using Where = std::function<eng::Vec2()>;

    // ---- Per screen ---------------------------------------------------------------------------
    void arrive(eng::Node* screen);
    // The planner of a screen class (one per screen, from a table), or null for a screen it does not
    // know. A planner queues the next few steps of the visit when the plan has run out.
    using Planner = void (AutoplayBot::*)();
    static Planner plannerOf(const std::string& screen);
    void planSplash();
    void planLoading();
    void planMain();
    void planLevels();
    void planFrying();
    void planToaster();
    void planSandwich();
    void planHotDog();
    // The part both assembly stations share (food, ketchup, mustard, leaving); false when the
    // station's own part is next.
    bool planAssembly(game::AssemblyStation* v);
    void planDrink();
    void planEating();

    // ---- Fingers ------------------------------------------------------------------------------
    void tap(Where where);
    // Down at `from`, `moves` moves along the line to `to` (one a frame, a little shaky), then up.
    void drag(Where from, Where to, int moves, bool lift = true);
    // Down at `where`, held (with a small wobble now and then) until `done`, then up.
    void hold(Where where, const std::string& what, Plan::Check done, double limitSeconds);
    void backKey();
    // The finger's input; with the palm, it brings the palm down around each gesture.
    void finger(eng::InputEvent::Kind kind, eng::Vec2 p);
    // Every frame: the palm lands late, jitters while the finger is down, lifts after it.
    void palmFrame();
    void palmDown();
    void palmUp();
    void waitSeconds(double s) { plan_.wait(framesOf(s)); }
    void waitUntil(const std::string& what, Plan::Check done, double limitSeconds);

    // ---- Route and results ----------------------------------------------------------------------
    // The control just touched leads to `code`.
    void expect(int code);
    void completeStation(const char* name);
    void fail(const std::string& why);
    int nextLevel() const;  // 0 when every level is done

    // ---- Choices --------------------------------------------------------------------------------
    bool chance(double p);
    int between(int lo, int hi);  // inclusive
    float jitter(float amount);   // in [-amount, amount]
    static int framesOf(double seconds);
    double visitSeconds() const;

    struct Visit;

    Options options_;
    eng::Random rng_;
    Plan plan_;
    std::unique_ptr<Visit> visit_;
    uint64_t frame_ = 0;
    int expected_ = -1;  // -1: no control touched yet, 0: none expected
    int lastCode_ = 0;
    std::vector<int> route_;
    std::vector<std::string> stations_;
    std::vector<int> levelOrder_;
    bool completed_[5] = {false, false, false, false, false};
    int rounds_ = 0;
    int playing_ = 0;        // the level being played
    eng::Vec2 fingerAt_;     // where the finger is (or was last)
    bool napped_ = false;    // the one trip to the background of a run
    bool wentBack_ = false;  // the one trip back to a previous station
    bool closedVideo_ = false;
    bool succeeded_ = false;
    bool over_ = false;
    bool fingerDown_ = false;
    struct Palm {
        bool down = false;
        eng::Vec2 rest, at;  // where it landed, where it is
        int landIn = 0;      // frames until it lands (0: not waiting)
        int liftIn = 0;      // frames it stays after the finger lifted
        int moveIn = 0;      // frames until its next move
    } palm_;
    eng::Random palmRng_;
    int gestures_ = 0, palmGestures_ = 0, palmMoves_ = 0;
    std::string failure_;
};

}  // namespace bot
