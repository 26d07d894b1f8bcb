// Particle systems: plist parsing (every key, defaults, broken files) and emission over time on the
// frame clock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/scene/ParticleSystem.h"
#include "fuzz_fixtures.h"
#include "render_support.h"

using namespace eng;
using rtest::AssetScope;
using rtest::LogCapture;

namespace {

// Wrats the given lines in the XML declaration, doctype and root dict, so that a test states only
// the keys it is about. The body goes in as it stands, neither checked nor escaped, which lets the
// tests for broken files pass keys without values through it too.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           body + "</dict>\n</plist>\n";
}

// One key with its value. std::to_string writes a double with six decimals, so 2.5 becomes
// "2.500000" and 1e-6 is the smallest step that survives; a test needing an exact spelling of a
// number has to write the element itself.
std::string real(const std::string& key, double v) {
    return "  <key>" + key + "</key>\n  <real>" + std::to_string(v) + "</real>\n";
}
std::string integer(const std::string& key, int v) {
    return "  <key>" + key + "</key>\n  <integer>" + std::to_string(v) + "</integer>\n";
}

// The tests count time in these steps: 60 of them make one second, up to float rounding.
constexpr float kFrame = 1.0f / 60.0f;

// Advances the system by fixed steps, not by a real clock, so the same number of frames gives the
// same elapsed time on a slow machine and a fast one.
void run(ParticleSystem& p, int frames) {
    for (int i = 0; i < frames; ++i) p.update(kFrame);
}

// These tests step systems by hand, with no frame to drain the pool that factories hand their
// objects to: drain it at the end of each test so that nothing is left for the leak checker.
class RenderParticles : public ::testing::Test {
protected:
    // Runs after the test body has returned, when the RefPtr locals in it have already let go of
    // their references.
    void TearDown() override { drainAutoreleasePool(); }
};

}  // namespace

