// The other finger's checks, shared by the stations: a station's held gestures are listed in a file
// of its own beside other_finger_test.cpp (which plays each of them with each thing another finger
// or a resting palm does meanwhile), instantiated under the station's class name.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/ProgressBar.h"
#include "engine/scene/ScrollView.h"
#include "game/shell/Hints.h"
#include "game/stations/AssemblyStation.h"
#include "tests/game/serving_fixture.h"

namespace other_finger {

using eng::Vec2;
using serving_test::pointOn;

inline constexpr int kOwner = 1;
inline constexpr int kOther = 2;

// One station on the virtual clock, and a single finger's steps of play to bring it somewhere.
struct Play {
    std::unique_ptr<eng::TestRunner> runner;
    game::ScreenFrame* screen = nullptr;

    template <class T>
    T* as() const {
        return dynamic_cast<T*>(screen);
    }
    template <class T>
    void start(int level) {
        game::resetGameState();
        // The station alone: a finger tapping a locked item would wiggle its stand-in, which the
        // hint tests cover; here it would only hide the item from the node-for-node comparison.
        game::Hints::setEnabled(false);
        game::whichLevel = level;
        game::whichLiquid = 1;
        game::LiquidPercentage = 100;
        runner = std::make_unique<eng::TestRunner>();
        runner->launch(new serving_test::StationApp<T>);
        runner->step();
        screen = runner->screenAs<T>();
        ASSERT_NE(screen, nullptr);
        runner->runFor(2.1);  // touches are taken from 2 s on
    }
    Vec2 design(Vec2 layerPoint) const { return screen->convertToWorldSpace(layerPoint); }
    void seconds(double s) { runner->runFor(s); }
    // A single finger down at `from`, along `path` one move a frame, up at the last point.
    void stroke(Vec2 from, const std::vector<Vec2>& path) {
        runner->down(kOwner, from);
        runner->step();
        for (Vec2 p : path) {
            runner->move(kOwner, p);
            runner->step();
        }
        runner->up(kOwner, path.empty() ? from : path.back());
        runner->step();
    }
    void tapOn(const eng::Node* n) {
        runner->tap(pointOn(n));
        runner->step();
    }
};

// `moves` moves alternating 6 units apart around `at` (rubbing, or a finger that cannot keep still).
inline std::vector<Vec2> around(Vec2 at, int moves) {
    std::vector<Vec2> out;
    for (int i = 0; i < moves; ++i) out.push_back(at + Vec2(i % 2 == 0 ? -3.0f : 3.0f, 0));
    return out;
}
// `moves` even steps from `from` to `to`, then `still` moves that stay there.
inline std::vector<Vec2> line(Vec2 from, Vec2 to, int moves, int still = 0) {
    std::vector<Vec2> out;
    for (int i = 1; i <= moves; ++i) out.push_back(from + (to - from) * (static_cast<float>(i) / moves));
    for (int i = 0; i < still; ++i) out.push_back(to);
    return out;
}

// ---- Bringing stations to a gesture ---------------------------------------------------------------

inline void sandwichFoodPlaced(Play& p, auto* v) {
    const Vec2 food = pointOn(v->food);
    p.stroke(food, line(food, p.design(game::AssemblyStation::kDropPoint), 4));
    p.seconds(1.1);
}
inline void sauceRubbed(Play& p, eng::Sprite* bottle, eng::Sprite* sauce) {
    p.stroke(pointOn(bottle), around(pointOn(sauce), 101));
    p.seconds(1.6);
}
inline Vec2 thumbPoint(const eng::Node* thumb) { return pointOn(thumb); }

// ---- The gestures ---------------------------------------------------------------------------------

struct Gesture {
    const char* name;
    std::function<void(Play&)> ready;                    // the station built and brought to the gesture
    std::function<Vec2(Play&)> from;                     // where the gesture's finger lands (design)
    std::function<std::vector<Vec2>(Play&, Vec2)> path;  // its moves, one a frame, from `from`
    std::function<Vec2(Play&)> usable;                   // something else usable, for the other finger
    Vec2 palm;                                           // layer point where nothing is usable
    std::function<std::string(Play&)> counts;            // state the node tree does not show
    std::function<bool(Play&)> happened;                 // the gesture's outcome, alone (checks the fixture)
};

inline std::string num(double v) { return std::to_string(v); }

// ---- What the other finger does -------------------------------------------------------------------

enum class Other {
    RestsFirst,
    RestsAfter,
    TapsSomethingUsable,
    TapsTheMenu,
    LiftsMidway,
    CancelledMidway,
    OnTheSameItem
};

inline const char* describe(Other o) {
    switch (o) {
        case Other::RestsFirst: return "a palm down first rests and jitters";
        case Other::RestsAfter: return "a palm landing after rests and jitters";
        case Other::TapsSomethingUsable: return "a finger taps something usable";
        case Other::TapsTheMenu: return "a finger taps the menu control";
        case Other::LiftsMidway: return "a palm down first lifts midway";
        case Other::CancelledMidway: return "a palm down first is cancelled midway";
        case Other::OnTheSameItem: return "a finger lands on the same item and drags off";
    }
    return "";
}

struct Case {
    const Gesture* gesture;
    Other other;
};
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.gesture->name << " / " << describe(c.other); }

class OtherFinger : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override {
        game::resetGameState();
        game::Hints::setEnabled(true);
    }
};

// Each of a station's gestures with each thing the other finger does.
inline std::vector<Case> casesOf(const std::vector<Gesture>& gestures) {
    std::vector<Case> out;
    for (const Gesture& g : gestures)
        for (Other o : {Other::RestsFirst, Other::RestsAfter, Other::TapsSomethingUsable, Other::TapsTheMenu,
                        Other::LiftsMidway, Other::CancelledMidway, Other::OnTheSameItem})
            out.push_back({&g, o});
    return out;
}

}  // namespace other_finger
