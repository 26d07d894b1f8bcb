// Handles, volumes and lifetimes of effects on the recording backend (the silent backend's
// semantics), on the virtual clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/audio/silent/SilentAudioEngine.h"
#include "engine/base/Log.h"
#include "tests/engine/audio_test_sounds.h"

namespace eng {
namespace {

// Loop counts below are built from this, so the tests fill or overfill the voices whatever the
// number is. The recording engine must have the same count: StayUniqueWhileVoicesAreTakenOver
// checks that exactly this many effects survive.
constexpr int kVoices = SilentAudioEngine::kVoices;
constexpr double kFrame = 1.0 / 60.0;

struct LogCapture {
    LogCapture() {
        // The lambda captures nothing, so it can be passed as a plain function pointer; the object
        // travels as the user pointer instead. The sink keeps that address, so a LogCapture must
        // stay where it was built until its destructor removes the sink.
        id = addLogSink([](void* user, const char* text, const char*, LogPriority,
                           bool) { static_cast<LogCapture*>(user)->lines.push_back(text); },
                        this);
    }
    ~LogCapture() { removeLogSink(id); }
    // Counts lines that contain the part, not occurrences: a line holding it twice adds one.
    int count(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
    int id = 0;
    std::vector<std::string> lines;
};

class AudioHandles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/pp-audio-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        tap_ = dir_ + "/tap.wav";    // 0.25 s
        loop_ = dir_ + "/loop.wav";  // 1 s
        // 2000 samples last 0.25 s and 8000 last 1 s, so the files run at 8000 samples a second.
        // The frame counts in the tests rest on these two lengths.
        testsounds::writeFile(tap_, testsounds::wavBytes(2000));
        testsounds::writeFile(loop_, testsounds::wavBytes(8000));
        resetLogOnce();
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Plays at pitch 1, centre pan and full gain, leaving only looping to choose.
    SoundHandle tap(bool loop = false) { return audio_.playEffect(tap_, loop, 1, 0, 1); }
    // Time moves only through update, so a test that never calls this sees no effect end by
    // itself.
    void frames(int n) {
        for (int i = 0; i < n; ++i) audio_.update(kFrame);
    }

