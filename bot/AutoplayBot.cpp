/*
 * Plays the game unattended by queueing touch and key events, and checks that the screens follow
 * one another as the touched controls should lead. Once a frame everyFrame() notices a change of
 * screen, runs the current plan, and asks the screen's planner for more steps when the plan is
 * empty. A planner reads the live nodes, queues the next small piece of play and returns, so it
 * runs again and again until the screen changes. What it must remember between those calls sits in
 * the Visit. Planners announce the scene code they head for through expect(), and arrive()
 * compares it with the next loading screen.
 */
#include "bot/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "bot/Targets.h"
#include "engine/base/Log.h"
#include "engine/platform/Runner.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "game/screens/ExitPopup.h"
#include "game/screens/LevelScreen.h"
#include "game/screens/LoadingScreen.h"
#include "game/screens/MainScreen.h"
#include "game/shell/GameState.h"
#include "game/shell/SceneCodes.h"
#include "game/stations/ColdDrinkView.h"
#include "game/stations/EatingView.h"
#include "game/stations/FryLayout.h"
#include "game/stations/FryRecipeView.h"
#include "game/stations/HotDogView.h"
#include "game/stations/SandwichView.h"
#include "game/stations/TosterView.h"
#include "overlayhost/OverlayHost.h"

namespace bot {

using eng::Vec2;

namespace {

// The finger and the palm need different ids, so that one can lift or move while the other stays
// down.
constexpr int kFinger = 1;
constexpr int kPalm = 2;
// The palm: where it rests (design points, a little in from either lower corner), how far it strays.
constexpr float kPalmInset = 25, kPalmSpread = 35, kPalmStray = 10;
// Levels run from 1 to kLevels, which leaves 0 free to mean "no level left" in nextLevel().
constexpr int kLevels = 4;
// Where the frying station drops an item (the middle of the pan, in the screen's coordinates) and
// how far above the finger it carries food and shakers: the station's own layout.
constexpr Vec2 kPanMiddle = game::fry::kDropPoint;
// An item hangs this far from the finger, so the finger must aim at the target minus this offset
// for the item itself to reach the target.
constexpr Vec2 kCarryOffset = game::fry::kCarryOffset;

// Where the frying station's next control leads in each level.
int afterFrying(int level) {
    return level == 3 ? game::kSceneSandwich : level == 4 ? game::kSceneHotDog : game::kSceneToaster;
}

// Without an active runner the event is dropped silently.
void queue(eng::InputEvent::Kind kind, Vec2 p, int id = kFinger) {
    if (eng::Runner* r = eng::activeRunner()) r->queueInput({kind, id, p.x, p.y});
}

host::OverlayHost* deskHost() { return host::overlayHost(); }

}  // namespace

// The memory of one stay on one screen. everyFrame() throws it away as soon as another screen
// runs, so anything that must hold for the whole run is a member of the bot instead, such as
// wentBack_ or napped_.
struct AutoplayBot::Visit {
    eng::Node* screen = nullptr;
    std::string cls;
    uint64_t arrived = 0;
    // How many of the goal's tries are used up; the eating table restarts it to count bites.
    int count = 0;
    // -1 until drawn. Frying counts shakes with it, the sandwich toppings, the eating table
    // plates; the drink station keeps the index of a flavour to pour first in it.
    int goal = -1;
    // -1 until drawn. The drink station holds a nozzle index here, the eating table the number of
    // bites to take.
    int flavour = -1;
    // A level page to look at before the wanted one, 0 for none.
    int detour = 0;
    // Once-a-visit choices, each planner using its own.
    bool lookedAround = false;     // menu: the title, the sound switch, the back key; levels: another page
    bool triedLockedFood = false;  // frying: the food dragged before the oil, while it is locked
    bool droppedShort = false;     // frying: the oil let go beside the pan; assembly: the food on the way
    bool stoveOrPepper = false;    // frying: the stove off for a moment, or pepper on the fried food
    bool liftedEarly = false;      // toaster: the lever; assembly: a sauce bottle; drink: a nozzle
    bool pausedDrinking = false;   // eating: a sip, a pause, then the rest
    bool servedAgain = false;      // eating: served again for a few more bites
};

// Two generators grow from one seed with different constants. Draws for the palm therefore take
// nothing from the sequence that picks the gestures.
AutoplayBot::AutoplayBot(const Options& options)
    : options_(options), rng_(options.seed ^ 0x9e3779b97f4a7c15ull), palmRng_(options.seed ^ 0x5851f42d4c957f2dull) {
    // The option chooses which levels are played, not their order, because the list is shuffled
    // below in either case.
    levelOrder_ = options.levels.empty() ? std::vector<int>{1, 2, 3, 4} : options.levels;
    // A Fisher-Yates shuffle: with four levels, slot 3 swaps with one of 0 to 3, then slot 2 with
    // one of 0 to 2, then slot 1 with 0 or 1.
    for (int i = static_cast<int>(levelOrder_.size()) - 1; i > 0; --i)
        std::swap(levelOrder_[static_cast<size_t>(i)], levelOrder_[static_cast<size_t>(between(0, i))]);
    // The end of the game counts as success only if no level is left and nothing has failed
    // before. Otherwise fail() keeps an earlier reason if there is one, so the exit message names
    // the first failure.
    game::setEndGameHandler([this] {
        if (nextLevel() == 0 && failure_.empty()) {
            succeeded_ = true;
            eng::requestExit(0, "autoplay: every level completed");
        } else {
            fail("the game ended before every level was completed");
            eng::requestExit(1, "autoplay: " + failure_);
        }
    });
}

// The handler captures this, so it must be gone before the bot is.
AutoplayBot::~AutoplayBot() { game::setEndGameHandler({}); }

// ---- The frame ------------------------------------------------------------------------------------

bool AutoplayBot::everyFrame(int& status) {
    // Returns true while the run goes on. After it is over the whole body is skipped, and each
    // further call returns false with the same status.
    if (!over_) {
        ++frame_;
        eng::Node* screen = runningScreen();
        // The plan goes before the new screen gets a visit, because its steps hold pointers to
        // nodes of the old screen and must not run once that screen has been replaced.
        if (screen != (visit_ ? visit_->screen : nullptr)) {
            plan_.clear();
            visit_.reset();
            if (screen) arrive(screen);
        }
        // Limits are counted in frames at 60 to the second, so a slow or fast machine does not
        // change when they strike.
        if (failure_.empty() && frame_ > static_cast<uint64_t>(framesOf(options_.limitSeconds)))
            fail("the playthrough took longer than its limit");
        if (failure_.empty() && visit_ && visitSeconds() > options_.screenLimitSeconds)
            fail("no way on from " + visit_->cls);
        if (failure_.empty() && visit_ && !succeeded_) {
            // A false result means that a step gave up, such as a wait that ran past its limit.
            if (!plan_.runFrame()) {
                fail(visit_->cls + ": " + plan_.failure());
            } else if (plan_.empty()) {
                // The planner is asked in the same frame in which the plan ran out, and its first
                // steps run at once below, so no frame is lost between two pieces of play. A
                // planner that queues nothing is simply asked again next frame.
                if (const Planner planner = plannerOf(visit_->cls))
                    (this->*planner)();
                else
                    fail("an unknown screen " + visit_->cls);
                if (failure_.empty() && !plan_.runFrame()) fail(visit_->cls + ": " + plan_.failure());
            }
        }
        // The palm comes after the plan, so it reacts to a finger that went down or up in this
        // very frame.
        if (options_.palm) palmFrame();
        if (!failure_.empty() || succeeded_) over_ = true;
    }
    if (!over_) return true;
    // status is written only here; while the run goes on the caller's value stays untouched.
    status = succeeded_ ? 0 : 1;
    return false;
}

// Starts the visit and checks the route in two stages: a loading screen must carry the expected
// scene code, and the screen after it must be of the class that belongs to that code.
void AutoplayBot::arrive(eng::Node* screen) {
    // A new screen starts with no finger down; the palm does not stay for it.
    fingerDown_ = false;
    if (palm_.down) palmUp();
    // Cancels a landing still counting down for a gesture on the old screen.
    palm_.landIn = 0;
    visit_ = std::make_unique<Visit>();
    visit_->screen = screen;
    visit_->cls = screen->describeClass();
    visit_->arrived = frame_;
    if (auto* loading = dynamic_cast<game::LoadingScreen*>(screen)) {
        const int code = loading->sceneCode;
        route_.push_back(code);
        // The first screen of a run started elsewhere (--start) comes unasked.
        if (expected_ == -1 && frame_ <= 2) {
        } else if (expected_ != code) {
            // For example, a tap on the play button expects kSceneLevelSelection, and a loading
            // screen with another code ends the run here.
            fail("the route went to scene code " + std::to_string(code) + " where the control touched leads to " +
                 std::to_string(expected_));
        }
        // An expectation serves one loading screen. The next one needs its own expect() first, or
        // the codes differ.
        expected_ = 0;
        // Kept for the next arrival, which compares the class of the screen built.
        lastCode_ = code;
        return;
    }
    // lastCode_ is 0 when no loading screen came just before, and then there is nothing to
    // compare.
    if (lastCode_ != 0 && visit_->cls != screenOfCode(lastCode_))
        fail("scene code " + std::to_string(lastCode_) + " built " + visit_->cls + " instead of " +
             screenOfCode(lastCode_));
    lastCode_ = 0;
}

// ---- Screens --------------------------------------------------------------------------------------

AutoplayBot::Planner AutoplayBot::plannerOf(const std::string& screen) {
    // The names must match what describeClass() returns. The planners cast the screen with
    // static_cast on the strength of this match, so a name paired with the wrong planner would
    // read a screen as a type it is not.
    static const std::pair<const char*, Planner> kPlanners[] = {
        {"SplashScreen", &AutoplayBot::planSplash},   {"LoadingScreen", &AutoplayBot::planLoading},
        {"MainScreen", &AutoplayBot::planMain},       {"LevelScreen", &AutoplayBot::planLevels},
        {"FryRecipeView", &AutoplayBot::planFrying},  {"TosterView", &AutoplayBot::planToaster},
        {"SandwichView", &AutoplayBot::planSandwich}, {"HotDogView", &AutoplayBot::planHotDog},
        {"ColdDrinkView", &AutoplayBot::planDrink},   {"EatingView", &AutoplayBot::planEating},
    };
    for (const auto& [name, planner] : kPlanners)
        if (screen == name) return planner;
    // everyFrame() turns a missing planner into a failure that names the screen.
    return nullptr;
}

// Walks the game's own table of routes, so a screen added there without a planner shows up before
// a playthrough meets it. An empty result means that each route is covered.
std::vector<std::string> AutoplayBot::screensWithoutPlanner() {
    std::vector<std::string> missing;
    for (const game::SceneRoute& r : game::sceneRoutes())
        if (!plannerOf(r.screen)) missing.emplace_back(r.screen);
    return missing;
}

// Nothing is touched here. The short wait merely keeps the planner from being asked again on each
// frame.
void AutoplayBot::planSplash() {
    if (expected_ == -1) expected_ = 1;  // the splash screen moves on by itself
    waitSeconds(0.25);
}

// The loading screen leaves by itself too; arrive() has already checked its code.
void AutoplayBot::planLoading() { waitSeconds(0.25); }

// Handles whatever is in front first: an advertisement, then the exit popup, then the menu itself.
// The order matters, since steps for the menu are planned as if nothing covers it.
void AutoplayBot::planMain() {
    auto* menu = static_cast<game::MainScreen*>(visit_->screen);
    // The wait aims a little past the threshold, so rounding to frames cannot leave the next call
    // short of it: 2.2 s is 132 frames, 2.25 s is 135.
    if (visitSeconds() < 2.2) {
        waitSeconds(2.25 - visitSeconds());
        return;
    }
    if (deskHost() && deskHost()->adShown()) {
        waitUntil(
            "the advertisement to close", [] { return !deskHost()->adShown(); }, host::kAdSeconds + 2);
        return;
    }
    const bool allDone = nextLevel() == 0;
    // Looked up anew on each use, because the popup may close between planning a tap and making
    // it. The taps below then fall back to a fixed point instead of following a null pointer.
    auto popup = [menu]() { return dynamic_cast<game::ExitPopup*>(menu->getChildByTag(game::ExitPopup::kTag)); };
    if (popup()) {
        waitSeconds(0.2);  // the popup takes touches 0.1 s after it shows
        if (allDone) {
            tap([popup] { return popup() ? middleOf(popup()->yesButton) : Vec2(384, 100); });
            // With levels still to play the popup is refused, by its button or by the back key,
            // and must be gone within a second.
            waitSeconds(1.0);
        } else if (chance(0.5)) {
            tap([popup] { return popup() ? middleOf(popup()->noButton) : Vec2(384, 100); });
            waitUntil(
                "the exit popup to close", [popup] { return !popup(); }, 1.0);
        } else {
            backKey();
            waitUntil(
                "the exit popup to close", [popup] { return !popup(); }, 1.0);
        }
        waitSeconds(0.6);
        return;
    }
    if (!visit_->lookedAround) {
        // Set before the draws, so a visit gets one chance at these extras whether or not one of
        // them comes up.
        visit_->lookedAround = true;
        if (chance(0.3)) {  // the title's flourish
            tap([menu] { return middleOf(menu->title); });
            waitSeconds(0.5);
        }
        if (chance(0.2)) {  // sound off and on again
            tap([menu] { return middleOf(menu->soundButton); });
            waitSeconds(0.7);
            tap([menu] { return middleOf(menu->soundButton); });
            waitSeconds(0.7);
        }
        // The setting is read now, before the queued taps run. That still holds after the pair of
        // taps above, since two of them bring the sound back to where it was.
        if (options_.soundOff && game::Music == 1) {
            tap([menu] { return middleOf(menu->soundButton); });
            waitSeconds(0.7);
        }
        if (!allDone && chance(0.25)) {  // the back key: an advertisement, then the exit popup
            backKey();
            waitSeconds(0.7);
            backKey();
            waitSeconds(0.3);
        }
        // The plan was empty on entry, so steps in it now are extras drawn above. They play out
        // first, and the next call looks at the menu afresh.
        if (!plan_.empty()) return;
    }
    // One press a call: whatever it brings up, advertisement or popup, is met by the branches
    // above on a later call.
    if (allDone) {  // leave the game: the back key until the exit popup shows
        backKey();
        waitSeconds(0.7);
        return;
    }
    if (menu->playButton->getOpacity() != 255) {
        waitSeconds(0.3);
        return;
    }
    tap([menu] { return middleOf(menu->playButton); });
    // The code must be set before the loading screen arrives, as arrive() compares it at once.
    plan_.act([this] { expect(game::kSceneLevelSelection); });
    // Time for the change of screen, which discards the rest of the plan. If the screen is still
    // here afterwards, the planner runs again and repeats the tap.
    waitSeconds(1.0);
}

// Moves one step nearer to the next unfinished level on each call: past an advertisement, to the
// right page, through the lock, then onto the board.
void AutoplayBot::planLevels() {
    auto* ls = static_cast<game::LevelScreen*>(visit_->screen);
    if (visitSeconds() < 0.3) {
        waitSeconds(0.35 - visitSeconds());
        return;
    }
    if (deskHost() && deskHost()->adShown()) {
        // Half the time the advertisement runs out, half the time its close control is tapped.
        if (chance(0.5)) {
            waitUntil(
                "the advertisement to close", [] { return !deskHost()->adShown(); }, host::kAdSeconds + 2);
        } else {
            waitSeconds(0.5 + rng_.nextFloat());
            tap([] { return host::kCloseControl; });
            waitSeconds(0.3);
        }
        return;
    }
    if (ls->homeButton->getOpacity() != 255) {
        waitSeconds(0.2);
        return;
    }
    const int target = nextLevel();
    // No level is left: back to the main menu, whose planner then leaves the game.
    if (target == 0) {
        tap([ls] { return middleOf(ls->homeButton); });
        plan_.act([this] { expect(game::kSceneMainMenu); });
        waitSeconds(1.0);
        return;
    }
    if (!visit_->lookedAround) {  // now and then a look at another page first
        visit_->lookedAround = true;
        if (chance(0.35)) {
            visit_->detour = between(1, kLevels);
            // A detour to the wanted page would be none, so it is dropped.
            if (visit_->detour == target) visit_->detour = 0;
        }
    }
    // The detour ends when its page is reached, and from then on the target page counts.
    if (visit_->detour == ls->currentPage) visit_->detour = 0;
    const int page = visit_->detour ? visit_->detour : target;
    // One page a call. From page 1 to page 3 this taps the next arrow, waits out the slide, and
    // finds itself here again on page 2.
    if (ls->currentPage != page) {
        eng::Sprite* arrow = ls->currentPage < page ? ls->nextButton : ls->prevButton;
        tap([arrow] { return middleOf(arrow); });
        waitSeconds(0.7);  // the slide and the arrow's pulse
        return;
    }
    // Pages and levels count from 1, the boards and badges from 0.
    eng::Sprite* board = ls->levelBoards[target - 1].get();
    eng::Sprite* badge = ls->videoBadges[target - 1].get();
    if (badge->getOpacity() == 255) {  // locked: a rewarded video opens it
        tap([board] { return middleOf(board); });
        waitUntil(
            "the rewarded video to show",
            [badge] { return (deskHost() && deskHost()->videoShown()) || badge->getOpacity() == 0; }, 1.0);
        // closedVideo_ belongs to the run, not the visit, so a reward is passed up at most once.
        // The board is then still locked, and the next call taps it again and sees the video
        // through.
        if (!closedVideo_ && chance(0.3)) {  // closed early: no reward, the board stays locked
            closedVideo_ = true;
            waitSeconds(1.0 + rng_.nextFloat());
            tap([] { return host::kCloseControl; });
            waitUntil(
                "the video to close", [] { return !deskHost() || !deskHost()->videoShown(); }, 1.0);
        } else {
            waitUntil(
                "the reward to open level " + std::to_string(target),
                [badge] { return badge->getOpacity() == 0 && (!deskHost() || !deskHost()->videoShown()); },
                host::kVideoSeconds + 3);
        }
        waitSeconds(0.4);
        return;
    }
    tap([board] { return middleOf(board); });
    // Both values are set when the step runs, after the finger has lifted from the board.
    plan_.act([this, target] {
        playing_ = target;
        expect(game::kSceneFrying);
    });
    waitSeconds(1.0);
}

// Reads the stage from the nodes, not from a counter: finished, oil still to pour, food still to
// drop, or frying. A gesture that misses therefore leaves the stage as it was, and the next call
// tries it again.
void AutoplayBot::planFrying() {
    auto* v = static_cast<game::FryRecipeView*>(visit_->screen);
    if (visitSeconds() < 2.4) {  // listeners at 2 s, the last pop-in ends at 2.3 s
        waitSeconds(2.45 - visitSeconds());
        return;
    }
    const Vec2 pan = worldPoint(v, kPanMiddle);
    // Where the finger lets go of food and shakers so that the item, carried above it, is over the
    // middle of the pan. The oil bottle is let go at pan itself.
    const Vec2 panCarried = worldPoint(v, kPanMiddle - kCarryOffset);
    // The aim is fixed while planning, the start is read when the finger goes down.
    auto dropOnPan = [&](eng::Sprite* item, Vec2 at) {
        const Vec2 aim = at + Vec2(jitter(12), jitter(12));
        drag([item] { return middleOf(item); }, [aim] { return aim; }, between(8, 16));
    };
    if (onShow(v->nextButton) && v->fryProgress->getPercentage() >= 100.0f) {
        // Shares its flag with the stove switched off below, so a visit sees at most one of the
        // two.
        if (!visit_->stoveOrPepper && chance(0.3) && free(v->pepperShaker)) {  // pepper on the fried food
            visit_->stoveOrPepper = true;
            dropOnPan(v->pepperShaker, panCarried);
            waitSeconds(1.6);
            return;
        }
        completeStation("FryRecipeView");
        tap([v] { return middleOf(v->nextButton); });
        // The level is read when the step runs, as it decides which station follows.
        plan_.act([this] { expect(afterFrying(game::whichLevel)); });
        waitSeconds(1.0);
        return;
    }
    if (free(v->oilBottle)) {
        if (!visit_->triedLockedFood && chance(0.25)) {  // the food first: it is locked, nothing happens
            visit_->triedLockedFood = true;
            drag([v] { return middleOf(v->food); }, [panCarried] { return panCarried; }, between(6, 10));
            waitSeconds(0.3);
            return;
        }
        // The flag lets this happen once a visit, so the next drag of the bottle goes to the pan.
        if (!visit_->droppedShort && chance(0.4)) {  // let go beside the pan: it goes back
            visit_->droppedShort = true;
            const Vec2 beside = worldPoint(v, Vec2(620 + jitter(40), 540 + jitter(40)));
            drag([v] { return middleOf(v->oilBottle); }, [beside] { return beside; }, between(8, 14));
            waitSeconds(0.7);
            return;
        }
        dropOnPan(v->oilBottle, pan);
        // The food coming free marks the end of the pouring; seven seconds without it fail the
        // run.
        waitUntil(
            "the oil to be poured", [v] { return free(v->food); }, 7.0);
        return;
    }
    if (free(v->food)) {
        dropOnPan(v->food, panCarried);
        waitUntil(
            "the food to land in the pan", [v] { return v->stoveKnob->getOpacity() == 255; }, 3.0);
        return;
    }
    if (v->stoveKnob->getOpacity() == 255) {                 // frying
        if (visit_->goal < 0) visit_->goal = between(0, 3);  // shakes of salt or pepper
        // Starts the stove, and also starts it again after the deliberate switch-off below, since
        // the knob no longer carries the held tag then.
        if (v->stoveKnob->getTag() != game::kTagHeld) {
            if (free(v->stoveKnob)) tap([v] { return middleOf(v->stoveKnob); });
            waitSeconds(0.3);
            return;
        }
        eng::Sprite* shaker = chance(0.5) ? v->saltShaker : v->pepperShaker;
        // When the shaker drawn is not free, this pass goes on without a shake and the count
        // stays, so the goal can still be met later.
        if (visit_->count < visit_->goal && free(shaker)) {
            ++visit_->count;
            dropOnPan(shaker, panCarried);
            waitSeconds(1.6);
            return;
        }
        if (!visit_->stoveOrPepper && chance(0.05)) {  // the stove off for a moment
            visit_->stoveOrPepper = true;
            tap([v] { return middleOf(v->stoveKnob); });
            waitSeconds(0.5 + rng_.nextFloat());
            return;
        }
        // Drawn on passes that had nothing else to do, and at most once in the run.
        if (!napped_ && chance(0.03)) {  // the phone rings: background and back
            napped_ = true;
            plan_.act([] {
                if (eng::Runner* r = eng::activeRunner()) r->queueInput({eng::InputEvent::Kind::Background});
            });
            waitSeconds(0.5 + rng_.nextFloat());
            plan_.act([] {
                if (eng::Runner* r = eng::activeRunner()) r->queueInput({eng::InputEvent::Kind::Foreground});
            });
            waitSeconds(0.2);
            return;
        }
        waitSeconds(0.5);
        return;
    }
    // Between two stages, for example while an item is still on its way.
    waitSeconds(0.2);
}

void AutoplayBot::planToaster() {
    auto* v = static_cast<game::TosterView*>(visit_->screen);
    if (visitSeconds() < 2.1) {
        waitSeconds(2.15 - visitSeconds());
        return;
    }
    if (onShow(v->nextButton) && v->leverSteps >= game::TosterView::kStepsToFinish) {
        completeStation("TosterView");
        // The way back is taken at most once in the run, by whichever station draws it first;
        // without that limit the route could wander between stations.
        if (!wentBack_ && chance(0.1)) {  // back to the station before, and forth again
            wentBack_ = true;
            tap([v] { return middleOf(v->prevButton); });
            plan_.act([this] { expect(game::TosterView::previousCode(game::whichLevel)); });
        } else {
            tap([v] { return middleOf(v->nextButton); });
            plan_.act([this] { expect(game::kSceneDrink); });
        }
        waitSeconds(1.0);
        return;
    }
    if (v->lever->getOpacity() == 255) {
        // Down on the lever, then the finger slides below it; the lever follows in small steps.
        const bool early = !visit_->liftedEarly && chance(0.35);
        // Either this pull is the early one or an earlier pull was, so later pulls go the full
        // depth.
        visit_->liftedEarly = visit_->liftedEarly || early;
        const float depth = early ? static_cast<float>(between(50, 110)) : 200.0f;
        const Vec2 lever = v->lever->getPosition();
        const Vec2 to = worldPoint(v, lever + Vec2(jitter(12), -depth));
        // Kept in the screen's own coordinates, to compare with the lever's position; the drag
        // itself needs the world point.
        const float fingerY = lever.y - depth;
        // The finger stays down at the end of the drag, because the lever trails behind and would
        // stop short if it lifted now. The step after the wait lifts it.
        drag([v] { return middleOf(v->lever); }, [to] { return to; }, between(12, 24), false);
        // Ends when the lever is done or has come within 6 units of the finger. With the lever at
        // 500 and a depth of 80 the finger stops at 420, and a lever at 426 or lower will do.
        // After an early lift the next call starts from where the lever stands.
        waitUntil(
            "the lever to follow the finger down",
            [v, fingerY] {
                return v->leverSteps >= game::TosterView::kStepsToFinish || v->lever->getPositionY() <= fingerY + 6;
            },
            8.0);
        plan_.act([this] { finger(eng::InputEvent::Kind::Up, fingerAt_); });
        waitSeconds(0.3);
        return;
    }
    waitSeconds(0.3);  // toasting
}

void AutoplayBot::planSandwich() {
    auto* v = static_cast<game::SandwichView*>(visit_->screen);
    // The shared part comes first. Toppings are considered only when it reports that it has
    // nothing to do.
    if (planAssembly(v)) return;
    // Toppings: the panel has dropped in once the mustard is done.
    const bool panelDown = v->decorPanel->getPositionY() < eng::SceneManager::instance().getWinSize().height;
    // Waits while the panel is above the window or still moving, and also once the top slice
    // exists, when the toppings are over.
    if (!panelDown || v->decorPanel->getNumberOfRunningActions() > 0 || v->topSlice) {
        waitSeconds(0.3);
        return;
    }
    if (visit_->goal < 0) visit_->goal = between(0, 4);
    if (visit_->count < visit_->goal) {
        // Counts tries, not toppings: a swipe or a look at an empty panel uses one up too, so the
        // loop over calls ends.
        ++visit_->count;
        if (chance(0.25)) {  // a swipe along the panel: it scrolls and throws nothing
            const Vec2 mid = middleOf(v->decorScroll());
            const float dx = (chance(0.5) ? 1.0f : -1.0f) * static_cast<float>(between(150, 300));
            drag([mid] { return mid; }, [mid, dx] { return mid + Vec2(dx, 0); }, between(8, 14));
            waitSeconds(1.0);
            return;
        }
        std::vector<eng::Sprite*> shown;
        const eng::Rect view = worldBox(v->decorScroll());
        for (const auto& t : v->decorations) {
            const Vec2 p = middleOf(t.get());
            // A thumbnail scrolled out of the panel cannot be touched, so its middle must lie
            // inside the view, 20 units clear of the left and right edges.
            if (p.x > view.minX() + 20 && p.x < view.maxX() - 20 && p.y > view.minY() && p.y < view.maxY())
                shown.push_back(t.get());
        }
        // With nothing in view no step is queued, and the planner is asked again in the next
        // frame.
        if (!shown.empty()) {
            eng::Sprite* thumb = shown[static_cast<size_t>(between(0, static_cast<int>(shown.size()) - 1))];
            tap([thumb] { return middleOf(thumb); });
            waitSeconds(0.4 + 0.6 * rng_.nextFloat());
        }
        return;
    }
    tap([v] { return middleOf(v->doneButton); });
    waitUntil(
        "the top slice and the next control", [v] { return onShow(v->nextButton); }, 5.0);
}

void AutoplayBot::planHotDog() {
    if (planAssembly(static_cast<game::HotDogView*>(visit_->screen))) return;
    waitSeconds(0.3);  // the mustard bottle on its way out, then the next control
}

// Plays what the sandwich and the hot dog have in common: the food onto the bread, ketchup,
// mustard, then the next control. Returns true when it has queued steps, and false when no sauce
// is waiting or its bottle is not ready; the caller must then find its own step or wait.
bool AutoplayBot::planAssembly(game::AssemblyStation* v) {
    if (visitSeconds() < 2.1) {
        waitSeconds(2.15 - visitSeconds());
        return true;
    }
    if (onShow(v->nextButton)) {
        completeStation(visit_->cls.c_str());
        if (!wentBack_ && chance(0.1)) {
            wentBack_ = true;
            tap([v] { return middleOf(v->prevButton); });
            plan_.act([this] { expect(game::kSceneFrying); });
        } else {
            tap([v] { return middleOf(v->nextButton); });
            plan_.act([this] { expect(game::kSceneToaster); });
        }
        waitSeconds(1.0);
        return true;
    }
    const float width = eng::SceneManager::instance().getWinSize().width;
    // A bottle outside the window's width is still coming or already gone, so being free is not
    // enough.
    auto atRest = [width](const eng::Sprite* bottle) {
        return free(bottle) && bottle->getPositionX() > 0 && bottle->getPositionX() < width;
    };
    // Food at full opacity is still to be placed.
    if (v->food->getOpacity() == 255) {  // the food onto the bread
        if (!free(v->food)) {
            waitSeconds(0.2);
            return true;
        }
        if (!visit_->droppedShort && chance(0.3)) {  // let go on the way: it goes back to its plate
            visit_->droppedShort = true;
            const Vec2 short_ = worldPoint(v, Vec2(560 + jitter(60), 480 + jitter(40)));
            drag([v] { return middleOf(v->food); }, [short_] { return short_; }, between(8, 14));
            waitSeconds(0.7);
            return true;
        }
        const Vec2 aim = worldPoint(v, game::AssemblyStation::kDropPoint + Vec2(jitter(8), jitter(8)));
        drag([v] { return middleOf(v->food); }, [aim] { return aim; }, between(8, 16));
        waitUntil(
            "the ketchup bottle", [v, atRest] { return atRest(v->redBottle); }, 3.0);
        return true;
    }
    // The sauce armed now: mustard once it shows, else ketchup.
    eng::Sprite* bottle = nullptr;
    eng::Sprite* sauce = nullptr;
    // Mustard is tested first because its sauce may show while ketchup's does too; the ketchup
    // case also demands that mustard is hidden.
    if (v->yellowSauce->getOpacity() == 255 && v->rubCount < game::AssemblyStation::kRubsToComplete) {
        bottle = v->yellowBottle;
        sauce = v->yellowSauce;
    } else if (v->redSauce->getOpacity() == 255 && v->yellowSauce->getOpacity() == 0 &&
               v->rubCount < game::AssemblyStation::kRubsToComplete) {
        bottle = v->redBottle;
        sauce = v->redSauce;
    }
    // Nothing to rub, or a bottle still on the move.
    if (!bottle || !atRest(bottle)) return false;
    // A scribble over the sauce's place, one move a frame, until the sauce is done (the bottle then
    // goes back by itself) or, once a visit, lifted half way.
    const bool early = !visit_->liftedEarly && chance(0.3);
    visit_->liftedEarly = visit_->liftedEarly || early;
    // A full scribble has 30 moves more than the rubs needed, to spare for moves that do not
    // count.
    const int moves = early ? between(25, 60) : game::AssemblyStation::kRubsToComplete + 30;
    const eng::Rect box = worldBox(sauce);
    // A random start, so that two scribbles do not trace the same points.
    const uint32_t phase = rng_.next();
    plan_.act([this, bottle] {
        fingerAt_ = middleOf(bottle);
        finger(eng::InputEvent::Kind::Down, fingerAt_);
    });
    plan_.wait(1);
    for (int i = 0; i < moves; ++i) {
        // Steps of 7 through 24 places touch each place once in 24 moves, as the two numbers share
        // no factor. With phase 0 the values of u begin 0, 7/23, 14/23, 21/23, and the folding
        // below turns them into 0, 0.61, 0.78 and 0.17 across.
        const float u = static_cast<float>((static_cast<uint32_t>(i) * 7 + phase) % 24) / 23.0f;
        const float across = u < 0.5f ? u * 2 : 2 - u * 2;  // back and forth
        // Steps of 5 through 11 rows, again without a common factor. Rows and columns repeat at
        // different lengths, so the points spread over the sauce instead of retracing one line.
        const float down = static_cast<float>((static_cast<uint32_t>(i) * 5 + phase / 7) % 11) / 10.0f;
        // Keeps the points inside the sauce's box: 15 to 85 percent of its width, 20 to 80 percent
        // of its height.
        const Vec2 p(box.minX() + box.size.width * (0.15f + 0.7f * across),
                     box.minY() + box.size.height * (0.2f + 0.6f * down));
        plan_.act([this, p] {
            fingerAt_ = p;
            finger(eng::InputEvent::Kind::Move, fingerAt_);
        });
        plan_.wait(1);
    }
    plan_.act([this] { finger(eng::InputEvent::Kind::Up, fingerAt_); });
    plan_.wait(1);
    // The next call needs the bottle at rest or gone, so its movement must end first.
    waitUntil(
        "the sauce bottle to go back", [bottle] { return bottle->getNumberOfRunningActions() == 0; }, 3.0);
    return true;
}

void AutoplayBot::planDrink() {
    auto* v = static_cast<game::ColdDrinkView*>(visit_->screen);
    if (visitSeconds() < 2.1) {
        waitSeconds(2.15 - visitSeconds());
        return;
    }
    const float level = v->liquidBar->getPercentage();
    // Slightly below the 99.6 at which a full pour stops, so a finished pour is sure to pass.
    if (onShow(v->nextButton) && level >= 99.0f) {
        completeStation("ColdDrinkView");
        if (!wentBack_ && chance(0.1)) {
            wentBack_ = true;
            tap([v] { return middleOf(v->prevButton); });
            plan_.act([this] { expect(game::kSceneToaster); });
        } else {
            tap([v] { return middleOf(v->nextButton); });
            plan_.act([this] { expect(game::kSceneEatingTable); });
        }
        waitSeconds(1.0);
        return;
    }
    if (visit_->flavour < 0) {
        visit_->flavour = between(0, game::ColdDrinkView::kFlavours - 1);
        if (chance(0.3)) visit_->goal = (visit_->flavour + between(1, 3)) % game::ColdDrinkView::kFlavours;
        // The option counts flavours from 1, so 3 picks nozzle 2, and 0 leaves the random choice.
        // A set flavour also cancels the other one poured first.
        if (options_.flavour > 0) {
            visit_->flavour = options_.flavour - 1;
            visit_->goal = -1;
        }
    }
    float stopAt = 99.6f;
    int k = visit_->flavour;
    if (visit_->goal >= 0) {  // another flavour first, for a while; the glass is emptied on the change
        k = visit_->goal;
        // Used up here, so the next call pours the real flavour.
        visit_->goal = -1;
        stopAt = static_cast<float>(between(5, 40));
    } else if (!visit_->liftedEarly && chance(0.3)) {  // lifted early, then poured on
        visit_->liftedEarly = true;
        // Capped at 98, under the 99 that counts as full, so the pour itself stops short of full.
        // From a level of 70 a draw of 50 stops at 98, a draw of 20 at 90.
        stopAt = std::min(98.0f, level + static_cast<float>(between(10, 60)));
    }
    eng::Sprite* nozzle = v->nozzles[static_cast<size_t>(k)].get();
    hold([nozzle] { return middleOf(nozzle); }, "the glass to fill",
         [v, stopAt] { return v->liquidBar->getPercentage() >= stopAt; }, 12.0);
    waitSeconds(0.5);  // the drops still falling land
}

// Goes from choosing a plate to biting, drinking, recording the level and leaving. The bites and
// the glass are checked before the replay button, so a second serving passes through the same
// steps.
void AutoplayBot::planEating() {
    auto* v = static_cast<game::EatingView*>(visit_->screen);
    if (visitSeconds() < 2.1) {
        waitSeconds(2.15 - visitSeconds());
        return;
    }
    if (v->menuButton->getOpacity() != 255) {
        waitSeconds(0.2);
        return;
    }
    if (!v->eatingEnabled) {  // choosing a plate
        if (v->panel->getNumberOfRunningActions() > 0) {
            waitSeconds(0.2);
            return;
        }
        if (visit_->goal < 0) visit_->goal = between(0, 3);
        if (visit_->count < visit_->goal) {
            // Unlike a plate, a swipe does not use up a try here, so several may come in a row.
            if (chance(0.3)) {  // a swipe along the list: it scrolls and applies nothing
                const Vec2 mid = middleOf(v->plateList);
                const float dx = (chance(0.5) ? 1.0f : -1.0f) * static_cast<float>(between(150, 320));
                drag([mid] { return mid; }, [mid, dx] { return mid + Vec2(dx, 0); }, between(8, 14));
                waitSeconds(1.0);
                return;
            }
            const eng::Rect view = worldBox(v->plateList);
            std::vector<eng::Sprite*> shown;
            for (const auto& t : v->plateThumbs) {
                const Vec2 p = middleOf(t.get());
                if (p.x > view.minX() + 20 && p.x < view.maxX() - 20 && p.y > view.minY() && p.y < view.maxY())
                    shown.push_back(t.get());
            }
            // Counted even when no plate is in view; the call then falls through to the done
            // button.
            ++visit_->count;
            if (!shown.empty()) {
                eng::Sprite* thumb = shown[static_cast<size_t>(between(0, static_cast<int>(shown.size()) - 1))];
                tap([thumb] { return middleOf(thumb); });
                waitSeconds(0.5);
                return;
            }
        }
        tap([v] { return middleOf(v->doneButton); });
        waitUntil(
            "the panel to leave and the meal to be served",
            [v] { return v->eatingEnabled && v->panel->getNumberOfRunningActions() == 0; }, 3.0);
        return;
    }
    if (visit_->flavour < 0) {  // bites to take
        visit_->flavour = between(3, 9);
        // The count held plates until now and starts again for the bites.
        visit_->count = 0;
    }
    if (visit_->count < visit_->flavour) {
        ++visit_->count;
        // Bites fall between 30 and 70 percent of the serving plate in both directions, away from
        // its rim.
        const float fx = 0.3f + 0.4f * rng_.nextFloat(), fy = 0.3f + 0.4f * rng_.nextFloat();
        tap([v, fx, fy] { return pointIn(v->servingPlate, fx, fy); });
        waitSeconds(0.2 + 0.4 * rng_.nextFloat());
        return;
    }
    const float drink = v->liquidBar->getPercentage();
    if (drink > 0.0f) {
        float stopAt = 0.0f;
        if (!visit_->pausedDrinking && chance(0.3)) {  // a sip, a pause, then the rest
            visit_->pausedDrinking = true;
            // Stops at a random share of what is left: with 80 in the glass and a draw of 0.5, at
            // 40. The next call drinks the rest, as the pause happens once a visit.
            stopAt = drink * rng_.nextFloat();
        }
        hold([v] { return middleOf(v->glassFront); }, "the glass to be drunk",
             [v, stopAt] { return v->liquidBar->getPercentage() <= stopAt; }, 8.0);
        waitSeconds(0.3);
        return;
    }
    if (!onShow(v->replayButton)) {
        waitSeconds(0.3);
        return;
    }
    // The mark keeps a second serving from recording the level again. The clamp keeps an
    // unexpected level number inside the array.
    if (!completed_[std::clamp(game::whichLevel, 0, kLevels)]) {
        completeStation("EatingView");
        completed_[std::clamp(game::whichLevel, 0, kLevels)] = true;
        eng::log("autoplay: level %d completed", game::whichLevel);
        if (nextLevel() == 0) {
            ++rounds_;
            // With the marks cleared, nextLevel() begins the same order once more.
            if (options_.loop) std::fill(std::begin(completed_), std::end(completed_), false);
        }
    }
    if (!visit_->servedAgain && chance(0.25)) {  // served again: a few more bites
        visit_->servedAgain = true;
        tap([v] { return middleOf(v->replayButton); });
        waitSeconds(1.3);
        // The bites taken equal the goal by now, so raising the goal by 1 to 3 sends the next
        // calls back to biting.
        plan_.act([this] { visit_->flavour += between(1, 3); });
        return;
    }
    // The back key and the menu button lead to the same scene, so one expectation fits both.
    if (chance(0.3)) {
        backKey();
    } else {
        tap([v] { return middleOf(v->menuButton); });
    }
    plan_.act([this] { expect(game::kSceneLevelSelection); });
    waitSeconds(1.0);
}

// ---- Fingers --------------------------------------------------------------------------------------

void AutoplayBot::tap(Where where) {
    // The place is worked out when the step runs, not when it is planned, so a node that moved in
    // between is touched where it is now.
    plan_.act([this, where] {
        fingerAt_ = where();
        finger(eng::InputEvent::Kind::Down, fingerAt_);
    });
    plan_.wait(between(1, 4));
    // Lifts where the finger went down, even if the node has moved since.
    plan_.act([this] { finger(eng::InputEvent::Kind::Up, fingerAt_); });
    plan_.wait(1);
}

void AutoplayBot::drag(Where from, Where to, int moves, bool lift) {
    // Both ends become known at touch-down, while the moves are queued before that. The shared
    // values carry them from the first step to the later ones.
    auto start = std::make_shared<Vec2>();
    auto end = std::make_shared<Vec2>();
    plan_.act([this, from, to, start, end] {
        *start = from();
        *end = to();
        fingerAt_ = *start;
        finger(eng::InputEvent::Kind::Down, fingerAt_);
    });
    plan_.wait(1);
    for (int i = 1; i <= moves; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(moves);
        // The last move is not shaken, so the finger ends exactly on the target. In a drag of 8
        // moves from x 100 to x 180, the first aims at 110 and the last is 180.
        const Vec2 shake = i < moves ? Vec2(jitter(2), jitter(2)) : Vec2(0, 0);
        plan_.act([this, start, end, f, shake] {
            fingerAt_ = *start + (*end - *start) * f + shake;
            finger(eng::InputEvent::Kind::Move, fingerAt_);
        });
        plan_.wait(1);
    }
    // A caller that passes false has to queue the lift itself.
    if (lift) {
        plan_.act([this] { finger(eng::InputEvent::Kind::Up, fingerAt_); });
        plan_.wait(1);
    }
}

void AutoplayBot::hold(Where where, const std::string& what, Plan::Check done, double limitSeconds) {
    // Lives in a shared value, so the count survives between checks even if the check is copied.
    auto wobbles = std::make_shared<int>(0);
    plan_.act([this, where] {
        fingerAt_ = where();
        finger(eng::InputEvent::Kind::Down, fingerAt_);
    });
    const uint32_t salt = rng_.next();
    plan_.waitUntil(
        what,
        [this, done, wobbles, salt] {
            if (done()) return true;
            // A finger held still still moves a little, now and then.
            if ((++*wobbles + static_cast<int>(salt % 7)) % 17 == 0) {
                const float dx = (*wobbles / 17) % 2 ? 1.5f : -1.5f;
                // Measured from fingerAt_, which is not changed, so the finger sways to either
                // side and does not drift off the control.
                finger(eng::InputEvent::Kind::Move, fingerAt_ + Vec2(dx, 0));
            }
            return false;
        },
        framesOf(limitSeconds));
    plan_.act([this] { finger(eng::InputEvent::Kind::Up, fingerAt_); });
    plan_.wait(1);
}

// The way for the main finger's events, and the place where the palm is tied to them. An immediate
// palm is queued before the finger's own event, which goes out further down.
void AutoplayBot::finger(eng::InputEvent::Kind kind, Vec2 p) {
    using Kind = eng::InputEvent::Kind;
    if (kind == Kind::Down) {
        fingerDown_ = true;
        ++gestures_;
        if (options_.palm && !palm_.down) {
            // Often the palm is down first; else it follows within three frames.
            if (palmRng_.nextFloat() < 0.5f)
                palmDown();
            else
                palm_.landIn = 1 + static_cast<int>(palmRng_.next() % 3);
        }
    } else if (kind == Kind::Up && options_.palm) {
        // Thanks to this the palm has been down at some point in each gesture that ends in a lift.
        if (!palm_.down) palmDown();  // a quick tap: the palm lands before it lifts
        ++palmGestures_;
        // With 0 the palm lifts in this same frame, since palmFrame() runs after the plan; with 3
        // it stays three frames longer. A new touch before that keeps it down.
        palm_.liftIn = static_cast<int>(palmRng_.next() % 4);
    }
    queue(kind, p);
    if (kind == Kind::Up) fingerDown_ = false;
}

void AutoplayBot::palmFrame() {
    if (!palm_.down) {
        // The countdown runs only under a finger that is down. A value of 1 lands the palm in the
        // frame of the touch itself, right after the finger.
        if (palm_.landIn > 0 && fingerDown_ && --palm_.landIn == 0) palmDown();
        return;
    }
    if (!fingerDown_) {
        if (palm_.liftIn-- <= 0) palmUp();
        return;
    }
    if (--palm_.moveIn > 0) return;
    // A few units this way or that, never far from where it landed.
    palm_.moveIn = 2 + static_cast<int>(palmRng_.next() % 4);
    const Vec2 step(4 * palmRng_.nextSigned(), 4 * palmRng_.nextSigned());
    const Vec2 to = palm_.at + step;
    // A step that would leave the circle of kPalmStray around the resting place sends the palm
    // back to its middle. From 8 units to the right, a step of 4 more gives 12, beyond 10, so it
    // returns.
    palm_.at = to.distance(palm_.rest) <= kPalmStray ? to : palm_.rest;
    queue(eng::InputEvent::Kind::Move, palm_.at, kPalm);
    ++palmMoves_;
}

void AutoplayBot::palmDown() {
    const float w = eng::SceneManager::instance().getWinSize().width;
    const bool left = palmRng_.nextFloat() < 0.5f;
    const float x = kPalmInset + kPalmSpread * palmRng_.nextFloat();
    // Between 25 and 60 units from the side and from the bottom, mirrored at the window's width
    // for the right corner.
    palm_.rest = Vec2(left ? x : w - x, kPalmInset + kPalmSpread * palmRng_.nextFloat());
    palm_.at = palm_.rest;
    palm_.down = true;
    // The lift of a quick tap can bring the palm down early, and the pending landing must not
    // follow it.
    palm_.landIn = 0;
    palm_.moveIn = 2 + static_cast<int>(palmRng_.next() % 4);
    queue(eng::InputEvent::Kind::Down, palm_.at, kPalm);
}

void AutoplayBot::palmUp() {
    palm_.down = false;
    // Now and then the system takes the palm away instead of a lift.
    const bool cancelled = palmRng_.next() % 6 == 0;
    // About one time in six a Cancel ends the touch, so that path of the game's touch handling is
    // run as well.
    queue(cancelled ? eng::InputEvent::Kind::Cancel : eng::InputEvent::Kind::Up, palm_.at, kPalm);
}

void AutoplayBot::backKey() {
    plan_.act([] {
        if (eng::Runner* r = eng::activeRunner()) r->queueInput({eng::InputEvent::Kind::Back});
    });
    plan_.wait(1);
}

void AutoplayBot::waitUntil(const std::string& what, Plan::Check done, double limitSeconds) {
    // When the limit passes, the plan fails and everyFrame() reports the failure with the screen's
    // class in front.
    plan_.waitUntil(what, std::move(done), framesOf(limitSeconds));
}

// ---- Route and results ----------------------------------------------------------------------------

void AutoplayBot::expect(int code) { expected_ = code; }

void AutoplayBot::completeStation(const char* name) {
    const std::string entry = "level " + std::to_string(game::whichLevel) + ": " + name;
    // A planner may come here twice for one station if the screen is slow to change, so a repeat
    // of the last entry is dropped. A station played again after others is recorded again.
    if (stations_.empty() || stations_.back() != entry) stations_.push_back(entry);
}

void AutoplayBot::fail(const std::string& why) {
    // The first reason stays, since later failures are often just its consequences.
    if (!failure_.empty()) return;
    failure_ = why;
    eng::log("autoplay: failed: %s", why.c_str());
}

int AutoplayBot::nextLevel() const {
    // Goes by the shuffled order, not by number. With the order 3, 1, 4, 2 and level 3 completed,
    // the answer is 1; 0 means that none is left.
    for (int level : levelOrder_)
        if (!completed_[level]) return level;
    return 0;
}

// Accepts single digits from 1 to kLevels, parted by commas, without blanks or repeats. On failure
// out keeps its old value, since the list is built aside.
bool AutoplayBot::parseLevels(const std::string& text, std::vector<int>& out) {
    std::vector<int> levels;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c < '1' || c > '0' + kLevels) return false;
        const int level = c - '0';
        if (std::find(levels.begin(), levels.end(), level) != levels.end()) return false;
        levels.push_back(level);
        ++i;
        // After a digit there must be the end or a comma with something behind it: "3,1" passes,
        // while "31" and "3," are refused.
        if (i < text.size() && (text[i] != ',' || i + 1 == text.size())) return false;
        // Steps over the comma, or past the end after the last digit, which ends the loop.
        ++i;
    }
    if (levels.empty()) return false;
    out = levels;
    return true;
}