// Writes one file holding all the keys of the table and checks each field against its own row.
// Related keys carry different values (angle 90, its variance 45), so a parser that swaps two of
// them fails here.
TEST_F(RenderParticles, EveryKeyIsReadIntoItsField) {
    // The field is a function rather than a member pointer so that plain floats, colour channels
    // and vector components can all be read the same way.
    struct Key {
        const char* name;
        double value;
        std::function<float(const ParticleConfig&)> field;
    };
    // The emission rate is given as 33 although 77 particles over a lifespan of 1.25 would give
    // 61.6: a rate in the file must win over the derived one.
    const std::vector<Key> keys = {
        {"duration", 2.5, [](const ParticleConfig& c) { return c.duration; }},
        {"emissionRate", 33, [](const ParticleConfig& c) { return c.emissionRate; }},
        {"particleLifespan", 1.25, [](const ParticleConfig& c) { return c.lifespan; }},
        {"particleLifespanVariance", 0.5, [](const ParticleConfig& c) { return c.lifespanVariance; }},
        {"angle", 90, [](const ParticleConfig& c) { return c.angle; }},
        {"angleVariance", 45, [](const ParticleConfig& c) { return c.angleVariance; }},
        {"startParticleSize", 30, [](const ParticleConfig& c) { return c.startSize; }},
        {"startParticleSizeVariance", 4, [](const ParticleConfig& c) { return c.startSizeVariance; }},
        {"finishParticleSize", 10, [](const ParticleConfig& c) { return c.finishSize; }},
        {"finishParticleSizeVariance", 2, [](const ParticleConfig& c) { return c.finishSizeVariance; }},
        {"rotationStart", 15, [](const ParticleConfig& c) { return c.startSpin; }},
        {"rotationStartVariance", 5, [](const ParticleConfig& c) { return c.startSpinVariance; }},
        {"rotationEnd", 270, [](const ParticleConfig& c) { return c.finishSpin; }},
        {"rotationEndVariance", 7, [](const ParticleConfig& c) { return c.finishSpinVariance; }},
        {"startColorRed", 0.1, [](const ParticleConfig& c) { return c.startColor.r; }},
        {"startColorGreen", 0.2, [](const ParticleConfig& c) { return c.startColor.g; }},
        {"startColorBlue", 0.3, [](const ParticleConfig& c) { return c.startColor.b; }},
        {"startColorAlpha", 0.4, [](const ParticleConfig& c) { return c.startColor.a; }},
        {"startColorVarianceRed", 0.05, [](const ParticleConfig& c) { return c.startColorVariance.r; }},
        {"startColorVarianceGreen", 0.06, [](const ParticleConfig& c) { return c.startColorVariance.g; }},
        {"startColorVarianceBlue", 0.07, [](const ParticleConfig& c) { return c.startColorVariance.b; }},
        {"startColorVarianceAlpha", 0.08, [](const ParticleConfig& c) { return c.startColorVariance.a; }},
        {"finishColorRed", 0.5, [](const ParticleConfig& c) { return c.finishColor.r; }},
        {"finishColorGreen", 0.6, [](const ParticleConfig& c) { return c.finishColor.g; }},
        {"finishColorBlue", 0.7, [](const ParticleConfig& c) { return c.finishColor.b; }},
        {"finishColorAlpha", 0.8, [](const ParticleConfig& c) { return c.finishColor.a; }},
        {"finishColorVarianceRed", 0.01, [](const ParticleConfig& c) { return c.finishColorVariance.r; }},
        {"finishColorVarianceGreen", 0.02, [](const ParticleConfig& c) { return c.finishColorVariance.g; }},
        {"finishColorVarianceBlue", 0.03, [](const ParticleConfig& c) { return c.finishColorVariance.b; }},
        {"finishColorVarianceAlpha", 0.04, [](const ParticleConfig& c) { return c.finishColorVariance.a; }},
        {"sourcePositionx", 160, [](const ParticleConfig& c) { return c.sourcePosition.x; }},
        {"sourcePositiony", 240, [](const ParticleConfig& c) { return c.sourcePosition.y; }},
        {"sourcePositionVariancex", 12, [](const ParticleConfig& c) { return c.sourcePositionVariance.x; }},
        {"sourcePositionVariancey", 13, [](const ParticleConfig& c) { return c.sourcePositionVariance.y; }},
        {"gravityx", -3, [](const ParticleConfig& c) { return c.gravity.x; }},
        {"gravityy", -98, [](const ParticleConfig& c) { return c.gravity.y; }},
        {"speed", 120, [](const ParticleConfig& c) { return c.speed; }},
        {"speedVariance", 20, [](const ParticleConfig& c) { return c.speedVariance; }},
        {"radialAcceleration", 8, [](const ParticleConfig& c) { return c.radialAcceleration; }},
        {"radialAccelVariance", 9, [](const ParticleConfig& c) { return c.radialAccelVariance; }},
        {"tangentialAcceleration", 10, [](const ParticleConfig& c) { return c.tangentialAcceleration; }},
        {"tangentialAccelVariance", 11, [](const ParticleConfig& c) { return c.tangentialAccelVariance; }},
        {"maxRadius", 100, [](const ParticleConfig& c) { return c.maxRadius; }},
        {"maxRadiusVariance", 14, [](const ParticleConfig& c) { return c.maxRadiusVariance; }},
        {"minRadius", 6, [](const ParticleConfig& c) { return c.minRadius; }},
        {"minRadiusVariance", 3, [](const ParticleConfig& c) { return c.minRadiusVariance; }},
        {"rotatePerSecond", 180, [](const ParticleConfig& c) { return c.rotatePerSecond; }},
        {"rotatePerSecondVariance", 16, [](const ParticleConfig& c) { return c.rotatePerSecondVariance; }},
    };
    // These keys do not land in float fields, so they stay out of the table and are checked one by
    // one at the end. The embedded image data is there only to be accepted: nothing is expected of
    // it except that the file still parses.
    std::string body = integer("maxParticles", 77) + integer("emitterType", 1) + integer("blendFuncSource", 770) +
                       integer("blendFuncDestination", 1) +
                       "  <key>textureFileName</key>\n  <string>spark.png</string>\n"
                       "  <key>textureImageData</key>\n  <string>H4sIAAAAAAAAA+3BAQ0AAADCoP</string>\n";
    for (const Key& k : keys) body += real(k.name, k.value);
    const ParticleConfig c = parseParticlePlist(plist(body));
    // Stops here on a parse failure and prints the parser's message, instead of reporting every
    // field of the table as wrong.
    ASSERT_TRUE(c.valid) << c.error;
    // The table holds doubles and the fields are floats. Narrowing the expected value first gives
    // both sides the same rounding, which matters for values such as 0.1 that neither type holds
    // exactly.
    for (const Key& k : keys) EXPECT_FLOAT_EQ(k.field(c), static_cast<float>(k.value)) << k.name;
    EXPECT_EQ(c.maxParticles, 77);
    EXPECT_EQ(c.mode, ParticleConfig::Mode::Radius);
    EXPECT_EQ(c.blend, BlendFunc::additive());
    EXPECT_EQ(c.textureFileName, "spark.png");
}

