// Another finger never disturbs a held gesture, on any station: for each gesture a child can hold
// (carrying, rubbing sauce, the lever, a pour, drinking, the bite tap, the plate-design and topping
// taps and the lists' scrolls) and each thing a second finger or a resting palm does meanwhile, the
// whole station (its node tree, every sound and trace line, the counts the tree does not show) is
// the same, frame after frame, as when the gesture's finger plays alone.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/ProgressBar.h"
#include "engine/scene/ScrollView.h"
#include "game/shell/Hints.h"
#include "game/stations/ColdDrinkView.h"
#include "game/stations/EatingView.h"
#include "game/stations/FryLayout.h"
#include "game/stations/FryRecipeView.h"
#include "game/stations/HotDogView.h"
#include "game/stations/SandwichView.h"
#include "game/stations/TosterView.h"
#include "tests/game/serving_fixture.h"

namespace {

using eng::Vec2;
using serving_test::pointOn;

constexpr int kOwner = 1;
constexpr int kOther = 2;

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
std::vector<Vec2> around(Vec2 at, int moves) {
    std::vector<Vec2> out;
    for (int i = 0; i < moves; ++i) out.push_back(at + Vec2(i % 2 == 0 ? -3.0f : 3.0f, 0));
    return out;
}
// `moves` even steps from `from` to `to`, then `still` moves that stay there.
std::vector<Vec2> line(Vec2 from, Vec2 to, int moves, int still = 0) {
    std::vector<Vec2> out;
    for (int i = 1; i <= moves; ++i) out.push_back(from + (to - from) * (static_cast<float>(i) / moves));
    for (int i = 0; i < still; ++i) out.push_back(to);
    return out;
}

// ---- Bringing stations to a gesture ---------------------------------------------------------------

void sandwichFoodPlaced(Play& p, auto* v) {
    const Vec2 food = pointOn(v->food);
    p.stroke(food, line(food, p.design(game::AssemblyStation::kDropPoint), 4));
    p.seconds(1.1);
}
void sauceRubbed(Play& p, eng::Sprite* bottle, eng::Sprite* sauce) {
    p.stroke(pointOn(bottle), around(pointOn(sauce), 101));
    p.seconds(1.6);
}
void toppingPanelIn(Play& p) {
    p.start<game::SandwichView>(3);
    auto* v = p.as<game::SandwichView>();
    sandwichFoodPlaced(p, v);
    sauceRubbed(p, v->redBottle, v->redSauce);
    sauceRubbed(p, v->yellowBottle, v->yellowSauce);
    ASSERT_EQ(v->decorPanel->getNumberOfRunningActions(), 0u);
}
void tableServed(Play& p) {
    p.start<game::EatingView>(1);
    p.tapOn(p.as<game::EatingView>()->doneButton);
    p.seconds(1.5);
    ASSERT_TRUE(p.as<game::EatingView>()->eatingEnabled);
}
Vec2 thumbPoint(const eng::Node* thumb) { return pointOn(thumb); }
// Toppings thrown onto the sandwich (the station's sprites at z 10).
int toppingsOn(const game::SandwichView* v) {
    int n = 0;
    for (const eng::Node* child : v->getChildren()) n += child->getLocalZOrder() == 10 ? 1 : 0;
    return n;
}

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

std::string num(double v) { return std::to_string(v); }
std::string fryCounts(Play& p) {
    auto* v = p.as<game::FryRecipeView>();
    return num(v->dragStart.x) + "," + num(v->dragStart.y) + " " + num(v->fryProgress->getPercentage());
}
std::string plateChoice(Play& p) {
    auto* v = p.as<game::EatingView>();
    return std::to_string(v->chosenThumb) + " " + std::to_string(v->appliedPlate);
}

const Gesture kGestures[] = {
    {"carrying the oil bottle to the pan",
     [](Play& p) {
         p.start<game::FryRecipeView>(1);
         p.seconds(0.4);
     },
     [](Play& p) { return pointOn(p.as<game::FryRecipeView>()->oilBottle); },
     [](Play& p, Vec2 from) { return line(from, p.design(game::fry::kDropPoint), 40, 20); },
     [](Play& p) { return pointOn(p.as<game::FryRecipeView>()->plate); },
     {40, 60},
     fryCounts,
     [](Play& p) { return p.as<game::FryRecipeView>()->oilBottle->getNumberOfRunningActions() > 0; }},

    {"carrying the salt shaker about",
     [](Play& p) {
         p.start<game::FryRecipeView>(2);
         p.seconds(0.4);
         auto* v = p.as<game::FryRecipeView>();
         const Vec2 bottle = pointOn(v->oilBottle);
         p.stroke(bottle, line(bottle, p.design(game::fry::kDropPoint), 10));
         p.seconds(5.0);
         const Vec2 food = pointOn(v->food);
         p.stroke(food, line(food, p.design(game::fry::kDropPoint), 10));
         p.seconds(1.0);
         ASSERT_EQ(v->saltShaker->getOpacity(), 255);
     },
     [](Play& p) { return pointOn(p.as<game::FryRecipeView>()->saltShaker); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(-150, 120), 30, 10); },
     [](Play& p) { return pointOn(p.as<game::FryRecipeView>()->pepperShaker); },
     {40, 60},
     fryCounts,
     [](Play& p) { return p.as<game::FryRecipeView>()->saltShaker->getNumberOfRunningActions() > 0; }},

