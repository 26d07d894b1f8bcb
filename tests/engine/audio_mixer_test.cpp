// The SDL2_mixer backend on SDL's dummy audio driver, with an MP3 made by the test.
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "tests/engine/audio_test_sounds.h"

namespace eng {
namespace {

// Drives the audio engine through its own interface and then asks SDL_mixer's global state
// (channels playing, paused, volumes) whether the call took effect. One short tone is encoded once
// for the suite and shared through static members, while each test opens its own engine in SetUp
// and closes it when the fixture is destroyed. That order matters, because a second engine cannot
// be opened while one is alive. When the tone could not be made, its path stays empty and the
// tests are skipped instead of failing.
class MixerAudio : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Returning here leaves both paths empty: SetUp takes that as a reason to skip,
        // TearDownTestSuite as nothing to delete.
        if (!testsounds::haveMp3Tools()) return;
        char tmpl[] = "/tmp/pp-mixer-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir_ = tmpl;
        mp3_ = dir_ + "/tone.mp3";
        // On failure just the file path is cleared; the folder already exists, so its path is kept
        // for the clean-up.
        if (!testsounds::makeMp3(mp3_, 1.0, "-b 64")) mp3_.clear();
    }
    static void TearDownTestSuite() {
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    void SetUp() override {
        if (mp3_.empty()) GTEST_SKIP() << "sox or lame is not installed; the SDL2_mixer backend is not checked";
        // The final 0 keeps a driver already chosen in the environment. The variable must be set
        // before the engine is created, since SDL reads it when it opens audio.
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // ctest sets it; so does a run by hand
        audio_ = createMixerAudioEngine();
        ASSERT_NE(audio_, nullptr) << "the dummy audio driver did not open";
        // Log-once keys outlive a test, so a line already logged by an earlier one would otherwise
        // be missing here.
        resetLogOnce();
    }

    static std::string dir_, mp3_;
    std::unique_ptr<AudioEngine> audio_;
};
std::string MixerAudio::dir_, MixerAudio::mp3_;

TEST_F(MixerAudio, PlaysAnMp3AndStopsItByHandle) {
    EXPECT_STREQ(audio_->backendName(), "sdl_mixer");
    audio_->playMusic(mp3_, true);
    EXPECT_TRUE(Mix_PlayingMusic());
    // Looped, because the tone lasts one second and must not end by itself between the checks.
    const SoundHandle h = audio_->playEffect(mp3_, true, 1.0f, 0.0f, 1.0f);
    const SoundHandle other = audio_->playEffect(mp3_, true, 1.0f, 0.5f, 0.5f);
    EXPECT_NE(h, 0u);
    EXPECT_NE(h, other);
    EXPECT_TRUE(audio_->isEffectPlaying(h));
    audio_->stopEffect(h);
    EXPECT_FALSE(audio_->isEffectPlaying(h));
    EXPECT_TRUE(audio_->isEffectPlaying(other));
    audio_->stopEffect(h);  // again: nothing
    EXPECT_TRUE(audio_->isEffectPlaying(other));
    audio_->stopAllEffects();
    EXPECT_FALSE(audio_->isEffectPlaying(other));
    EXPECT_TRUE(Mix_PlayingMusic()) << "stop all must leave the music";
}

TEST_F(MixerAudio, EnoughVoicesAndStaleHandlesAfterTakeOver) {
    std::vector<SoundHandle> handles;
    std::set<SoundHandle> unique;
    for (int i = 0; i < 40; ++i) {
        handles.push_back(audio_->playEffect(mp3_, true, 1, 0, 1));
        unique.insert(handles.back());
    }
    // The set drops duplicates, so equal sizes mean that all 40 handles differ, even where a voice
    // was reused.
    EXPECT_EQ(unique.size(), handles.size());
    // 32 voices: the eight oldest were taken over; stopping them leaves their successors alone.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(audio_->isEffectPlaying(handles[i]), i >= 8) << i;
    // These handles are stale. If a handle meant just a voice, the eight stops would silence the
    // newest sounds and leave 24 playing instead of 32.
    for (int i = 0; i < 8; ++i) audio_->stopEffect(handles[i]);
    EXPECT_EQ(Mix_Playing(-1), 32);
}

TEST_F(MixerAudio, VolumesReachTheMixerAtOnce) {
    audio_->playMusic(mp3_, true);
    audio_->playEffect(mp3_, true, 1, 0, 1);
    audio_->setMusicVolume(0.5f);
    // Passing -1 reads the volume without changing it.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    audio_->setEffectsVolume(0.0f);
    EXPECT_EQ(Mix_Volume(-1, -1), 0);
    audio_->setEffectsVolume(0.5f);
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME / 2);  // average over every voice
    // Out of range on purpose: the value is clamped to 1, which both the getter and the mixer must
    // show.
    audio_->setEffectsVolume(7.0f);
    EXPECT_EQ(audio_->getEffectsVolume(), 1.0f);
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME);
}