// Only the count and the lifespan are given, because the default emission rate is derived from
// them: 50 / 2 = 25. The other expectations are what a file gets for keys it leaves out.
TEST_F(RenderParticles, MissingKeysTakeTheEditorDefaults) {
    const ParticleConfig c = parseParticlePlist(plist(integer("maxParticles", 50) + real("particleLifespan", 2)));
    ASSERT_TRUE(c.valid) << c.error;
    EXPECT_EQ(c.mode, ParticleConfig::Mode::Gravity);
    // A negative duration means an emitter that never stops by itself; the test of fixed and
    // endless emitters below relies on the same value.
    EXPECT_FLOAT_EQ(c.duration, -1);
    EXPECT_FLOAT_EQ(c.emissionRate, 25);  // maxParticles / lifespan
    EXPECT_FLOAT_EQ(c.finishSize, -1);    // same as the start size
    EXPECT_EQ(c.startColor, (Color4F{1, 1, 1, 1}));
    // Differs from the start colour in alpha alone, which goes from 1 to 0.
    EXPECT_EQ(c.finishColor, (Color4F{1, 1, 1, 0}));
    EXPECT_EQ(c.blend, BlendFunc::premultiplied());
    EXPECT_FLOAT_EQ(c.speed, 0);
    EXPECT_EQ(c.gravity, Vec2());
    EXPECT_EQ(c.textureFileName, "");

    // Without a lifespan the derived rate would be 50 / 0. The file still counts as valid, and the
    // rate must be 0 rather than infinite.
    const ParticleConfig noLife = parseParticlePlist(plist(integer("maxParticles", 50)));
    ASSERT_TRUE(noLife.valid);
    EXPECT_FLOAT_EQ(noLife.emissionRate, 0);  // no lifespan: nothing to divide by
}

