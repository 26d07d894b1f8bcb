// Action values at chosen times, finishing times on the 1/60 s clock, nesting and carried leftovers.
#include <functional>

#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "tests/engine/core_fixture.h"
#include "tests/support/misuse_check.h"

using namespace eng;
using core_test::CoreTest;

namespace {

// Checks actions against figures worked out by hand on a clock of 60 frames a second. One table
// gives property values after a number of frames, another the exact frame on which an action ends,
// and single tests cover call-backs, carried time, huge repeats, tags, refusals and clones. A row
// holds functions instead of live objects, so its action is made only when the parameterised test
// runs. That test adds a node, starts the action, steps the clock and then compares.
struct ValueCase {
    const char* name;
    // May be null. The node then keeps its defaults, which the figures take as position (0, 0),
    // scale 1, rotation 0 and opacity 255.
    std::function<void(Node*)> setup;
    // Called inside the test, because the table is built before main starts, when no scene exists
    // to run an action.
    std::function<Action*()> make;
    int frames;  // stepped after runAction: the action has then run frames / 60 s
    std::function<void(Node*)> check;
};

// The tolerance absorbs float rounding in interpolated positions. Rows that demand an exact
// landing compare with EXPECT_EQ instead.
void expectPos(Node* n, float x, float y) {
    EXPECT_NEAR(n->getPositionX(), x, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), y, 1e-3f);
}

// Back-out easing, worked out by hand for progress 0.5: t = -0.5,
// 0.25 * (2.70158 * -0.5 + 1.70158) + 1 = 1.0876975.
constexpr float kBackOutHalf = 1.0876975f;

