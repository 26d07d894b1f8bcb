// Another finger never disturbs a held gesture, on any station: for each gesture a child can hold
// (carrying, rubbing sauce, the lever, a pour, drinking, the bite tap, the plate-design and topping
// taps and the lists' scrolls) and each thing a second finger or a resting palm does meanwhile, the
// whole station (its node tree, every sound and trace line, the counts the tree does not show) is
// the same, frame after frame, as when the gesture's finger plays alone. Each station lists its
// gestures in other_finger_STATION_test.cpp.
#include <set>
#include <string>
#include <vector>

#include "game/shell/SceneCodes.h"
#include "tests/game/other_finger_support.h"

namespace other_finger {
namespace {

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

// A station added to the scene table needs its gestures in a file of its own beside this one.
TEST(OtherFingerTable, EveryStationOfTheSceneTableHasItsGestures) {
    const std::set<std::string> holdsNoGesture = {"MainScreen", "LevelScreen"};  // menus: taps only
    std::set<std::string> suites;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) suites.insert(unit.GetTestSuite(i)->name());
    for (const game::SceneRoute& r : game::sceneRoutes()) {
        if (holdsNoGesture.count(r.screen)) continue;
        EXPECT_EQ(suites.count(std::string(r.screen) + "/OtherFinger"), 1u)
            << "the other finger's gestures (tests/game/other_finger_*_test.cpp) lack " << r.screen;
    }
}

}  // namespace
}  // namespace other_finger
