/*
 * Turns a seeded random sequence into gestures, each queued as steps of a Plan, and runs one
 * frame's share of them per everyFrame call. The steps pick their points and call send only when
 * they run, and send alone tracks the fingers down, the background state and the counts that end
 * the run. An end of the game only sets a flag, which the next everyFrame call acts on before it
 * looks at the screen. Restarting and going home both lift the fingers and drop the rest of the
 * plan first, so no gesture carries over.
 */
#include "bot/Monkey.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bot/Targets.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/Runner.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"
#include "game/screens/ExitPopup.h"
#include "game/screens/LoadingScreen.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameState.h"

namespace bot {

using eng::InputEvent;
using eng::Vec2;

namespace {

constexpr int kMaxFingers = 5;

// Gathers sprites with parents before their children. A hidden node cuts off its whole subtree,
// while a visible node that is no sprite, or has no width, is left out but still searched below.
// Null adds nothing, so a missing scene can be passed in.
void collectSprites(eng::Node* node, std::vector<eng::Node*>& out) {
    if (!node || !node->isVisible()) return;
    if (dynamic_cast<eng::Sprite*>(node) && node->getContentSize().width > 0) out.push_back(node);
    for (eng::Node* child : node->getChildren()) collectSprites(child, out);
}

}  // namespace

Monkey::Monkey(const Options& options) : options_(options), rng_(options.seed ^ 0x5bd1e995c0ffee11ull) {
    // Only notes the end, because the call comes from the game's own code: restarting here would
    // reset the game and replace its GameApp in the middle of that call.
    game::setEndGameHandler([this] {
        ++ends_;
        restartPending_ = true;
    });
}

// The handler holds `this`, so it is taken away before the monkey goes; a later end of the game
// would otherwise call into a destroyed object.
Monkey::~Monkey() { game::setEndGameHandler({}); }

bool Monkey::everyFrame(int& status) {
    ++frame_;
    if (restartPending_) restart();
    eng::Node* screen = runningScreen();
    // Settled in the first frame that has a screen. If that is later than frame 2, or the screen
    // is no loading screen, the code becomes 0 and the monkey has no home.
    if (options_.homeCode == -1 && screen) {
        auto* loading = dynamic_cast<game::LoadingScreen*>(screen);
        options_.homeCode = loading && frame_ <= 2 ? loading->sceneCode : 0;
    }
    if (options_.homeCode > 0 && screen) {
        // This is the class of the screen itself, so an exit popup over the home screen doesn't
        // count as being away, although send files events under ExitPopup then and leaves them out
        // of sentHome_.
        const std::string cls = screen->describeClass();
        if (cls == homeClass()) {
            awaySince_ = frame_;
        } else if (frame_ - awaySince_ > static_cast<uint64_t>(options_.awaySeconds * 60.0)) {
            // With awaySeconds at 2.0 the limit is 120 frames, so the return comes 121 frames
            // after the last one at home.
            goHome();
        }
    }
    // Tested once a frame, so the count can overshoot: with 1000 asked for and 998 sent, five
    // fingers going down in one frame make 1003. The lifting below adds to it as well.
    if ((options_.homeCode > 0 ? sentHome_ : sent_) >= options_.events) {
        // Every finger lifted and the game in front again (delivered if the run goes on a frame).
        if (!down_.empty() || inBackground_) releaseFingers();
        status = 0;
        return false;
    }
    if (!plan_.runFrame()) plan_.clear();
    // A gesture that ran out in this frame is followed by the next one at once, with no idle frame
    // between them.
    if (plan_.empty()) {
        planGesture();
        plan_.runFrame();
    }
    return true;
}

// Fills plan_ and sends nothing itself. Out of 100 rolls, 30 give a tap, 25 a drag, 12 several
// fingers, 10 the back key, 4 the background, 3 a resize and 16 a pause. Fingers and waits are
// drawn now, but points only when a step runs, so they fit the screen showing then.
void Monkey::planGesture() {
    const int roll = between(0, 99);
    if (roll < 30) {  // a tap, quick or slow
        const int finger = between(0, kMaxFingers - 1);
        plan_.act([this, finger] { send(static_cast<int>(InputEvent::Kind::Down), finger, somewhere()); });
        const int hold = chance(0.8) ? between(0, 6) : between(20, 200);
        plan_.wait(hold);
        // The release draws a point of its own, so the finger may go up far from where it went
        // down.
        plan_.act([this, finger] { send(static_cast<int>(InputEvent::Kind::Up), finger, somewhere()); });
    } else if (roll < 55) {  // a drag, from a sprite or anywhere, lifted or cancelled
        const int finger = between(0, kMaxFingers - 1);
        // Shared by the steps of the drag, which run in different frames, long after this function
        // has returned.
        auto at = std::make_shared<Vec2>();
        auto step = std::make_shared<Vec2>();
        const int moves = between(2, 40);
        plan_.act([this, finger, at, step, moves] {
            *at = somewhere();
            // Only the step towards this goal is kept: 400 units in 8 moves make 50 a move.
            const Vec2 to = chance(0.5) ? somewhere() : *at + Vec2(rng_.nextSigned() * 400, rng_.nextSigned() * 400);
            *step = (to - *at) * (1.0f / static_cast<float>(moves));
            send(static_cast<int>(InputEvent::Kind::Down), finger, *at);
        });
        for (int i = 0; i < moves; ++i) {
            // A wait of 0 adds no step, so two moves can go out in the same frame.
            plan_.wait(chance(0.8) ? 1 : between(0, 10));
            plan_.act([this, finger, at, step] {
                *at = *at + *step;
                send(static_cast<int>(InputEvent::Kind::Move), finger, *at);
            });
        }
        const bool cancel = chance(0.1);
        plan_.act([this, finger, at, cancel] {
            send(static_cast<int>(cancel ? InputEvent::Kind::Cancel : InputEvent::Kind::Up), finger, *at);
        });
    } else if (roll < 67) {  // several fingers at once
        const int n = between(2, kMaxFingers);
        std::vector<int> fingers(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) fingers[static_cast<size_t>(i)] = i;
        plan_.act([this, fingers] {
            for (int f : fingers) send(static_cast<int>(InputEvent::Kind::Down), f, somewhere());
        });
        const int moves = between(0, 12);
        for (int m = 0; m < moves; ++m) {
            plan_.wait(1);
            plan_.act([this, fingers] {
                for (int f : fingers)
                    if (chance(0.7)) send(static_cast<int>(InputEvent::Kind::Move), f, somewhere());
            });
        }
        std::vector<int> order = fingers;
        // Shuffles the lifting order by swapping each place with one at or before it. There are at
        // least two fingers, so size() - 1 can't wrap around.
        for (size_t i = order.size() - 1; i > 0; --i)
            std::swap(order[i], order[static_cast<size_t>(between(0, static_cast<int>(i)))]);
        for (int f : order) {
            plan_.wait(between(0, 3));
            const bool cancel = chance(0.15);
            plan_.act([this, f, cancel] {
                send(static_cast<int>(cancel ? InputEvent::Kind::Cancel : InputEvent::Kind::Up), f, somewhere());
            });
        }
    } else if (roll < 77) {  // the back key, now and then twice quickly
        const int times = chance(0.3) ? 2 : 1;
        for (int i = 0; i < times; ++i) {
            plan_.act([this] { send(static_cast<int>(InputEvent::Kind::Back), 0, Vec2()); });
            plan_.wait(between(0, 40));
        }
    } else if (roll < 81) {  // to the background and back
        plan_.act([this] { send(static_cast<int>(InputEvent::Kind::Background), 0, Vec2()); });
        plan_.wait(between(0, 90));
        plan_.act([this] { send(static_cast<int>(InputEvent::Kind::Foreground), 0, Vec2()); });
    } else if (roll < 84) {  // the window changes size, and mostly back again
        const int w = between(120, 1600), h = between(120, 1600);
        plan_.act([this, w, h] {
            send(static_cast<int>(InputEvent::Kind::Resize), 0, Vec2(static_cast<float>(w), static_cast<float>(h)));
        });
        if (chance(0.7)) {
            plan_.wait(between(1, 120));
            plan_.act([this] { send(static_cast<int>(InputEvent::Kind::Resize), 0, Vec2(480, 800)); });
        }
    } else {  // a pause
        plan_.wait(between(1, 90));
    }
}

// Keeps down_ and inBackground_ in step with what was queued. Without a runner it returns before
// touching either, and a dropped event counts nowhere.
void Monkey::send(int kind, int finger, Vec2 p) {
    eng::Runner* runner = eng::activeRunner();
    if (!runner) return;
    const auto k = static_cast<InputEvent::Kind>(kind);
    switch (k) {
        case InputEvent::Kind::Down:
            // A finger that is down already is lifted first (a touch screen never reports it twice).
            if (down_.count(finger)) send(static_cast<int>(InputEvent::Kind::Up), finger, p);
            down_.insert(finger);
            break;
        case InputEvent::Kind::Move:
            // A finger may have been lifted since the gesture was planned; its moves and second
            // lift are dropped.
            if (!down_.count(finger)) return;
            break;
        case InputEvent::Kind::Up:
        case InputEvent::Kind::Cancel:
            if (!down_.erase(finger)) return;
            break;
        case InputEvent::Kind::Background: inBackground_ = true; break;
        case InputEvent::Kind::Foreground: inBackground_ = false; break;
        default: break;
    }
    runner->queueInput({k, finger, p.x, p.y});
    ++sent_;
    // Counted for the screen showing while the event is queued, not the one that later receives
    // it.
    const std::string where = showing();
    ++perScreen_[where];
    if (options_.homeCode > 0 && where == homeClass()) ++sentHome_;
}

void Monkey::releaseFingers() {
    // A copy, because send erases each finger from down_ during the loop.
    const std::set<int> fingers = down_;
    for (int f : fingers) send(static_cast<int>(InputEvent::Kind::Cancel), f, Vec2());
    if (inBackground_) send(static_cast<int>(InputEvent::Kind::Foreground), 0, Vec2());
    plan_.clear();
}

void Monkey::restart() {
    restartPending_ = false;
    releaseFingers();
    // A new launch of the game, as after the child opens it again: the state of a new process, the
    // stored settings as they were left.
    eng::audio().stopAllEffects();
    game::resetGameState();
    // Set again after the reset, so the next end is noted whatever the reset did to the handler.
    game::setEndGameHandler([this] {
        ++ends_;
        restartPending_ = true;
    });
    eng::resetExitRequest();
    // The new GameApp is built before the one from an earlier restart is destroyed.
    relaunched_ = std::make_unique<game::GameApp>();
    relaunched_->launch();
    awaySince_ = frame_;
}

void Monkey::goHome() {
    releaseFingers();
    ++returns_;
    // Restarts the allowance; otherwise the scene would be replaced again in each frame until the
    // home screen shows.
    awaySince_ = frame_;
    game::whichLevel = between(1, 4);
    // Straight to the screen, as the loading screen would build it.
    eng::Scene* scene = game::LoadingScreen::sceneFor(options_.homeCode);
    if (!scene) scene = game::LoadingScreen::createScene(options_.homeCode);
    eng::SceneManager::instance().replaceScene(scene);
}

// Six times in ten a point on a random visible sprite, else, or when there is none, a point up to
// 40 units outside the window. For a width of 480 and a draw of 0.5, x is -40 + 0.5 * 560 = 240.
Vec2 Monkey::somewhere() {
    const eng::Size win = eng::SceneManager::instance().getWinSize();
    if (chance(0.6)) {
        std::vector<eng::Node*> sprites;
        collectSprites(eng::SceneManager::instance().getRunningScene(), sprites);
        collectSprites(eng::SceneManager::instance().hostLayer(), sprites);
        if (!sprites.empty()) {
            eng::Node* n = sprites[static_cast<size_t>(between(0, static_cast<int>(sprites.size()) - 1))];
            return pointIn(n, rng_.nextFloat(), rng_.nextFloat());
        }
    }
    return Vec2(-40.0f + rng_.nextFloat() * (win.width + 80.0f), -40.0f + rng_.nextFloat() * (win.height + 80.0f));
}

// Both ends are included: between(0, 3) takes the draw modulo 4. An empty or single-value range
// gives lo without using up a draw.
int Monkey::between(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int>(rng_.next() % static_cast<uint32_t>(hi - lo + 1));
}

std::string Monkey::homeClass() const {
    const std::string cls = screenOfCode(options_.homeCode);
    return cls.empty() ? "LoadingScreen" : cls;  // a code that names no screen stays on the loading screen
}

std::string Monkey::showing() const {
    eng::Node* screen = runningScreen();
    if (!screen) return "(none)";
    if (screen->getChildByTag(game::ExitPopup::kTag)) return "ExitPopup";
    return screen->describeClass();
}

std::string Monkey::summary() const {
    char head[128];
    std::snprintf(head, sizeof head, "%llu events, %d game ends and new launches, %d returns home;",
                  static_cast<unsigned long long>(sent_), ends_, returns_);
    std::string s = head;
    // The map is sorted by name, so the same counts give the same text.
    for (const auto& [name, count] : perScreen_) s += " " + name + " " + std::to_string(count);
    return s;
}

}  // namespace bot
