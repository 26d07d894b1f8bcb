// What the window and browser runners share: the finger-id table (a window system's finger ids into
// the game's touch ids) and the real-time frame clock (wall-clock time into whole 60 Hz frames).
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace eng
