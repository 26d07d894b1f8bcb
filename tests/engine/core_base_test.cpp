// Base services: reference counting and the end-of-frame pool, the random streams, the log.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/misuse_check.h"

using namespace eng;

namespace {

// Checks process-wide services by their visible effects: the count of live objects, the values
// drawn from the random streams, and the lines reaching log sinks and a writer. As this state is
// shared between tests, they compare against a count taken at the start, reseed, or clear the
// log-once keys before relying on it. New nodes stay alive through the autorelease pool until it
// is drained, so ownership shows only after that call.
TEST(CoreRef, PoolReleasesWhatNobodyKept) {
    SceneManager::resetInstance();
    const size_t base = Ref::liveObjects();
    Node* kept = Node::create();
    // Adds a second reference beside the pool's, which is why this node outlives the drain with a
    // count of 1 while the unnamed one is destroyed.
    RefPtr<Node> holder(kept);
    Node::create();
    EXPECT_EQ(Ref::liveObjects(), base + 2);
    drainAutoreleasePool();
    EXPECT_EQ(Ref::liveObjects(), base + 1);
    EXPECT_EQ(kept->referenceCount(), 1u);
    RefPtr<Node> copy = holder;
    EXPECT_EQ(kept->referenceCount(), 2u);
    // The count goes from 2 to 1 to 0 and the node dies at once, without a drain; the raw pointer
    // must not be used afterwards.
    holder.reset();
    copy.reset();
    EXPECT_EQ(Ref::liveObjects(), base);
}

TEST(CoreRef, ParentHoldsItsChildren) {
    SceneManager::resetInstance();
    const size_t base = Ref::liveObjects();
    {
        RefPtr<Node> parent(Node::create());
        for (int i = 0; i < 5; ++i) parent->addChild(Node::create());
        // Drops the pool's references, leaving the children held by their parent alone: one parent
        // and five children make six. Leaving the block then frees them all.
        drainAutoreleasePool();
        EXPECT_EQ(Ref::liveObjects(), base + 6);
    }
    EXPECT_EQ(Ref::liveObjects(), base);
}

TEST(CoreRandom, SameSeedSameSequenceAndStreamsApart) {
    seedRandom(7);
    std::vector<uint32_t> game, effects;
    for (int i = 0; i < 100; ++i) game.push_back(gameRandom().next());
    for (int i = 0; i < 100; ++i) effects.push_back(effectsRandom().next());
    // The second pass draws in the opposite order. If both streams shared one generator, the
    // effects would now receive the values the game got before.
    seedRandom(7);
    // Drawing effects first must not change the game's values.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(effectsRandom().next(), effects[i]);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(gameRandom().next(), game[i]);
    EXPECT_NE(game, effects);
    seedRandom(8);
    EXPECT_NE(gameRandom().next(), game[0]);
}

TEST(CoreRandom, UniformEnough) {
    Random r(12345);
    const int n = 100000;
    double sum = 0;
    int buckets[16] = {};
    float lo = 1, hi = 0;
    for (int i = 0; i < n; ++i) {
        const float f = r.nextFloat();
        lo = std::min(lo, f);
        hi = std::max(hi, f);
        sum += f;
        // The top four bits of a 32-bit value pick one of 16 buckets: 0xA0000000 lands in bucket
        // 10.
        ++buckets[r.next() >> 28];
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LT(hi, 1.0f);
    EXPECT_NEAR(sum / n, 0.5, 0.01);
    for (int b : buckets) EXPECT_NEAR(b, n / 16, n / 16 / 10);  // within 10 % of 6250
    std::set<uint32_t> distinct;
    for (int i = 0; i < 1000; ++i) distinct.insert(r.next());
    // Among 1000 random 32-bit values a repeat is very unlikely, and the fixed seed makes the
    // result the same on every run.
    EXPECT_EQ(distinct.size(), 1000u);
}

// The two vectors grow together, so index i in both describes the same line.
struct Captured {
    std::vector<std::string> lines;
    std::vector<bool> platform;
};

// Joins tag and text with a bar; a line without a tag therefore starts with the bar.
void capture(void* user, const char* text, const char* tag, LogPriority, bool platform) {
    auto* c = static_cast<Captured*>(user);
    c->lines.push_back(std::string(tag) + "|" + text);
    c->platform.push_back(platform);
}

TEST(CoreLog, SinksSeeEveryLineAndLogOnceKeys) {
    Captured c;
    const int id = addLogSink(capture, &c);
    resetLogOnce();
    log("pos[%d]=Vec2(%0.2f,%0.2f);", 3, 1.5, 2.25);
    platformLog(LogPriority::Info, "Game", "started %s", "ok");
    logOnce("missing.png", "missing %s", "missing.png");
    // Same key as the line before, so it is dropped; the next call has the same format but a new
    // key and passes.
    logOnce("missing.png", "missing %s", "missing.png");
    logOnce("other.png", "missing %s", "other.png");
    log("%s", std::string(2000, 'x').c_str());  // longer than any fixed buffer
    removeLogSink(id);
    log("not seen");
    ASSERT_EQ(c.lines.size(), 5u);
    EXPECT_EQ(c.lines[0], "|pos[3]=Vec2(1.50,2.25);");
    EXPECT_EQ(c.lines[1], "Game|started ok");
    EXPECT_TRUE(c.platform[1]);
    EXPECT_FALSE(c.platform[0]);
    EXPECT_EQ(c.lines[2], "|missing missing.png");
    EXPECT_EQ(c.lines[3], "|missing other.png");
    // 2000 characters plus the bar, so nothing was cut off.
    EXPECT_EQ(c.lines[4].size(), 2001u);
    resetLogOnce();
}

// Global because a writer, unlike a sink, receives no user pointer.
std::vector<std::pair<std::string, LogPriority>> g_written;
void writeLine(const char* line, LogPriority priority) { g_written.emplace_back(line, priority); }

// The browser's console takes each line with its priority, in the words standard error shows.
TEST(CoreLog, AWriterTakesEachLineWithItsPriority) {
    g_written.clear();
    Captured c;
    const int id = addLogSink(capture, &c);
    resetLogOnce();
    setLogWriter(writeLine);
    log("pos[%d]=Vec2(%0.2f,%0.2f);", 3, 1.5, 2.25);
    platformLog(LogPriority::Info, "main", "started");
    logOnce("missing.png", "missing %s", "missing.png");
    {
        testsupport::ExpectMisuse expected("addChild twice");
        logMisuse("%s twice", "addChild");
    }
    // A null writer sends output back to standard error, so the next line must be absent from the
    // written list but still reach the sink.
    setLogWriter(nullptr);
    log("back on standard error");
    removeLogSink(id);
    // The writer gets finished text: a platform line carries its priority letter and tag, a misuse
    // its prefix, while plain and log-once lines come bare.
    const std::vector<std::pair<std::string, LogPriority>> expected = {
        {"pos[3]=Vec2(1.50,2.25);", LogPriority::Debug},
        {"I/main: started", LogPriority::Info},
        {"missing missing.png", LogPriority::Warn},
        {"misuse: addChild twice", LogPriority::Misuse},
    };
    EXPECT_EQ(g_written, expected);
    ASSERT_FALSE(c.lines.empty());  // the sinks see the lines a writer takes, and the others
    EXPECT_EQ(c.lines.front(), "|pos[3]=Vec2(1.50,2.25);");
    EXPECT_EQ(c.lines.back(), "|back on standard error");
    resetLogOnce();
}

}  // namespace
