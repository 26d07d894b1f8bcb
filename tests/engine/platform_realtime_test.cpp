// What the window and browser runners share: the finger-id table (a window system's finger ids into
// the game's touch ids), the real-time frame clock (wall-clock time into whole 60 Hz frames) and the
// pacer that decides, pass by pass of the loop, what is drawn and how long to wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/FingerIds.h"
#include "engine/platform/RealTimeFrames.h"

namespace eng {
namespace {

// ---- FingerIds --------------------------------------------------------------------------------------

// One event as the runners hand it over: a finger seen (down or move) gets its id; an up or a cancel
// looks the id up and then lifts the finger.
enum class Op { Down, Move, Up, Cancel };
struct FingerStep {
    Op op;
    int64_t finger;  // the window system's id (any value, even negative)
    int id;          // the touch id expected
};
struct FingerCase {
    const char* name;
    std::vector<FingerStep> steps;
};

const FingerCase kFingerCases[] = {
    {"the first finger is 1 (0 is the mouse's)", {{Op::Down, 0, 1}, {Op::Up, 0, 1}}},
    {"a finger keeps its id while it moves",
     {{Op::Down, 77, 1}, {Op::Move, 77, 1}, {Op::Move, 77, 1}, {Op::Up, 77, 1}}},
    {"each finger down gets the next id", {{Op::Down, 900, 1}, {Op::Down, -5, 2}, {Op::Down, 3, 3}, {Op::Move, -5, 2}}},
    {"the smallest free id is reused",
     {{Op::Down, 10, 1}, {Op::Down, 20, 2}, {Op::Down, 30, 3}, {Op::Up, 20, 2}, {Op::Down, 40, 2}, {Op::Down, 50, 4}}},
    {"a lifted finger seen again is a new finger",
     {{Op::Down, 10, 1}, {Op::Down, 20, 2}, {Op::Up, 10, 1}, {Op::Move, 20, 2}, {Op::Down, 30, 1}, {Op::Down, 10, 3}}},
    {"a cancel frees the id as an up does",
     {{Op::Down, 10, 1}, {Op::Down, 20, 2}, {Op::Cancel, 10, 1}, {Op::Down, 30, 1}}},
    {"all lifted: the next finger is 1 again",
     {{Op::Down, 1, 1}, {Op::Down, 2, 2}, {Op::Cancel, 2, 2}, {Op::Up, 1, 1}, {Op::Down, 3, 1}}},
};

class FingerIdTable : public ::testing::TestWithParam<FingerCase> {};

TEST_P(FingerIdTable, GivesTheSmallestFreeIdFromOneAndFreesItOnUpOrCancel) {
    FingerIds ids;
    for (size_t i = 0; i < GetParam().steps.size(); ++i) {
        const FingerStep& s = GetParam().steps[i];
        const bool lifts = s.op == Op::Up || s.op == Op::Cancel;
        EXPECT_EQ(ids.knows(s.finger), s.op != Op::Down) << "step " << i;
        EXPECT_EQ(ids.idFor(s.finger), s.id) << "step " << i;
        if (lifts) {
            ids.lift(s.finger);
            EXPECT_FALSE(ids.knows(s.finger)) << "step " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FingerIdTable, ::testing::ValuesIn(kFingerCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

// ---- RealTimeFrames ---------------------------------------------------------------------------------

constexpr double kFrame = 1.0 / 60.0;

struct FrameCase {
    const char* name;
    std::vector<double> seconds;  // the real time between refreshes
    std::vector<int> frames;      // the frames due at each
};

const FrameCase kFrameCases[] = {
    {"one frame a 60 Hz refresh", {kFrame, kFrame, kFrame}, {1, 1, 1}},
    {"a part of a frame waits and is carried", {0.4 * kFrame, 0.4 * kFrame, 0.4 * kFrame}, {0, 0, 1}},
    {"the leftover after whole frames is carried", {1.5 * kFrame, 1.5 * kFrame, 0.6 * kFrame}, {1, 2, 0}},
    {"a late refresh catches up", {2 * kFrame, 3 * kFrame}, {2, 3}},
    {"at most four frames a refresh", {4 * kFrame, 5.5 * kFrame, 30 * kFrame}, {4, 4, 4}},
    {"frames beyond the four are dropped, not run later", {7 * kFrame, 0.5 * kFrame, kFrame}, {4, 0, 1}},
    {"a stall is not replayed", {10.0, kFrame, 0.0, 3600.0, kFrame}, {4, 1, 0, 4, 1}},
    {"a clock going backwards counts as no time", {-1.0, 0.5 * kFrame, 0.5 * kFrame}, {0, 0, 1}},
};

class RealTimeFrameClock : public ::testing::TestWithParam<FrameCase> {};

TEST_P(RealTimeFrameClock, RunsWholeFramesCarryingTheLeftoverAtMostFourARefresh) {
    const FrameCase& c = GetParam();
    ASSERT_EQ(c.seconds.size(), c.frames.size());
    RealTimeFrames clock;
    for (size_t i = 0; i < c.seconds.size(); ++i) EXPECT_EQ(clock.due(c.seconds[i]), c.frames[i]) << "refresh " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, RealTimeFrameClock, ::testing::ValuesIn(kFrameCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

// Over a minute of refreshes at the rates screens have, the game runs 60 frames a second: no frame
// lost or gained to rounding.
TEST(RealTimeFrameClockRates, SixtyFramesASecondAtEveryRefreshRate) {
    for (const int hz : {30, 50, 60, 75, 90, 120, 144, 240}) {
        RealTimeFrames clock;
        long frames = 0;
        for (int i = 0; i < 60 * hz; ++i) frames += clock.due(1.0 / hz);
        EXPECT_NEAR(frames, 3600, 1) << hz << " Hz";
    }
}

TEST(RealTimeFrameClockRates, ResetForgetsTheLeftover) {
    RealTimeFrames clock;
    EXPECT_EQ(clock.due(0.9 * kFrame), 0);
    clock.reset();
    EXPECT_EQ(clock.due(0.9 * kFrame), 0);
    EXPECT_EQ(clock.due(0.2 * kFrame), 1);
}

// ---- FramePacer ------------------------------------------------------------------------------------

// A window's loop on a virtual clock: each pass asks the pacer, runs its frames, then either draws
// (drawing costs `drawMs`; with vsync the swap then blocks until the next refresh, without it
// returns at once) or sleeps the wait it was given (a sleep may run `oversleepMs` long).
struct Screen {
    const char* name;
    int hz;  // 0: no vsync, the swap never blocks
    double drawMs;
    double oversleepMs;
    double stallAt, stallSeconds;  // one draw that takes this long (a debugger, a dragged window)
};

struct Played {
    long frames = 0, draws = 0, passes = 0, drawsWithoutFrame = 0;
    int mostFramesAPass = 0;
    int framesAfterStall = -1;
};

Played play(const Screen& s, double seconds) {
    FramePacer pacer;
    Played out;
    double t = 0;
    bool stalled = false, afterStall = false;
    while (t < seconds) {
        const FramePace p = pacer.pass(t, false);
        ++out.passes;
        out.frames += p.frames;
        out.mostFramesAPass = std::max(out.mostFramesAPass, p.frames);
        if (afterStall) {
            out.framesAfterStall = p.frames;
            afterStall = false;
        }
        if (p.draw) {
            ++out.draws;
            if (p.frames == 0) ++out.drawsWithoutFrame;
            EXPECT_EQ(p.waitMs, 0);
            t += s.drawMs / 1000.0;
            if (!stalled && s.stallSeconds > 0 && t >= s.stallAt) {
                stalled = afterStall = true;
                t += s.stallSeconds;
            }
            if (s.hz > 0) t = std::ceil(t * s.hz) / s.hz;
        } else {
            EXPECT_GE(p.waitMs, 1);
            EXPECT_LE(p.waitMs, 17);
            t += (p.waitMs + s.oversleepMs) / 1000.0;
        }
    }
    return out;
}

const Screen kScreens[] = {
    {"vsync_60_Hz", 60, 3, 0, 0, 0},
    {"vsync_90_Hz", 90, 3, 0.3, 0, 0},
    {"vsync_120_Hz", 120, 3, 0.3, 0, 0},
    {"vsync_144_Hz", 144, 3, 0.3, 0, 0},
    {"vsync_120_Hz_a_slow_draw", 120, 12, 0.3, 0, 0},
    {"no_vsync", 0, 3, 0, 0, 0},
    {"no_vsync_oversleeping", 0, 0.5, 0.9, 0, 0},
    {"no_vsync_a_cheap_draw", 0, 0.05, 0, 0, 0},
};

class FramePacing : public ::testing::TestWithParam<Screen> {};

// A minute at any refresh rate, or without vsync: 60 frames a second and 60 pictures, one for each
// pass that ran frames and none for a pass that did not; a pass that draws nothing sleeps until the
// next frame is due, so no frame costs more than two passes (the one that waits and the one that
// draws), where spinning would cost hundreds.
TEST_P(FramePacing, SixtyFramesAndSixtyPicturesASecondWithoutSpinning) {
    const Played p = play(GetParam(), 60.0);
    EXPECT_NEAR(p.frames, 3600, 2);
    EXPECT_NEAR(p.draws, 3600, 2);
    EXPECT_EQ(p.drawsWithoutFrame, 0);
    EXPECT_LE(p.passes, 2 * p.frames + 2);
    EXPECT_LE(p.mostFramesAPass, 1);
}

INSTANTIATE_TEST_SUITE_P(Rates, FramePacing, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// A stall catches up at most four frames in the pass after it and is not replayed; the pacing goes
// on as before.
TEST(FramePacingStalls, AStallRunsFourFramesAndIsNotReplayed) {
    for (const Screen& s : {Screen{"vsync_60_Hz", 60, 3, 0, 10, 1.0}, Screen{"vsync_144_Hz", 144, 3, 0.3, 10, 1.0},
                            Screen{"no_vsync", 0, 3, 0, 10, 1.0}, Screen{"no_vsync_long", 0, 3, 0, 10, 30.0}}) {
        SCOPED_TRACE(s.name);
        const Played p = play(s, 60.0 + s.stallSeconds);
        EXPECT_EQ(p.framesAfterStall, RealTimeFrames::kMaxFramesPerRefresh);
        // Sixty seconds played; of the stall only the four frames caught up.
        EXPECT_NEAR(p.frames, 3600 + RealTimeFrames::kMaxFramesPerRefresh, 3);
        EXPECT_EQ(p.drawsWithoutFrame, 0);
        EXPECT_LE(p.passes, 2 * p.frames + 2);
    }
}

TEST(FramePacingShow, APictureOwedIsDrawnAtOnceAndOtherwiseThePassWaitsForTheNextFrame) {
    struct Case {
        double at;  // seconds since the first pass
        bool mustShow;
        int frames;
        bool draw;
        int waitMs;
    };
    const Case cases[] = {
        {0.004, false, 0, false, 13},                                // 4 ms into a frame: 12.7 ms to wait, rounded up
        {0.005, true, 0, true, 0},                                   // resized or uncovered: drawn though no frame ran
        {0.0166, false, 0, false, 1},                                // a hair before the frame: one millisecond
        {0.017, false, 1, true, 0},   {0.017, false, 0, false, 17},  // no time passed: a whole frame to wait
    };
    FramePacer pacer;
    const FramePace first = pacer.pass(100.0, false);
    EXPECT_EQ(first.frames, 1);
    EXPECT_TRUE(first.draw);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const FramePace p = pacer.pass(100.0 + c.at, c.mustShow);
        EXPECT_EQ(p.frames, c.frames);
        EXPECT_EQ(p.draw, c.draw);
        EXPECT_EQ(p.waitMs, c.waitMs);
    }
}

TEST(FramePacingShow, HeldStillAndRestarted) {
    FramePacer pacer;
    pacer.pass(5.0, false);
    pacer.hold(9.0);  // four seconds held: none of it is played
    EXPECT_EQ(pacer.pass(9.0 + 0.5 / 60, false).frames, 0);
    EXPECT_EQ(pacer.pass(9.0 + 1.0 / 60, false).frames, 1);
    pacer.restart();  // shown again after an hour away: one frame at once, the hour not played
    EXPECT_EQ(pacer.pass(3609.0, false).frames, 1);
    EXPECT_EQ(pacer.pass(3609.0 + 0.5 / 60, false).frames, 0);
}

}  // namespace
}  // namespace eng