    {"carrying the patty onto the bread",
     [](Play& p) {
         p.start<game::SandwichView>(3);
         p.seconds(0.1);
     },
     [](Play& p) { return pointOn(p.as<game::SandwichView>()->food); },
     [](Play& p, Vec2 from) { return line(from, p.design(game::AssemblyStation::kDropPoint), 40, 10); },
     [](Play& p) { return pointOn(p.as<game::SandwichView>()->prevButton); },
     {40, 60},
     [](Play& p) { return std::to_string(p.as<game::SandwichView>()->rubCount); },
     [](Play& p) { return p.as<game::SandwichView>()->food->getOpacity() == 254; }},

    {"rubbing ketchup onto the hot dog",
     [](Play& p) {
         p.start<game::HotDogView>(4);
         p.seconds(0.1);
         sandwichFoodPlaced(p, p.as<game::HotDogView>());
     },
     [](Play& p) { return pointOn(p.as<game::HotDogView>()->redBottle); },
     [](Play& p, Vec2) { return around(pointOn(p.as<game::HotDogView>()->redSauce), 110); },
     [](Play& p) { return pointOn(p.as<game::HotDogView>()->food); },
     {40, 60},
     [](Play& p) { return std::to_string(p.as<game::HotDogView>()->rubCount); },
     [](Play& p) { return p.as<game::HotDogView>()->rubCount == 100; }},