    std::string dir_, tap_, loop_;
    // Each test gets a new fixture object, so its call list, volumes and voices start fresh.
    RecordingAudioEngine audio_;
};

TEST_F(AudioHandles, StayUniqueWhileVoicesAreTakenOver) {
    std::set<SoundHandle> seen;
    std::vector<SoundHandle> handles;
    // Three rounds with no time passing: the second and third must take voices from taps that are
    // still sounding, so the first two thirds of the handles end up dead.
    for (int i = 0; i < 3 * kVoices; ++i) {
        const SoundHandle h = tap();
        EXPECT_NE(h, 0u);
        EXPECT_TRUE(seen.insert(h).second) << "handle " << h << " given twice";
        handles.push_back(h);
    }
    // The newest effects hold the voices; the older ones lost theirs.
    for (int i = 0; i < 3 * kVoices; ++i) EXPECT_EQ(audio_.isEffectPlaying(handles[i]), i >= 2 * kVoices) << i;
    EXPECT_EQ(audio_.playingHandles().size(), size_t(kVoices));
}

TEST_F(AudioHandles, UniqueAcrossManyReusesOfOneVoice) {
    std::set<SoundHandle> seen;
    // Each tap is stopped before the next, so at most one voice is ever busy. 5000 rounds would
    // expose a short reuse counter: one of 8 bits, for example, repeats after 256.
    for (int i = 0; i < 5000; ++i) {
        const SoundHandle h = tap();
        EXPECT_TRUE(seen.insert(h).second);
        audio_.stopEffect(h);
    }
}

TEST_F(AudioHandles, StaleHandleNeverStopsTheEffectThatTookItsVoice) {
    std::vector<SoundHandle> old, fresh;
    for (int i = 0; i < kVoices; ++i) old.push_back(tap());
    // 20 frames are 0.333 s, past the 0.25 s of a tap.
    frames(20);  // every tap has ended, so each voice is reused below
    for (SoundHandle h : old) EXPECT_FALSE(audio_.isEffectPlaying(h));
    for (int i = 0; i < kVoices; ++i) fresh.push_back(audio_.playEffect(loop_, true, 1, 0, 1));
    for (SoundHandle h : old) audio_.stopEffect(h);
    for (SoundHandle h : fresh) EXPECT_TRUE(audio_.isEffectPlaying(h));

    // The same through stopping instead of ending, and through a taken-over voice.
    for (SoundHandle h : fresh) audio_.stopEffect(h);
    const SoundHandle next = tap();
    for (SoundHandle h : fresh) audio_.stopEffect(h);
    EXPECT_TRUE(audio_.isEffectPlaying(next));
}

TEST_F(AudioHandles, ZeroAndMadeUpHandlesDoNothing) {
    const SoundHandle h = tap(true);
    // Besides fixed values, this tries near misses of the live handle: the next number, and the
    // same number with bit 8 flipped. The live handle must match none of them, or the last check
    // would find it stopped.
    for (SoundHandle bogus : {0u, 1u, 0xFFu, 0x100u, h + 1, h ^ 0x100u, 0xFFFFFFFFu}) {
        audio_.stopEffect(bogus);
        EXPECT_FALSE(audio_.isEffectPlaying(bogus)) << bogus;
    }
    EXPECT_TRUE(audio_.isEffectPlaying(h));
}

TEST_F(AudioHandles, LoopingEffectsKeepTheirVoiceWhileOneShotsCanGive) {
    const SoundHandle frying = tap(true);
    // The first taps fill the free voices and later ones displace older taps, leaving the loop and
    // kVoices - 1 taps.
    for (int i = 0; i < 2 * kVoices; ++i) tap();
    EXPECT_TRUE(audio_.isEffectPlaying(frying));
    // Only loops left: the oldest loop gives way.
    std::vector<SoundHandle> loops;
    // The first kVoices - 1 loops replace those taps. The last one finds only loops and takes the
    // voice of the oldest.
    for (int i = 0; i < kVoices; ++i) loops.push_back(tap(true));
    EXPECT_FALSE(audio_.isEffectPlaying(frying));
    for (SoundHandle h : loops) EXPECT_TRUE(audio_.isEffectPlaying(h));
}

TEST_F(AudioHandles, StopAllEndsEveryEffectAndLeavesTheMusic) {
    audio_.playMusic("background.mp3", true);
    const SoundHandle a = tap(true), b = tap();
    audio_.stopAllEffects();
    EXPECT_FALSE(audio_.isEffectPlaying(a));
    EXPECT_FALSE(audio_.isEffectPlaying(b));
    EXPECT_TRUE(audio_.playingHandles().empty());
    EXPECT_EQ(audio_.musicFile(), "background.mp3");
    // The queries just above add nothing to the call list, so the stop is still its last entry.
    EXPECT_EQ(audio_.calls().back().op, "stopAll");
    // New effects after stop all get fresh handles.
    const SoundHandle c = tap();
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_TRUE(audio_.isEffectPlaying(c));
    audio_.stopMusic();
    EXPECT_EQ(audio_.musicFile(), "");
}

TEST_F(AudioHandles, OneShotsEndAfterTheirFileAndLoopsWhenStopped) {
    const SoundHandle shortOne = tap(), longOne = audio_.playEffect(loop_, false, 1, 0, 1), looping = tap(true);
    frames(14);  // 0.233 s
    EXPECT_TRUE(audio_.isEffectPlaying(shortOne));
    // The length is reached exactly on frame 15, and the effect must end on that frame, not the
    // one after.
    frames(1);  // 0.25 s
    EXPECT_FALSE(audio_.isEffectPlaying(shortOne));
    EXPECT_TRUE(audio_.isEffectPlaying(longOne));
    frames(45);  // 1.0 s
    EXPECT_FALSE(audio_.isEffectPlaying(longOne));
    // Another 100 s, or 400 passes through the 0.25 s file.
    frames(6000);
    EXPECT_TRUE(audio_.isEffectPlaying(looping));
    audio_.stopEffect(looping);
    EXPECT_FALSE(audio_.isEffectPlaying(looping));
}

TEST_F(AudioHandles, MissingFileIsLoggedOnceAndStillGivesAHandle) {
    LogCapture log;
    const std::string missing = dir_ + "/no such sound.mp3";
    const SoundHandle a = audio_.playEffect(missing, false, 1, 0, 1);
    const SoundHandle b = audio_.playEffect(missing, true, 1, 0, 1);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, a);
    // Two plays of the same missing file give one log line, while each play still gets its own
    // handle.
    EXPECT_EQ(log.count("no such sound.mp3"), 1);
    // Silence of the default length, or until stopped when looping.
    EXPECT_TRUE(audio_.isEffectPlaying(a));
    // Rounds the length up to whole frames and adds one against rounding in the summed time; a
    // length of 1 s would give 61 frames.
    frames(static_cast<int>(std::ceil(SilentAudioEngine::kUnknownLengthSeconds / kFrame)) + 1);
    EXPECT_FALSE(audio_.isEffectPlaying(a));
    EXPECT_TRUE(audio_.isEffectPlaying(b));
}

TEST_F(AudioHandles, PauseHoldsTimeUntilResume) {
    const SoundHandle h = tap();
    audio_.pauseAll();
    EXPECT_TRUE(audio_.isPaused());
    // 10 s of updates, 40 times the length of the tap, must not count while paused.
    frames(600);
    EXPECT_TRUE(audio_.isEffectPlaying(h));
    audio_.resumeAll();
    frames(15);
    EXPECT_FALSE(audio_.isEffectPlaying(h));
}

TEST_F(AudioHandles, VolumesAreClampedAndRecordedWithEveryCall) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float asked, kept;
    };
    // NaN has to become 0: it fails every comparison, so a simple range check can let it through,
    // and it would not even equal itself here. The row after it shows that the setters still take
    // normal values.
    for (Row r : {Row{0.5f, 0.5f}, Row{0, 0}, Row{1, 1}, Row{-1, 0}, Row{2, 1}, Row{nan, 0}, Row{0.25f, 0.25f}}) {
        audio_.setMusicVolume(r.asked);
        EXPECT_EQ(audio_.getMusicVolume(), r.kept) << r.asked;
        EXPECT_EQ(audio_.calls().back().op, "musicVolume");
        EXPECT_EQ(audio_.calls().back().musicVolume, r.kept);
        audio_.setEffectsVolume(r.asked);
        EXPECT_EQ(audio_.getEffectsVolume(), r.kept) << r.asked;
        EXPECT_EQ(audio_.calls().back().effectsVolume, r.kept);
    }
    // Silencing does not stop what plays, and later calls carry the volumes in force.
    const SoundHandle frying = tap(true);
    audio_.setEffectsVolume(0);
    audio_.setMusicVolume(0);
    EXPECT_TRUE(audio_.isEffectPlaying(frying));
    tap();
    // A play records the effects and music volumes in force at that moment, apart from its own
    // gain.
    EXPECT_EQ(audio_.calls().back().effectsVolume, 0.0f);
    EXPECT_EQ(audio_.calls().back().musicVolume, 0.0f);
    audio_.setEffectsVolume(1);
    tap();
    EXPECT_EQ(audio_.calls().back().effectsVolume, 1.0f);
}