// Progress is frames / 60 divided by the duration. "MoveBy a quarter" runs 30 frames, 0.5 s of 2
// s, so a quarter of (120, -60) is added to (10, 10), giving (40, -5). Jumps add their height to
// the straight line: half way to (0, 100) with a height of 20 is 50 + 20 = 70. Opacity is cut to a
// whole number, not rounded, which is why 127.5 is expected as 127 and 254 holds until the last
// frame.
const ValueCase kValueCases[] = {
    {"MoveTo half way", [](Node* n) { n->setPosition(0, 0); }, [] { return MoveTo::create(1.0, Vec2(60, 30)); }, 30,
     [](Node* n) { expectPos(n, 30, 15); }},
    {"MoveTo at end is exact", [](Node* n) { n->setPosition(0.1f, 0.7f); },
     [] { return MoveTo::create(1.0, Vec2(33.3f, -7.7f)); }, 60,
     [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(33.3f, -7.7f)); }},
    {"MoveBy a quarter", [](Node* n) { n->setPosition(10, 10); }, [] { return MoveBy::create(2.0, Vec2(120, -60)); },
     30, [](Node* n) { expectPos(n, 40, -5); }},
    {"ScaleTo uniform", nullptr, [] { return ScaleTo::create(1.0, 2.0f); }, 15,
     [](Node* n) {
         // Progress is 15 / 60, so the scale is 1 + 0.25 * (2 - 1) = 1.25 on both axes.
         EXPECT_FLOAT_EQ(n->getScaleX(), 1.25f);
         EXPECT_FLOAT_EQ(n->getScaleY(), 1.25f);
     }},
    {"ScaleTo per axis", nullptr, [] { return ScaleTo::create(1.0, 3.0f, 0.5f); }, 30,
     [](Node* n) {
         // Each axis has its own target: half way from 1 to 3 is 2, and half way from 1 to 0.5 is
         // 0.75.
         EXPECT_FLOAT_EQ(n->getScaleX(), 2.0f);
         EXPECT_FLOAT_EQ(n->getScaleY(), 0.75f);
     }},
    {"RotateTo -160 half way", nullptr, [] { return RotateTo::create(1.0, -160.0f); }, 30,
     [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -80.0f); }},
    {"RotateTo -160 at end", nullptr, [] { return RotateTo::create(1.0, -160.0f); }, 60,
     [](Node* n) {
         // A single angle must drive both axes, so each is read separately here.
         EXPECT_FLOAT_EQ(n->getRotationX(), -160.0f);
         EXPECT_FLOAT_EQ(n->getRotationY(), -160.0f);
     }},
    {"RotateTo crosses 180 the short way", [](Node* n) { n->setRotation(170); },
     [] { return RotateTo::create(1.0, -170.0f); }, 30, [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 180.0f); }},
    {"RotateTo 270 turns back by 90", nullptr, [] { return RotateTo::create(1.0, 270.0f); }, 30,
     [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -45.0f); }},
    {"RotateTo from a full turn", [](Node* n) { n->setRotation(370); }, [] { return RotateTo::create(1.0, 30.0f); }, 30,
     [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 20.0f); }},
    {"RotateTo x/y pair", nullptr, [] { return RotateTo::create(1.0, 30.0f, 60.0f); }, 30,
     [](Node* n) {
         // Half of 30 and half of 60. The single-angle rows above depend on taking the shorter way
         // round: from 170 to -170 is a turn of +20, so half way is 180; from 0 to 270 is a turn
         // of -90, so half way is -45; and a start of 370 counts as 10, so half way to 30 is 20.
         EXPECT_FLOAT_EQ(n->getRotationX(), 15.0f);
         EXPECT_FLOAT_EQ(n->getRotationY(), 30.0f);
     }},
    {"RotateBy", [](Node* n) { n->setRotation(10); }, [] { return RotateBy::create(1.0, 90.0f); }, 30,
     [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 55.0f); }},
    {"FadeTo 255 to 0 truncates", nullptr, [] { return FadeTo::create(1.0, 0); }, 30,
     [](Node* n) { EXPECT_EQ(n->getOpacity(), 127); }},  // 127.5
    {"FadeTo 0 to 255 truncates", [](Node* n) { n->setOpacity(0); }, [] { return FadeTo::create(1.0, 255); }, 30,
     [](Node* n) { EXPECT_EQ(n->getOpacity(), 127); }},
    {"FadeTo 254 to 255 holds until the end", [](Node* n) { n->setOpacity(254); },
     [] { return FadeTo::create(1.0, 255); }, 59, [](Node* n) { EXPECT_EQ(n->getOpacity(), 254); }},
    {"FadeTo 254 to 255 at the end", [](Node* n) { n->setOpacity(254); }, [] { return FadeTo::create(1.0, 255); }, 60,
     [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
    {"FadeIn a quarter", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(2.0); }, 30,
     [](Node* n) { EXPECT_EQ(n->getOpacity(), 63); }},  // 63.75
    {"JumpBy at the top of the first hop", nullptr, [] { return JumpBy::create(1.0, Vec2(100, 0), 50.0f, 2); }, 15,
     [](Node* n) { expectPos(n, 25, 50); }},
    {"JumpBy between hops", nullptr, [] { return JumpBy::create(1.0, Vec2(100, 0), 50.0f, 2); }, 30,
     [](Node* n) { expectPos(n, 50, 0); }},
    {"JumpBy early in a hop", nullptr, [] { return JumpBy::create(1.0, Vec2(100, 0), 50.0f, 2); }, 6,
     [](Node* n) { expectPos(n, 10, 32); }},  // f = 0.2: 50 * 4 * 0.2 * 0.8
    {"JumpTo lifts on top of the line", [](Node* n) { n->setPosition(0, 0); },
     [] { return JumpTo::create(1.0, Vec2(0, 100), 20.0f, 1); }, 30, [](Node* n) { expectPos(n, 0, 70); }},
    {"JumpTo ends on the target", [](Node* n) { n->setPosition(3, 4); },
     [] { return JumpTo::create(0.5, Vec2(7.1f, 9.3f), 20.0f, 3); }, 30,
     [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(7.1f, 9.3f)); }},
    {"EaseBackOut overshoots", [](Node* n) { n->setPosition(0, 0); },
     [] { return EaseBackOut::create(MoveTo::create(1.0, Vec2(100, 0))); }, 30,
     [](Node* n) { expectPos(n, 100 * kBackOutHalf, 0); }},
    {"EaseBackOut lands", [](Node* n) { n->setPosition(0, 0); },
     [] { return EaseBackOut::create(MoveTo::create(1.0, Vec2(100, 0))); }, 60, [](Node* n) { expectPos(n, 100, 0); }},
    {"EaseBackOut scale pulse", nullptr, [] { return EaseBackOut::create(ScaleTo::create(0.5, 2.0f)); }, 15,
     [](Node* n) { EXPECT_NEAR(n->getScale(), 1.0f + kBackOutHalf, 1e-5f); }},
    {"Place", nullptr, [] { return Place::create(Vec2(5, 6)); }, 1, [](Node* n) { expectPos(n, 5, 6); }},
    {"Sequence of moves", [](Node* n) { n->setPosition(0, 0); },
     [] { return Sequence::create(MoveBy::create(0.5, Vec2(30, 0)), MoveBy::create(0.5, Vec2(0, 60))); }, 45,
     [](Node* n) { expectPos(n, 30, 30); }},
    {"Spawn of move and fade", [](Node* n) { n->setPosition(0, 0); },
     [] { return Spawn::create(MoveTo::create(1.0, Vec2(60, 0)), FadeTo::create(0.5, 0)); }, 30,
     [](Node* n) {
         // Both children start together. After 0.5 s the one-second move is half done, while the
         // half-second fade has already finished and must hold its end value.
         expectPos(n, 30, 0);
         EXPECT_EQ(n->getOpacity(), 0);
     }},
    {"Repeat of a move restarts from where it left off", [](Node* n) { n->setPosition(0, 0); },
     [] { return Repeat::create(MoveBy::create(0.25, Vec2(10, 0)), 4); }, 45, [](Node* n) { expectPos(n, 30, 0); }},
    {"Sequence inside a repeat inside a spawn", [](Node* n) { n->setPosition(0, 0); },
     [] {
         return Spawn::create(
             Repeat::create(Sequence::create(MoveBy::create(0.25, Vec2(10, 0)), MoveBy::create(0.25, Vec2(0, 10))), 2),
             FadeTo::create(1.0, 0));
     },
     45,
     [](Node* n) {
         // 45 frames are 0.75 s. The first pass takes 0.5 s and ends at (10, 10); the next 0.25 s
         // is the first move of the second pass, which adds 10 to x only.
         expectPos(n, 20, 10);
         EXPECT_EQ(n->getOpacity(), 63);
     }},  // 255 * 0.25 = 63.75
};

