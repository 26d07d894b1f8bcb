// The SDL2_mixer backend. Voice i of the voice table is mixer channel i, so a handle's slot is
// its channel and the generation tells whether the channel still plays that handle's effect.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/VoiceTable.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"

namespace eng {

namespace {

constexpr int kVoices = 32;
// SDL2_mixer keeps one device and one set of channels per process, so two engines would halt and
// close each other's sounds. The constructor sets this flag and the destructor clears it as its
// last step; createMixerAudioEngine refuses to build while it is set.
bool gMixerOpen = false;

// Maps 0.0 .. 1.0 to the mixer's 0 .. 128, so 0.5 gives 64. The clamp matters because SDL2_mixer
// takes a negative volume as a query and would leave the old one in force.
int mixerVolume(float v) { return static_cast<int>(std::lround(clampUnit(v) * MIX_MAX_VOLUME)); }

// SDL2_mixer marks a paused channel with the tick count of the pause, and a mark of 0 means "not
// paused": a pause in SDL's first millisecond would not take, and the sound would play on (a game
// sent to the background as it starts). The clock is let pass 0 first, once per run at most.
void pauseChannel(int which) {
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    Mix_Pause(which);
}

// Holds the state the mixer does not keep in the form needed here: the gain of each slot, the
// decoded sounds, both volumes and whether the whole engine is paused. Must be built only after
// the device is open and kVoices channels are allocated.
class MixerAudioEngine : public AudioEngine {
public:
    MixerAudioEngine() : gains_(kVoices, 1.0f) { gMixerOpen = true; }

    // Playback is halted first so that nothing still reads the sounds being freed. The rest closes
    // in the reverse order of createMixerAudioEngine. Null entries in chunks_ stand for files that
    // failed to load.
    ~MixerAudioEngine() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        for (auto& [file, chunk] : chunks_) {
            if (chunk) Mix_FreeChunk(chunk);
        }
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gMixerOpen = false;
    }

    // The earlier track is stopped before the new file is looked up, so a file that fails leaves
    // no music playing rather than the old track.
    void playMusic(const std::string& file, bool loop) override {
        stopMusic();
        const std::string path = findAsset(file);
        std::string why;
        if (path.empty()) {
            logOnce(("sound:" + file).c_str(), "audio: music file \"%s\" not found; it plays as silence", file.c_str());
            return;
        }
        // SDL_mixer opens the file itself: a folder or a pipe in its place would throw or block there.
        if (!checkAssetFile(path, why)) {
            logOnce(("sound:" + file).c_str(), "audio: music file \"%s\" cannot be read (%s); it plays as silence",
                    file.c_str(), why.c_str());
            return;
        }
        music_ = Mix_LoadMUS(path.c_str());
        if (!music_) {
            logOnce(("sound:" + file).c_str(), "audio: cannot decode music \"%s\" (%s); it plays as silence",
                    path.c_str(), Mix_GetError());
            return;
        }
        Mix_VolumeMusic(mixerVolume(musicVolume_));
        // The count here is the number of plays: -1 repeats forever and 1 plays once.
        // Mix_PlayChannel counts extra repeats instead, which is why playEffect passes 0 for a
        // single play.
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
            logOnce(("sound:" + file).c_str(), "audio: cannot play music \"%s\" (%s)", path.c_str(), Mix_GetError());
            return;
        }
        // A track started while the engine is paused has to wait for resumeAll like everything
        // else.
        if (paused_) Mix_PauseMusic();
    }

    void stopMusic() override {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        // Cleared so that the next stopMusic or the destructor does not free the track a second
        // time.
        music_ = nullptr;
    }

    void setMusicVolume(float v) override {
        musicVolume_ = clampUnit(v);
        Mix_VolumeMusic(mixerVolume(musicVolume_));
    }
    float getMusicVolume() const override { return musicVolume_; }