    {"tapping a topping",
     toppingPanelIn,
     [](Play& p) { return thumbPoint(p.as<game::SandwichView>()->decorations[1].get()); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(4, 3), 3, 8); },
     [](Play& p) { return thumbPoint(p.as<game::SandwichView>()->decorations[0].get()); },
     {40, 60},
     [](Play& p) { return std::to_string(p.as<game::SandwichView>()->selectedDecoration); },
     [](Play& p) { return toppingsOn(p.as<game::SandwichView>()) == 1; }},

    {"scrolling the topping list",
     toppingPanelIn,
     [](Play& p) { return thumbPoint(p.as<game::SandwichView>()->decorations[1].get()); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(-300, 0), 30, 5); },
     [](Play& p) { return thumbPoint(p.as<game::SandwichView>()->decorations[0].get()); },
     {40, 60},
     [](Play& p) { return std::to_string(p.as<game::SandwichView>()->selectedDecoration); },
     [](Play& p) { return p.as<game::SandwichView>()->decorScroll()->getContentOffset().x < -100; }},

    {"pulling the toaster's lever halfway",
     [](Play& p) { p.start<game::TosterView>(1); },
     [](Play& p) { return pointOn(p.as<game::TosterView>()->lever); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(0, -100), 20, 150); },
     [](Play& p) { return p.design(Vec2(614, 250)); },  // below the lever, not on it
     {600, 120},                                        // a palm below the lever
     [](Play& p) { return std::to_string(p.as<game::TosterView>()->leverSteps); },
     [](Play& p) {
         const int steps = p.as<game::TosterView>()->leverSteps;
         return steps > 10 && steps < 34;  // stopped at the finger's height
     }},

    {"pulling the toaster's lever all the way",
     [](Play& p) { p.start<game::TosterView>(1); },
     [](Play& p) { return pointOn(p.as<game::TosterView>()->lever); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(0, -200), 20, 200); },
     [](Play& p) { return p.design(Vec2(614, 250)); },
     {600, 120},
     [](Play& p) { return std::to_string(p.as<game::TosterView>()->leverSteps); },
     [](Play& p) { return p.as<game::TosterView>()->leverSteps == 34; }},

    {"pouring at a nozzle",
     [](Play& p) { p.start<game::ColdDrinkView>(1); },
     [](Play& p) { return pointOn(p.as<game::ColdDrinkView>()->nozzles[1].get()); },
     [](Play&, Vec2 from) { return around(from, 150); },
     [](Play& p) { return pointOn(p.as<game::ColdDrinkView>()->nozzles[2].get()); },
     {40, 60},
     [](Play& p) {
         auto* v = p.as<game::ColdDrinkView>();
         return std::to_string(v->pouringIndex) + " " + num(v->liquidBar->getPercentage());
     },
     [](Play& p) { return p.as<game::ColdDrinkView>()->liquidBar->getPercentage() > 10; }},

    {"holding the glass to drink",
     tableServed,
     [](Play& p) { return pointOn(p.as<game::EatingView>()->glassFront); },
     [](Play&, Vec2 from) { return around(from, 150); },
     [](Play& p) { return p.design(p.as<game::EatingView>()->meal->getPosition()); },
     {40, 60},
     [](Play& p) { return num(p.as<game::EatingView>()->liquidBar->getPercentage()); },
     [](Play& p) { return p.as<game::EatingView>()->liquidBar->getPercentage() < 60; }},

    {"the bite tap",
     tableServed,
     [](Play& p) { return p.design(p.as<game::EatingView>()->meal->getPosition()); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(5, -4), 4, 8); },
     [](Play& p) { return pointOn(p.as<game::EatingView>()->glassFront); },
     {40, 60},
     [](Play& p) {
         auto* v = p.as<game::EatingView>();
         return num(v->tapStart.x) + "," + num(v->tapStart.y) + " " + num(v->liquidBar->getPercentage());
     },
     [](Play& p) { return p.runner->audio().countPlays("eating.mp3") == 1; }},

    {"tapping a plate design",
     [](Play& p) { p.start<game::EatingView>(1); },
     [](Play& p) { return thumbPoint(p.as<game::EatingView>()->plateThumbs[1].get()); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(-4, 4), 4, 8); },
     [](Play& p) { return thumbPoint(p.as<game::EatingView>()->plateThumbs[0].get()); },
     {40, 60},
     plateChoice,
     [](Play& p) { return p.as<game::EatingView>()->appliedPlate == 1; }},

    {"scrolling the plate designs",
     [](Play& p) { p.start<game::EatingView>(1); },
     [](Play& p) { return thumbPoint(p.as<game::EatingView>()->plateThumbs[1].get()); },
     [](Play&, Vec2 from) { return line(from, from + Vec2(-300, 0), 30, 5); },
     [](Play& p) { return thumbPoint(p.as<game::EatingView>()->plateThumbs[0].get()); },
     {40, 60},
     plateChoice,
     [](Play& p) {
         auto* v = p.as<game::EatingView>();
         return v->plateList->getContentOffset().x < -100 && v->appliedPlate == game::EatingView::kPlainPlate;
     }},
};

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

const char* describe(Other o) {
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
void PrintTo(const Case& c, std::ostream* os) { *os << c.gesture->name << " / " << describe(c.other); }

// Everything the station shows or did: the node tree, the trace so far (but the development log's
// touch-up lines), the counts.
std::string stateOf(Play& p, const Gesture& g) {
    std::string s = p.runner->dump();
    for (const std::string& line : p.runner->traceLines())
        if (line.find("\"ev\":\"log\"") == std::string::npos) s += "\n" + line;
    if (p.runner->screen() != p.screen) return s + "\nthe station was left";
    return s + "\n" + g.counts(p);
}

// The first line in which two states differ, both ways, or "" when they are the same.
std::string firstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size()) {
        const size_t endA = a.find('\n', at), endB = b.find('\n', at);
        const std::string la = a.substr(at, endA - at), lb = b.substr(at, endB - at);
        if (la != lb) return "alone:    " + la + "\ntogether: " + lb;
        if (endA == std::string::npos || endB == std::string::npos) break;
        at = endA + 1;
    }
    return a.size() == b.size() ? ""
                                : "alone:    ...(" + std::to_string(a.size()) + " characters)\ntogether: ...(" +
                                      std::to_string(b.size()) + " characters)";
}

eng::Sprite* menuOf(game::ScreenFrame* screen) {
    for (eng::Node* n : screen->getChildren())
        if (auto* s = dynamic_cast<eng::Sprite*>(n); s && s->getFileName() == "setting_menu.png") return s;
    return nullptr;
}