TEST_F(AudioHandles, RecordsEveryCallWithItsArguments) {
    audio_.playMusic("background.mp3", true);
    // These three values are exact in binary, so they can be compared below without a tolerance.
    const SoundHandle h = audio_.playEffect(tap_, true, 1.5f, -0.5f, 0.75f);
    audio_.stopEffect(h);
    tap();
    audio_.pauseAll();
    audio_.resumeAll();
    const std::vector<std::string> expected = {"playMusic",  "playEffect", "stopEffect",
                                               "playEffect", "pauseAll",   "resumeAll"};
    // Stops the test on a wrong count, since the indexing below relies on it.
    ASSERT_EQ(audio_.calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(audio_.calls()[i].op, expected[i]) << i;
    const AudioCall& music = audio_.calls()[0];
    EXPECT_EQ(music.file, "background.mp3");
    EXPECT_TRUE(music.loop);
    const AudioCall& play = audio_.calls()[1];
    EXPECT_EQ(play.file, tap_);
    EXPECT_TRUE(play.loop);
    EXPECT_EQ(play.pitch, 1.5f);
    EXPECT_EQ(play.pan, -0.5f);
    EXPECT_EQ(play.gain, 0.75f);
    EXPECT_EQ(play.handle, h);
    EXPECT_EQ(audio_.calls()[2].handle, h);
    // The looping play and the one-shot both count, though the first was stopped.
    EXPECT_EQ(audio_.countPlays(tap_), 2);
    EXPECT_EQ(audio_.countPlays(loop_), 0);
    audio_.clearCalls();
    EXPECT_TRUE(audio_.calls().empty());
}

TEST(AudioEngineGlobal, IsSilentUntilOneIsSet) {
    // The engine is shared by the whole process, so the test clears it first and again at the end.
    // With none set, audio() still returns a usable silent engine.
    setAudioEngine(nullptr);
    EXPECT_STREQ(audio().backendName(), "silent");
    setAudioEngine(std::make_unique<RecordingAudioEngine>());
    EXPECT_STREQ(audio().backendName(), "recording");
    setAudioEngine(nullptr);
    EXPECT_STREQ(audio().backendName(), "silent");
}

}  // namespace
}  // namespace eng