// GoogleTest finds this overload by argument type and shows the row's name in messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

// TEST_P needs a fixture that also supplies GetParam, so the parameter interface is added to the
// scene fixture.
class ActionValues : public CoreTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ActionValues, MatchHandComputedFigures) {
    const ValueCase& c = GetParam();
    Node* n = addNode();
    // Calling an empty std::function throws, so rows without a setup must be skipped here.
    if (c.setup) c.setup(n);
    n->runAction(c.make());
    step(c.frames);
    c.check(n);
}

INSTANTIATE_TEST_SUITE_P(Core, ActionValues, ::testing::ValuesIn(kValueCases), core_test::CaseName());

// ---- Finishing times ------------------------------------------------------------------------------

struct EndCase {
    const char* name;
    std::function<Action*()> make;
    // Counted from runAction. The smallest possible value is 1, since even an instant action waits
    // for a step.
    int frames;  // the action is running after frames - 1 steps and gone after frames
};

// Two of these fit in one frame. Ten in a row end in 5 frames only if the time left after one is
// handed to the next; starting each on a fresh frame would take 10.
DelayTime* halfFrame() { return DelayTime::create(0.5 / 60.0); }

// An action ends on the first frame at or past its due time. The value 0.1f is slightly more than
// 0.1, yet its rows demand exactly 6 frames, so that tiny excess must not cost a seventh.
const EndCase kEndCases[] = {
    {"delay 0.1f ends in 6 frames", [] { return DelayTime::create(0.1f); }, 6},
    {"delay 1 s", [] { return DelayTime::create(1.0); }, 60},
    {"delay 2.0f", [] { return DelayTime::create(2.0f); }, 120},
    {"delay shorter than a frame", [] { return DelayTime::create(0.01); }, 1},
    {"delay of nothing", [] { return DelayTime::create(0.0); }, 1},
    {"instant call", [] { return CallFunc::create([] {}); }, 1},
    {"sequence of two quarters", [] { return Sequence::create(DelayTime::create(0.25), DelayTime::create(0.25)); }, 30},
    {"sequence of three 0.1f",
     [] { return Sequence::create(DelayTime::create(0.1f), DelayTime::create(0.1f), DelayTime::create(0.1f)); }, 18},
    {"half-frame delays carry their leftovers",
     [] {
         std::vector<FiniteTimeAction*> v;
         for (int i = 0; i < 10; ++i) v.push_back(halfFrame());
         return Sequence::create(v);
     },
     5},
    {"0.7-frame delays carry",
     [] {
         // The delays are due at 0.7, 1.4 and 2.1 frames after the start, so the last one falls in
         // frame 3.
         const double d = 0.7 / 60.0;
         return Sequence::create(DelayTime::create(d), DelayTime::create(d), DelayTime::create(d));
     },
     3},  // 2.1 frames
    {"spawn ends with its longest",
     [] { return Spawn::create(DelayTime::create(0.5), MoveBy::create(1.0, Vec2(1, 1))); }, 60},
    {"repeat of 0.1f five times", [] { return Repeat::create(DelayTime::create(0.1f), 5); }, 30},
    {"repeat carries across passes", [] { return Repeat::create(halfFrame(), 10); }, 5},
    {"repeat of a half-frame pair", [] { return Repeat::create(Sequence::create(halfFrame(), halfFrame()), 3); }, 3},
    {"repeat of no passes", [] { return Repeat::create(DelayTime::create(1.0), 0); }, 1},
    {"nested spawn, repeat, sequence",
     [] {
         // One pass lasts 0.1 + 0.15 = 0.25 s, so four passes last 1 s, or 60 frames. That
         // outlasts the 0.5 s delay beside them and sets the end of the spawn.
         return Spawn::create(Repeat::create(Sequence::create(DelayTime::create(0.1f), DelayTime::create(0.15)), 4),
                              DelayTime::create(0.5));
     },
     60},
    {"eased move", [] { return EaseBackOut::create(MoveBy::create(0.3, Vec2(1, 0))); }, 18},
    {"pulse of two 0.3 s scales",
     [] { return Sequence::create(ScaleTo::create(0.3, 1.1f), ScaleTo::create(0.3, 1.0f)); }, 36},
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ActionEnds : public CoreTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ActionEnds, OnTheFirstFrameAtOrPastTheirDueTime) {
    const EndCase& c = GetParam();
    Node* n = addNode();
    n->runAction(c.make());
    // For rows of one frame this steps nothing, and the check below then shows that runAction
    // alone does not finish an instant action.
    step(c.frames - 1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "ended early";
    step(1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << "ended late";
}

INSTANTIATE_TEST_SUITE_P(Core, ActionEnds, ::testing::ValuesIn(kEndCases), core_test::CaseName());

// ---- Call-backs on the clock -----------------------------------------------------------------------

TEST_F(CoreTest, CallbacksInARepeatFireOnTheirFrames) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })), 3));
    // Pairs of frames around each due time: the count must be unchanged one frame before 6, 12 and
    // 18 and go up on them. Frame 30 shows that no fourth pass follows.
    const struct {
        int frame;
        int calls;
    } expected[] = {{5, 0}, {6, 1}, {11, 1}, {12, 2}, {17, 2}, {18, 3}, {30, 3}};
    int at = 0;
    for (const auto& e : expected) {
        // The table holds frames since the start, so only the difference is stepped: 5, then 1,
        // then 5 and so on.
        step(e.frame - at);
        at = e.frame;
        EXPECT_EQ(calls, e.calls) << "at frame " << e.frame;
    }
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(CoreTest, LongChainsOfDelaysDoNotDrift) {
    Node* n = addNode();
    std::vector<uint64_t> frames;
    // 300 passes of 0.1f: a float sum would drift by a frame somewhere; due times must not.
    n->runAction(Repeat::create(
        Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { frames.push_back(sm().frame()); })), 300));
    // The frame counter need not be zero when the test starts, so the call-back frames are
    // compared relative to this value.
    const uint64_t start = sm().frame();
    step(1800);
    ASSERT_EQ(frames.size(), 300u);
    // Pass 0 is due 6 frames after the start and pass 299 after 1800, the last frame stepped. An
    // error of a single frame at any pass fails here.
    for (size_t k = 0; k < frames.size(); ++k) EXPECT_EQ(frames[k] - start, 6 * (k + 1)) << "pass " << k;
}

