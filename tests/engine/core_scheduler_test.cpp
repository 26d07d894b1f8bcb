// Timers on the frame clock: once, at an interval, a limited number of repeats, every frame.
#include "engine/scene/Scheduler.h"
#include "tests/engine/core_fixture.h"
#include "tests/support/misuse_check.h"

using namespace eng;
using core_test::CoreTest;

namespace {

// The first run comes after delay, later ones interval apart, and repeat counts the runs after the
// first. With 0.1, 2 and 0.5 that means frames 30, 36 and 42 at 60 frames a second. An interval of
// 0 means every frame.
struct TimerCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    std::vector<int> frames;  // frames (after scheduling) in which it runs, within the first 120
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TimerCase.
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

// 0.1f is slightly more than 0.1, yet the timer must run in frame 6 and not slip to frame 7.
const TimerCase kTimerCases[] = {
    {"once after 0.5 s", 0.0f, 0, 0.5f, {30}},
    {"once after 0.1f", 0.0f, 0, 0.1f, {6}},
    {"once at the next frame", 0.0f, 0, 0.0f, {1}},
    {"every 0.25 s", 0.25f, Scheduler::kRepeatForever, 0.25f, {15, 30, 45, 60, 75, 90, 105, 120}},
    {"twice more after the first, 0.1 s apart", 0.1f, 2, 0.5f, {30, 36, 42}},
    {"every frame from 1.9 s", 0.0f, Scheduler::kRepeatForever, 1.9f, {114, 115, 116, 117, 118, 119, 120}},
    // Due at 0, 0.5, 1 and 1.5 frames: three runs in the first frame, the last in the second.
    {"half-frame interval catches up", 0.5f / 60.0f, 3, 0.0f, {1, 1, 1, 2}},
};

class Timers : public CoreTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(Timers, RunOnTheirFrames) {
    const TimerCase& c = GetParam();
    Node* n = addNode();
    std::vector<int> seen;
    const uint64_t start = sm().frame();
    // Subtracting start makes the frames count from scheduling, whatever frame the fixture has
    // reached by then.
    n->schedule([&](float) { seen.push_back(static_cast<int>(sm().frame() - start)); }, c.interval, c.repeat, c.delay,
                "t");
    // 120 frames are two seconds, which cuts the endless timers off at the last frame their rows
    // list.
    step(120);
    EXPECT_EQ(seen, c.frames);
}

INSTANTIATE_TEST_SUITE_P(Core, Timers, ::testing::ValuesIn(kTimerCases), core_test::CaseName());

TEST_F(CoreTest, IntervalTimersDoNotDrift) {
    Node* n = addNode();
    std::vector<uint64_t> frames;
    const uint64_t start = sm().frame();
    // Without a delay argument the first run comes one interval after scheduling, here in frame 6.
    n->schedule([&](float) { frames.push_back(sm().frame() - start); }, 0.1f, "fry");
    step(6000);
    ASSERT_EQ(frames.size(), 1000u);
    // Run 0 belongs in frame 6 and run 999 in frame 6000. Rounding errors that added up from run
    // to run would move the later ones.
    for (size_t k = 0; k < frames.size(); ++k) ASSERT_EQ(frames[k], 6 * (k + 1)) << "run " << k;
}

TEST_F(CoreTest, TimerGetsTheTimeSinceItsLastRun) {
    Node* n = addNode();
    std::vector<float> dts;
    // The first run has no earlier one, so its dt counts from scheduling and equals the 2 s delay;
    // the repeat gets the 0.5 s interval.
    n->schedule([&](float dt) { dts.push_back(dt); }, 0.5f, 1, 2.0f, "t");
    step(200);
    ASSERT_EQ(dts.size(), 2u);
    EXPECT_FLOAT_EQ(dts[0], 2.0f);
    EXPECT_FLOAT_EQ(dts[1], 0.5f);
}

TEST_F(CoreTest, ReschedulingAKeyReplacesTheTimer) {
    Node* n = addNode();
    int a = 0, b = 0;
    n->scheduleOnce([&](float) { ++a; }, 0.5f, "k");
    // The first timer would be due in frame 30 and its replacement, set after 10 frames, in frame
    // 40. Stepping 30 more passes both times, so a staying 0 shows that the first is gone.
    step(10);
    n->scheduleOnce([&](float) { ++b; }, 0.5f, "k");
    EXPECT_EQ(sm().scheduler().timerCount(), 1u);
    step(30);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(n->isScheduled("k"));
}

TEST_F(CoreTest, OnceTimerMayScheduleItsOwnKeyAgain) {
    Node* n = addNode();
    std::vector<uint64_t> frames;
    const uint64_t start = sm().frame();
    // A std::function has a name the lambda can capture, which lets the call-back schedule itself.
    // The new timer takes the key of the one now running, so ending the old one must not remove
    // the new.
    std::function<void(float)> again = [&](float) {
        frames.push_back(sm().frame() - start);
        if (frames.size() < 3) n->scheduleOnce(again, 0.1f, "again");
    };
    n->scheduleOnce(again, 0.1f, "again");
    step(60);
    EXPECT_EQ(frames, (std::vector<uint64_t>{6, 12, 18}));
}

TEST_F(CoreTest, UnscheduleStopsATimer) {
    Node* n = addNode();
    int runs = 0;
    // Interval 0 runs from the next frame on, so five steps before the unschedule give exactly
    // five runs.
    n->schedule([&](float) { ++runs; }, 0.0f, "each");
    step(5);
    EXPECT_TRUE(n->isScheduled("each"));
    n->unschedule("each");
    EXPECT_FALSE(n->isScheduled("each"));
    step(5);
    EXPECT_EQ(runs, 5);
}

TEST_F(CoreTest, SchedulingWithoutANodeOrCallbackIsRefused) {
    testsupport::ExpectMisuse refused("without a node or call-back ignored");
    sm().scheduler().schedule(
        nullptr, "x", [](float) {}, 0, 0, 0);
    Node* n = addNode();
    sm().scheduler().schedule(n, "x", nullptr, 0, 0, 0);
    EXPECT_EQ(refused.seen(), 2);
    EXPECT_EQ(sm().scheduler().timerCount(), 0u);
    // Steps on after the refusals, so that a timer kept without a node or call-back would come to
    // light.
    step(2);
}

}  // namespace