// Takes each broken text through two routes: straight into the parser for the flag and the
// message, then from a file through create(), where the caller must get a harmless system that
// emits nothing.
TEST_F(RenderParticles, BrokenFilesGiveAClearErrorAndAnEmptySystem) {
    // A complete, valid file; the truncated case is its first half, so the cut is the only thing
    // wrong with it.
    const std::string good = plist(integer("maxParticles", 10) + real("particleLifespan", 1));
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"not xml", "particles, please", "malformed XML"},
        {"truncated", good.substr(0, good.size() / 2), "malformed XML"},
        {"unclosed dict", "<plist><dict><key>angle</key><real>3</real>", "malformed XML"},
        {"no dict", "<plist version=\"1.0\"><array/></plist>", "no <plist><dict>"},
        {"word for a number", plist("<key>angle</key><real>ninety</real>"), "\"angle\": \"ninety\" is not a number"},
        {"key without value", plist("<key>angle</key>"), "key \"angle\" has no value"},
        {"two keys", plist("<key>angle</key><key>speed</key><real>1</real>"), "key \"angle\" has no value"},
        {"value without key", plist("<real>4</real>"), "<real> without a <key>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParticleConfig cfg = parseParticlePlist(c.text);
        EXPECT_FALSE(cfg.valid);
        // Looks for the expected words anywhere in the message, so the parser may add details
        // around them without breaking the test.
        EXPECT_NE(cfg.error.find(c.error), std::string::npos) << cfg.error;

        // A new folder and a new log capture for each case: all of them write the same file name,
        // and the count at the end must see the lines of this case alone.
        AssetScope scope;
        scope.folder.writeBytes("broken.plist", c.text);
        LogCapture log;
        RefPtr<ParticleSystem> p(ParticleSystem::create("broken.plist"));
        // A broken file still gives an object, not null; the calls below depend on it.
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->isActive());
        run(*p, 120);
        EXPECT_EQ(p->getParticleCount(), 0);
        // A reset normally makes a system active and emitting again. With a broken config it must
        // not bring any particles to life.
        p->resetSystem();
        run(*p, 60);
        EXPECT_EQ(p->getParticleCount(), 0);
        // Exactly one line naming both file and error: neither the 180 updates nor the reset may
        // log it again.
        EXPECT_EQ(log.countContaining("\"broken.plist\"", c.error), 1u);
    }
}

// Numbers beyond their field's range (a count of 3e9, a blend factor of 1e39) were converted with
// undefined behaviour; each keeps its default now, logged with the file and the key.
TEST_F(RenderParticles, NumbersOutOfTheirFieldsRangeKeepTheDefaultAndAreLoggedWithFileAndKey) {
    AssetScope scope;
    scope.folder.writeBytes("huge.plist", fuzzfix::text("particles_out_of_range.plist"));
    LogCapture log;
    RefPtr<ParticleSystem> p(ParticleSystem::create("huge.plist"));
    // A reference into the system, valid only as long as p keeps it alive.
    const ParticleConfig& c = p->config();
    // A number out of range costs only its own key, whereas a value that is no number at all, such
    // as "ninety", makes the whole file invalid.
    ASSERT_TRUE(c.valid) << c.error;
    // A config built without any file, so the expected start size follows the struct's own default
    // if that changes.
    const ParticleConfig defaults;
    EXPECT_EQ(c.maxParticles, 0);
    EXPECT_EQ(c.blend, BlendFunc::premultiplied());
    EXPECT_FLOAT_EQ(c.startSize, defaults.startSize);
    EXPECT_EQ(c.mode, ParticleConfig::Mode::Gravity);
    EXPECT_FLOAT_EQ(c.duration, 2);  // the keys in range are read as usual
    EXPECT_FLOAT_EQ(c.lifespan, 1);
    // The closing quote after the key is part of the search text, so a line about
    // "startParticleSizeVariance" would not be counted for "startParticleSize".
    for (const char* key :
         {"maxParticles", "blendFuncSource", "blendFuncDestination", "startParticleSize", "emitterType"})
        EXPECT_EQ(log.countContaining("\"huge.plist\": key \"" + std::string(key) + "\""), 1u) << key;
    EXPECT_EQ(log.countContaining("duration"), 0u);
}

// The browser's reader reads every file as UTF-8; the desktop once took the declaration's word for
// it, so the same file gave two texture names.
TEST_F(RenderParticles, FilesAreReadAsUtf8WhateverTheyDeclare) {
    // The bytes C3 A8 are one letter, e with a grave accent, in UTF-8. Read as the declared
    // ISO-8859-1 they would be two characters, and writing those back as UTF-8 would give four
    // bytes and a different texture name.
    const std::string file =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<plist><dict>"
        "<key>textureFileName</key><string>cr\xC3\xA8me.png</string></dict></plist>";
    const ParticleConfig c = parseParticlePlist(file);
    ASSERT_TRUE(c.valid) << c.error;
    EXPECT_EQ(c.textureFileName, "cr\xC3\xA8me.png");
}

