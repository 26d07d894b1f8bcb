// The audio engine: one looping music track and effects with handles. A handle carries a
// generation, so stopping a stale or zero handle does nothing even when its voice was reused.
// Volumes are 0.0 to 1.0 and apply at once to what is playing.
#pragma once

#include <memory>
#include <string>

namespace eng {

using SoundHandle = unsigned;

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual float getMusicVolume() const = 0;

    // Returns a non-zero handle (also for a missing file, which plays as silence).
    virtual SoundHandle playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(SoundHandle h) = 0;
    virtual void stopAllEffects() = 0;  // music untouched
    virtual void setEffectsVolume(float v) = 0;
    virtual float getEffectsVolume() const = 0;
    // True while the effect of this handle is still sounding.
    virtual bool isEffectPlaying(SoundHandle h) const = 0;

    // Background and foreground.
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;

    // Advances time-based state (voices of the silent backend end after their file's length).
    virtual void update(double seconds) { (void)seconds; }
    virtual const char* backendName() const = 0;
};

// The engine's audio engine (the silent backend until the runner picks one).
AudioEngine& audio();
void setAudioEngine(std::unique_ptr<AudioEngine> engine);

// Backend factories. The SDL2_mixer one returns null when no device opens (its reason logged);
// the caller falls back to silence with a log line. It decodes MP3 and WAV, caches decoded effects
// by file name and mixes 32 voices; pitch is not applied (effects play at their own pitch); pan
// runs from -1 (left) to 1 (right); a voice's loudness is gain * effects volume. Only one SDL2_mixer
// engine can be open at a time. A missing or undecodable file is logged once by name and plays
// as silence: its handle is valid and its effect has already ended.
std::unique_ptr<AudioEngine> createMixerAudioEngine();
std::unique_ptr<AudioEngine> createSilentAudioEngine();

}  // namespace eng