// Plays the gesture with its finger, the other finger doing `other` (none: alone); the station's
// state after every frame.
std::vector<std::string> playOut(const Gesture& g, const Other* other) {
    Play p;
    g.ready(p);
    if (::testing::Test::HasFatalFailure()) return {};
    const Vec2 from = g.from(p);
    const std::vector<Vec2> path = g.path(p, from);
    const int n = static_cast<int>(path.size());
    const int mid = n / 2;
    const Vec2 palm = p.design(g.palm);
    Vec2 otherAt = palm;
    bool otherDown = false;
    auto otherDownAt = [&](Vec2 at) {
        otherAt = at;
        otherDown = true;
        p.runner->down(kOther, at);
    };
    auto otherUp = [&](bool cancel) {
        if (!otherDown) return;
        otherDown = false;
        if (cancel)
            p.runner->cancel(kOther, otherAt);
        else
            p.runner->up(kOther, otherAt);
    };

    std::vector<std::string> states;
    // Step -1 is the frame before the gesture's finger lands; it lifts at step n; then 20 frames more.
    for (int step = -1; step <= n + 20; ++step) {
        if (step == 0) p.runner->down(kOwner, from);
        if (step >= 1 && step <= n) p.runner->move(kOwner, path[static_cast<size_t>(step - 1)]);
        if (step == n) p.runner->up(kOwner, path.empty() ? from : path.back());
        if (other) {
            switch (*other) {
                case Other::RestsFirst:
                case Other::LiftsMidway:
                case Other::CancelledMidway:
                    if (step == -1) otherDownAt(palm);
                    break;
                case Other::RestsAfter:
                    if (step == 2) otherDownAt(palm);
                    break;
                case Other::TapsSomethingUsable:
                    if (step == 3) otherDownAt(g.usable(p));
                    break;
                case Other::TapsTheMenu:
                    if (step == 3) otherDownAt(pointOn(menuOf(p.screen)));
                    break;
                case Other::OnTheSameItem:
                    if (step == 3) otherDownAt(path[2]);
                    break;
            }
            const bool resting = *other == Other::RestsFirst || *other == Other::RestsAfter ||
                                 *other == Other::LiftsMidway || *other == Other::CancelledMidway;
            if (otherDown && resting && step > 0 && step % 3 == 0) {
                // A palm never keeps still: a few units this way or that every few frames.
                otherAt += Vec2(step % 2 == 0 ? 3.0f : -3.0f, step % 4 == 0 ? 2.0f : -2.0f);
                p.runner->move(kOther, otherAt);
            }
            if (*other == Other::OnTheSameItem && otherDown && step > 3 && step <= 12) {
                otherAt += Vec2(15, 12);
                p.runner->move(kOther, otherAt);
            }
            if (step == 8 && (*other == Other::TapsSomethingUsable || *other == Other::TapsTheMenu)) otherUp(false);
            if (step == 14 && *other == Other::OnTheSameItem) otherUp(false);
            if (step == mid && *other == Other::LiftsMidway) otherUp(false);
            if (step == mid && *other == Other::CancelledMidway) otherUp(true);
            if (step == n + 10) otherUp(false);  // the resting palm lifts after the gesture
        }
        p.runner->step();
        states.push_back(stateOf(p, g));
    }
    if (!other) {
        EXPECT_TRUE(g.happened(p)) << "the gesture alone did not do what it does";
    }
    return states;
}

class OtherFinger : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override {
        game::resetGameState();
        game::Hints::setEnabled(true);
    }
};

TEST_P(OtherFinger, LeavesTheHeldGestureAndTheStationAsTheGesturesFingerAloneWould) {
    const Case& c = GetParam();
    const std::vector<std::string> alone = playOut(*c.gesture, nullptr);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> together = playOut(*c.gesture, &c.other);
    ASSERT_EQ(alone.size(), together.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        // The first frame that differs is enough to show where the other finger got in.
        ASSERT_EQ(firstDifference(alone[i], together[i]), "") << "frame " << i << " of the gesture";
    }
}

std::vector<Case> allCases() {
    std::vector<Case> out;
    for (const Gesture& g : kGestures)
        for (Other o : {Other::RestsFirst, Other::RestsAfter, Other::TapsSomethingUsable, Other::TapsTheMenu,
                        Other::LiftsMidway, Other::CancelledMidway, Other::OnTheSameItem})
            out.push_back({&g, o});
    return out;
}
INSTANTIATE_TEST_SUITE_P(Stations, OtherFinger, ::testing::ValuesIn(allCases()));

}  // namespace