// These counts all fit an int, so unlike the out-of-range ones they are not replaced by the
// default: they are brought into the range from 0 to the cap. Fractions are cut off, not rounded:
// 120.9 gives 120.
TEST_F(RenderParticles, LargeCountsWithinRangeAreHeldAtTheCap) {
    // The numbers are kept as text so that the largest and smallest int reach the parser spelled
    // exactly like this.
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"2147483647", ParticleConfig::kMaxParticles},
                 {"-2147483648", 0},
                 {"1000000.5", ParticleConfig::kMaxParticles},
                 {"120.9", 120}};
    for (const auto& k : cases) {
        const ParticleConfig c =
            parseParticlePlist(plist(std::string("  <key>maxParticles</key><real>") + k.text + "</real>\n"));
        ASSERT_TRUE(c.valid) << c.error;
        EXPECT_EQ(c.maxParticles, k.expected) << k.text;
    }
}

// A million particles at a billion a second once took a level 85 s and 1.2 GB: each field that sets
// how much is drawn has a cap, held with a log line naming the file and the key.
TEST_F(RenderParticles, FieldsPastTheirCapAreHeldThereWithALogLine) {
    // Pairs values past a cap, which must be held and logged, with ordinary ones that must pass
    // through unchanged and unlogged. The lifespan case derives its rate, 100 / 0.000001 = 100
    // million a second: it is capped too, but silently, as the file has no emissionRate key to
    // name.
    const struct {
        const char* name;
        std::string body;
        std::function<float(const ParticleConfig&)> field;
        float expected;
        const char* logged;  // the key named in the log line, or null
    } cases[] = {
        {"a million particles", integer("maxParticles", 1000000),
         [](const ParticleConfig& c) { return float(c.maxParticles); }, float(ParticleConfig::kMaxParticles),
         "maxParticles"},
        {"the game's largest", integer("maxParticles", 160),
         [](const ParticleConfig& c) { return float(c.maxParticles); }, 160, nullptr},
        {"a billion a second", real("emissionRate", 1e9), [](const ParticleConfig& c) { return c.emissionRate; },
         ParticleConfig::kMaxEmissionRate, "emissionRate"},
        {"the game's fastest", real("emissionRate", 120), [](const ParticleConfig& c) { return c.emissionRate; }, 120,
         nullptr},
        {"a rate from a lifespan near zero", integer("maxParticles", 100) + real("particleLifespan", 1e-6),
         [](const ParticleConfig& c) { return c.emissionRate; }, ParticleConfig::kMaxEmissionRate, nullptr},
        {"a size of a million points", real("startParticleSize", 1e6),
         [](const ParticleConfig& c) { return c.startSize; }, ParticleConfig::kMaxSize, "startParticleSize"},
        {"a finish size variance past it", real("finishParticleSizeVariance", 5000),
         [](const ParticleConfig& c) { return c.finishSizeVariance; }, ParticleConfig::kMaxSize,
         "finishParticleSizeVariance"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        LogCapture log;
        // The second argument is the file name the parser puts in its log lines; nothing is read
        // from disk here.
        const ParticleConfig c = parseParticlePlist(plist(k.body), std::string(k.name) + ".plist");
        ASSERT_TRUE(c.valid) << c.error;
        EXPECT_FLOAT_EQ(k.field(c), k.expected);
        // Counts the cap messages whatever key they name, so a value within range that triggers
        // one fails the test as well.
        EXPECT_EQ(log.countContaining("more than the"), k.logged ? 1u : 0u);
        if (k.logged) {
            EXPECT_EQ(log.countContaining("\"" + std::string(k.name) + ".plist\": key \"" + k.logged + "\""), 1u);
        }
    }
}

// Two systems ask for the same missing file, yet the log may hold a single line for it. Both come
// from create() in the same scope, so the second request must not report the file again.
TEST_F(RenderParticles, MissingFileIsLoggedOnceAndGivesAnEmptySystem) {
    AssetScope scope;
    LogCapture log;
    RefPtr<ParticleSystem> a(ParticleSystem::create("Gone.plist"));
    RefPtr<ParticleSystem> b(ParticleSystem::create("Gone.plist"));
    run(*a, 30);
    EXPECT_EQ(a->getParticleCount(), 0);
    EXPECT_EQ(log.countContaining("\"Gone.plist\"", "not found"), 1u);
}

// All cases emit 30 a second and are looked at after one and three seconds. The two-second emitter
// ends at 2 x 30 = 60, the endless one reaches 90, and the capped one sticks at 20 because no
// particle dies to make room, though it stays active.
TEST_F(RenderParticles, FixedDurationEmitterStopsAndEndlessOneGoesOn) {
    struct Case {
        const char* name;
        float duration;
        int maxParticles;
        int emittedAfter1s, emittedAfter3s;
        bool activeAfter3s;
    };
    const Case cases[] = {
        {"two seconds", 2.0f, 500, 30, 60, false},
        {"endless", -1.0f, 500, 30, 90, true},
        {"endless, capped", -1.0f, 20, 20, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lifespan of 10 seconds outlasts the three seconds simulated, which is what lets the
        // living count equal the emitted count below.
        ParticleConfig cfg =
            parseParticlePlist(plist(integer("maxParticles", c.maxParticles) + real("particleLifespan", 10) +
                                     real("emissionRate", 30) + real("duration", c.duration)));
        ASSERT_TRUE(cfg.valid);
        RefPtr<ParticleSystem> p(ParticleSystem::createWithConfig(cfg));
        run(*p, 60);
        // One particle of leeway: the steps of 1/60 are rounded floats, so a particle due right at
        // the end of the second may come a frame early or late.
        EXPECT_NEAR(p->getEmittedCount(), c.emittedAfter1s, 1);
        run(*p, 120);
        EXPECT_NEAR(p->getEmittedCount(), c.emittedAfter3s, 1);
        EXPECT_EQ(p->isActive(), c.activeAfter3s);
        EXPECT_EQ(p->getParticleCount(), p->getEmittedCount());  // nobody has died yet
        EXPECT_LE(p->getParticleCount(), c.maxParticles);
    }
}

TEST_F(RenderParticles, ParticlesDieAfterTheirLifespanAndStopEndsEmission) {
    ParticleConfig cfg = parseParticlePlist(
        plist(integer("maxParticles", 100) + real("particleLifespan", 0.5) + real("emissionRate", 20)));
    // Two seconds are four lifespans, long enough for births and deaths to balance before the
    // first check.
    RefPtr<ParticleSystem> p(ParticleSystem::createWithConfig(cfg));
    run(*p, 120);
    // Emitting 20 a second, living half a second: about ten alive at a time.
    EXPECT_NEAR(p->getParticleCount(), 10, 1);
    // Stopping ends emission only; the particles already alive live out their time. The 40 frames
    // that follow are 0.67 s, more than the 0.5 s lifespan, so even one born just before the stop
    // is gone by then.
    p->stopSystem();
    const int emitted = p->getEmittedCount();
    run(*p, 40);
    EXPECT_EQ(p->getEmittedCount(), emitted);
    EXPECT_EQ(p->getParticleCount(), 0);
    // A reset makes the stopped system active again and starts its emitted count from 0. Half a
    // second at 20 a second then gives 10 new particles.
    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    EXPECT_EQ(p->getEmittedCount(), 0);
    run(*p, 30);
    EXPECT_NEAR(p->getEmittedCount(), 10, 1);
}

// Changes a system after it was built from a config and checks both the stored values and their
// effect on emission.
TEST_F(RenderParticles, SettersInCodeChangeTheSystem) {
    ParticleConfig cfg = parseParticlePlist(plist(integer("maxParticles", 100) + real("particleLifespan", 5) +
                                                  real("startParticleSize", 64) + real("finishParticleSize", 8)));
    RefPtr<ParticleSystem> p(ParticleSystem::createWithConfig(cfg));
    p->setStartSize(30);
    p->setEndSize(10);
    p->setDuration(1);
    p->setPosVar(Vec2(5, 6));
    // Lowers the limit without touching the emission rate, which was derived at parsing as 100 / 5
    // = 20 a second. Had it been derived again from 40, the count at the end would be 8 instead of
    // 20.
    p->setTotalParticles(40);
    p->setPosition(200, 300);
    EXPECT_FLOAT_EQ(p->config().startSize, 30);
    EXPECT_FLOAT_EQ(p->config().finishSize, 10);
    EXPECT_FLOAT_EQ(p->getDuration(), 1);
    EXPECT_EQ(p->getPosVar(), Vec2(5, 6));
    EXPECT_EQ(p->getTotalParticles(), 40);
    // Sixty frames use up the duration of 1 set above, so the emitter must have stopped by itself;
    // with a lifespan of 5 all it emitted is still alive.
    run(*p, 60);
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->getParticleCount(), 20);  // 100 / 5 s for one second
}

TEST_F(RenderParticles, GravityPullsParticlesAndTheyMoveInTheParentsSpace) {
    // A rate of 60 gives one particle in the very first frame, and the limit of 1 keeps it the
    // only one, so index 0 stays the same particle throughout. Angle 0 sends it along x, leaving
    // gravity alone to move it in y.
    ParticleConfig cfg =
        parseParticlePlist(plist(integer("maxParticles", 1) + real("particleLifespan", 10) + real("emissionRate", 60) +
                                 real("speed", 60) + real("angle", 0) + real("gravityy", -120)));
    RefPtr<ParticleSystem> p(ParticleSystem::createWithConfig(cfg));
    p->setPosition(100, 100);
    // The particle is born in this frame and already moves in it, hence 61 steps in total with the
    // 60 below.
    run(*p, 1);
    ASSERT_EQ(p->getParticleCount(), 1);
    // Moving the emitter afterwards does not drag the living particle along.
    p->setPosition(500, 500);
    run(*p, 60);
    // 61 steps of 1/60 s since birth; speed is updated before position in each step.
    const Vec2 pos = p->particlePosition(0);
    // No force acts along x: 61 steps of 60 / 60 = 1 unit each lead from 100 to 161.
    EXPECT_NEAR(pos.x, 100 + 60 * 61 / 60.0, 0.01);
    // Step k moves the particle by 120 * k / 3600, and the k from 1 to 61 add up to 1891, so it
    // falls 63.03 to about 36.97. Moving before updating the speed would sum 0 to 60 instead and
    // end at 39, well outside the tolerance.
    EXPECT_NEAR(pos.y, 100 - 120 * (61 * 62 / 2) / 3600.0, 0.01);
}

// Particles need random numbers, but taking them from the game's stream would make gameplay depend
// on how many particles were drawn. The test seeds that stream, emits for a second and checks that
// its next number is still the first one.
TEST_F(RenderParticles, ParticlesNeverDrawFromTheGamesRandomStream) {
    seedRandom(7);
    // The first number of a separate generator with the same seed. Asking the game's own stream
    // for it would advance that stream and spoil the comparison.
    const uint32_t expected = [] {
        Random fresh(7);
        return fresh.next();
    }();
    // The variances of angle and speed are not zero, so emitting has a reason to use random
    // numbers.
    ParticleConfig cfg =
        parseParticlePlist(plist(integer("maxParticles", 50) + real("particleLifespan", 1) +
                                 real("angleVariance", 180) + real("speed", 10) + real("speedVariance", 5)));
    RefPtr<ParticleSystem> p(ParticleSystem::createWithConfig(cfg));
    run(*p, 60);
    // Without this check the test would also pass for a system that emitted nothing and so had no
    // numbers to draw.
    ASSERT_GT(p->getEmittedCount(), 0);
    EXPECT_EQ(gameRandom().next(), expected);
}