TEST_F(MixerAudio, PauseAndResumeEverything) {
    audio_->playMusic(mp3_, true);
    const SoundHandle h = audio_->playEffect(mp3_, true, 1, 0, 1);
    audio_->pauseAll();
    EXPECT_TRUE(Mix_PausedMusic());
    EXPECT_GE(Mix_Paused(-1), 1);
    const SoundHandle during = audio_->playEffect(mp3_, true, 1, 0, 1);
    // Counts the paused channels: the effect caught by pauseAll and the one started after it.
    EXPECT_EQ(Mix_Paused(-1), 2) << "an effect started while paused waits for resume";
    // A paused effect still counts as playing, so its handle stays valid until resume.
    EXPECT_TRUE(audio_->isEffectPlaying(h));
    audio_->resumeAll();
    EXPECT_FALSE(Mix_PausedMusic());
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_TRUE(audio_->isEffectPlaying(during));
}

TEST_F(MixerAudio, MissingAndUndecodableFilesPlayAsSilenceLoggedOnce) {
    const std::string junk = dir_ + "/junk.mp3";
    // One repeated byte holds no MP3 frame sync, which begins with 0xFF, so the file opens but
    // cannot be decoded.
    testsounds::writeFile(junk, std::vector<unsigned char>(3000, 0x5A));
    std::vector<std::string> lines;
    // The lambda captures nothing, so it converts to a plain function pointer; the vector travels
    // as the user pointer and must outlive the sink.
    const int sink = addLogSink([](void* user, const char* text, const char*, LogPriority,
                                   bool) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                                &lines);
    for (const std::string& file : {std::string("no such sound.mp3"), junk}) {
        lines.clear();
        const SoundHandle a = audio_->playEffect(file, false, 1, 0, 1);
        const SoundHandle b = audio_->playEffect(file, true, 1, 0, 1);
        // A failed play still returns a distinct, non-zero handle, so callers can keep it and stop
        // it like any other.
        EXPECT_NE(a, 0u);
        EXPECT_NE(a, b);
        EXPECT_FALSE(audio_->isEffectPlaying(b));
        audio_->stopEffect(b);
        // Two plays of the same file, one line: the second failure is silent.
        ASSERT_EQ(lines.size(), 1u) << file;
        EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];
    }
    removeLogSink(sink);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

// SDL_mixer opens files itself: a folder there would be an error deep in its reader, a pipe would
// wait for a writer for ever. Both are refused before SDL_mixer sees them, by name.
TEST_F(MixerAudio, AFolderOrAPipeInASoundsPlaceIsSilenceLoggedByName) {
    const std::string folder = dir_ + "/folder.mp3", pipe = dir_ + "/pipe.mp3";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::vector<std::string> lines;
    const int sink = addLogSink([](void* user, const char* text, const char*, LogPriority,
                                   bool) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                                &lines);
    for (const auto& [file, kind] : {std::pair{folder, "is a folder"}, std::pair{pipe, "is a pipe"}}) {
        for (const bool music : {false, true}) {
            SCOPED_TRACE(file + (music ? " as music" : " as an effect"));
            lines.clear();
            // The same path is tried as an effect and then as music; without the reset, the first
            // round's key could swallow the second round's line.
            resetLogOnce();
            if (music) {
                audio_->playMusic(file, true);
            } else {
                EXPECT_FALSE(audio_->isEffectPlaying(audio_->playEffect(file, false, 1, 0, 1)));
            }
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("\"" + file + "\" " + kind), std::string::npos) << lines[0];
        }
    }
    removeLogSink(sink);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(MixerAudio, OnlyOneOpenAtATime) {
    EXPECT_EQ(createMixerAudioEngine(), nullptr);
    // The old engine has to go first. Assigning directly would call the factory while it was still
    // open and store the null result.
    audio_.reset();
    audio_ = createMixerAudioEngine();
    EXPECT_NE(audio_, nullptr);
}

}  // namespace
}  // namespace eng