TEST_F(CoreTest, RepeatForeverKeepsTimeAcrossPasses) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(RepeatForever::create(Sequence::create(halfFrame(), CallFunc::create([&] { ++calls; }))));
    step(10);  // 20 half-frame passes
    EXPECT_EQ(calls, 20);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(CoreTest, HugeRepeatCountsNeitherOverflowNorStall) {
    Node* n = addNode();
    auto* longRepeat = Repeat::create(DelayTime::create(1.0), 4294967295u);
    // The total is kept as a double, which holds 4294967295 exactly; a float would round it to
    // 4294967296.
    EXPECT_DOUBLE_EQ(longRepeat->getDuration(), 4294967295.0);
    n->runAction(longRepeat);

    Node* m = addNode();
    uint64_t calls = 0;
    auto* instantRepeat = Repeat::create(CallFunc::create([&] { ++calls; }), 4294967295u);
    // A call-back takes no time, so time alone would never end the passes of a frame. Only the
    // limit on passes per step returns control to the loop.
    m->runAction(instantRepeat);
    step(2);
    // A bounded number of passes per frame; the rest follow in later frames.
    EXPECT_EQ(calls, 2u * kMaxPassesPerStep);
    // Reaching the limit must not lose progress: the repeat's own count agrees with the calls
    // made, and the action stays running for the next frame.
    EXPECT_EQ(instantRepeat->passesDone(), calls);
    EXPECT_EQ(m->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);

    Node* k = addNode();
    int forever = 0;
    // Unlike the counted repeat above, an endless one has no last pass to hurry towards, so an
    // instant pass is run once in each step: 3 steps, 3 calls.
    k->runAction(RepeatForever::create(CallFunc::create([&] { ++forever; })));
    step(3);
    EXPECT_EQ(forever, 3) << "a pass of no duration runs once a frame";
}