    SoundHandle playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override {
        (void)pitch;  // played at the file's own pitch
        Mix_Chunk* sound = chunk(file);
        // Checked before a voice is claimed, so a file that cannot play never cuts off an effect
        // that is sounding.
        if (!sound) return voices_.silentHandle();
        // Asks the mixer rather than the table, because a one-shot that ran out stays active in
        // the table until its slot is claimed again. A paused channel still counts as playing, so
        // its voice is not taken for a free one.
        const int slot = voices_.claim(loop, [](int i) { return Mix_Playing(i) != 0; });
        // The claimed voice may still be sounding. It is halted before the panning is set, since
        // SDL2_mixer drops a channel's panning when its sound ends.
        Mix_HaltChannel(slot);
        gains_[slot] = clampUnit(gain);
        applyVolume(slot);
        pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
        // Panning only lowers the far side and leaves the near side full: pan 0.5 gives left 128
        // and right 255, and pan 0 gives 255 on both.
        const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - pan)));
        const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + pan)));
        Mix_SetPanning(slot, left, right);
        if (Mix_PlayChannel(slot, sound, loop ? -1 : 0) < 0) {
            logOnce(("sound:" + file).c_str(), "audio: cannot play \"%s\" (%s)", file.c_str(), Mix_GetError());
        } else if (paused_) {
            pauseChannel(slot);
        }
        return voices_.handle(slot);
    }

    void stopEffect(SoundHandle h) override {
        const int slot = voices_.find(h);
        if (slot < 0) return;
        Mix_HaltChannel(slot);
        voices_.release(slot);
    }

    void stopAllEffects() override {
        Mix_HaltChannel(-1);
        voices_.releaseAll();
    }

    void setEffectsVolume(float v) override {
        effectsVolume_ = clampUnit(v);
        // Channels already sounding are rescaled from their stored gains, so the change is heard
        // at once.
        for (int i = 0; i < kVoices; ++i) applyVolume(i);
    }
    float getEffectsVolume() const override { return effectsVolume_; }

    bool isEffectPlaying(SoundHandle h) const override {
        const int slot = voices_.find(h);
        return slot >= 0 && Mix_Playing(slot) != 0;
    }

    void pauseAll() override {
        // Remembered as well as applied, because the mixer pauses only what is playing now;
        // playMusic and playEffect read it to hold back later sounds.
        paused_ = true;
        pauseChannel(-1);
        Mix_PauseMusic();
    }

    void resumeAll() override {
        paused_ = false;
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }

    const char* backendName() const override { return "sdl_mixer"; }

private:
    // The decoded effect, loaded once per file name; null (remembered) when missing or undecodable.
    Mix_Chunk* chunk(const std::string& file) {
        auto it = chunks_.find(file);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* sound = nullptr;
        const std::string path = findAsset(file);
        std::string why;
        if (path.empty()) {
            logOnce(("sound:" + file).c_str(), "audio: sound file \"%s\" not found; it plays as silence", file.c_str());
        } else if (!checkAssetFile(path, why)) {
            logOnce(("sound:" + file).c_str(), "audio: sound file \"%s\" cannot be read (%s); it plays as silence",
                    file.c_str(), why.c_str());
        } else if (!(sound = Mix_LoadWAV(path.c_str()))) {
            logOnce(("sound:" + file).c_str(), "audio: cannot decode sound \"%s\" (%s); it plays as silence",
                    path.c_str(), Mix_GetError());
        }
        chunks_.emplace(file, sound);
        return sound;
    }

    // Gain and effects volume multiply: 0.5 and 0.5 give 0.25, which is 32 for the mixer.
    void applyVolume(int slot) { Mix_Volume(slot, mixerVolume(gains_[slot] * effectsVolume_)); }

    VoiceTable voices_{kVoices};
    std::vector<float> gains_;
    std::map<std::string, Mix_Chunk*> chunks_;
    Mix_Music* music_ = nullptr;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    bool paused_ = false;
};

}  // namespace

// Opens the SDL audio subsystem, the decoders, the device and the channels in that order. Each
// failure undoes the steps before it, so a null result leaves nothing open.
std::unique_ptr<AudioEngine> createMixerAudioEngine() {
    if (gMixerOpen) {
        log("audio: an SDL2_mixer engine is already open");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: SDL audio could not start (%s)", SDL_GetError());
        return nullptr;
    }
    // Not fatal: WAV files still play without the MP3 decoder.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        log("audio: no MP3 decoder (%s); MP3 files will play as silence", Mix_GetError());
    }
    // Signed 16-bit stereo at 44100 Hz; a buffer of 1024 sample frames is about 23 ms of sound.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log("audio: no audio device could be opened (%s)", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Table slots are used directly as channel numbers, so fewer channels than voices would leave
    // some slots with nothing to play on.
    if (Mix_AllocateChannels(kVoices) != kVoices) {
        log("audio: could not get %d mixer channels", kVoices);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<MixerAudioEngine>();
}

}  // namespace eng