int AutoplayBot::levelsCompleted() const {
    // Slot 0 is left out, as it belongs to no level and merely catches numbers clamped from below.
    return static_cast<int>(std::count(std::begin(completed_) + 1, std::end(completed_), true));
}

std::string AutoplayBot::summary() const {
    // A run that was stopped with neither success nor failure reads "failed: not done".
    std::string s = succeeded_ ? "every level completed" : "failed: " + (failure_.empty() ? "not done" : failure_);
    char figures[96];
    // Virtual time comes from the frames counted: 5400 of them print as 90.0 s, however long the
    // run really took.
    std::snprintf(figures, sizeof figures, "; %d of %d levels in %.1f s of virtual time; route", levelsCompleted(),
                  static_cast<int>(levelOrder_.size()), static_cast<double>(frame_) / 60.0);
    s += figures;
    for (int code : route_) s += " " + std::to_string(code);
    if (options_.palm) {
        char palm[96];
        std::snprintf(palm, sizeof palm, "; palm down for %d of %d gestures, %d palm moves", palmGestures_, gestures_,
                      palmMoves_);
        s += palm;
    }
    return s;
}

// ---- Choices --------------------------------------------------------------------------------------

bool AutoplayBot::chance(double p) { return rng_.nextFloat() < p; }

int AutoplayBot::between(int lo, int hi) {
    // Both ends can be drawn, so 8 to 16 has nine outcomes. An empty or single range returns lo
    // without drawing a number.
    if (hi <= lo) return lo;
    return lo + static_cast<int>(rng_.next() % static_cast<uint32_t>(hi - lo + 1));
}

float AutoplayBot::jitter(float amount) { return amount * rng_.nextSigned(); }

// Rounds to the nearest frame, so 0.25 s gives 15; a negative time counts as 0.
int AutoplayBot::framesOf(double seconds) { return static_cast<int>(std::lround(std::max(0.0, seconds) * 60.0)); }

// Counts from the frame of arrival, and is 0 when no screen is being visited.
double AutoplayBot::visitSeconds() const { return visit_ ? static_cast<double>(frame_ - visit_->arrived) / 60.0 : 0.0; }

}  // namespace bot