TEST_F(CoreTest, RepeatOfAFewInstantPassesFinishesAtOnce) {
    Node* n = addNode();
    int calls = 0;
    // Three passes are far below the limit, so the repeat ends within the first step and the
    // sequence goes on to Place in that same step.
    n->runAction(Sequence::create(Repeat::create(CallFunc::create([&] { ++calls; }), 3), Place::create(Vec2(9, 9))));
    step(1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(n->getPosition(), Vec2(9, 9));
}

TEST_F(CoreTest, ActionsByTagAndCounts) {
    Node* n = addNode();
    // runAction hands back the action it was given, so the tag can be set after the start and the
    // lookup below must return the same pointer.
    Action* a = n->runAction(DelayTime::create(1.0));
    a->setTag(7);
    n->runAction(MoveBy::create(1.0, Vec2(1, 0)));
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(n->getActionByTag(7), a);
    EXPECT_EQ(n->getActionByTag(8), nullptr);
    n->stopActionByTag(7);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    // This counts over all nodes, so it also shows that the manager has kept nothing behind.
    EXPECT_EQ(sm().actionManager().totalActionCount(), 0u);
}

TEST_F(CoreTest, StartingARunningActionAgainIsRefused) {
    Node* n = addNode();
    Node* other = addNode();
    Action* a = n->runAction(DelayTime::create(1.0));
    {
        // The inner braces end this expectation before the one for a null action begins. The
        // refused start must leave the action running on its first node and add nothing to the
        // second.
        testsupport::ExpectMisuse refused("started again; ignored");
        other->runAction(a);
        EXPECT_EQ(refused.seen(), 1);
    }
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    testsupport::ExpectMisuse none("runAction with no action ignored");
    EXPECT_EQ(n->runAction(nullptr), nullptr);
    EXPECT_EQ(none.seen(), 1);
}

TEST_F(CoreTest, ClonesRunIndependently) {
    Node* a = addNode();
    Node* b = addNode();
    auto* move = MoveBy::create(1.0, Vec2(60, 0));
    a->runAction(move);
    step(30);
    // The copy is made when the original is half done but must begin at zero progress. After 30
    // more frames the original has moved 60 and the copy 30.
    b->runAction(move->clone());
    step(30);
    EXPECT_NEAR(a->getPositionX(), 60.0f, 1e-4f);
    EXPECT_NEAR(b->getPositionX(), 30.0f, 1e-4f);
}

}  // namespace
