// The silent backend: no sound at all, but the same handles and the same lifetimes as a real
// mixer, so game logic behaves as with sound. A one-shot effect lasts as long as its file plays
// (read from the file's headers); when its length cannot be read, or the file is missing, it
// lasts kUnknownLengthSeconds. Looping effects last until stopped. Time passes through update(),
// and stands still between pauseAll() and resumeAll().
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/VoiceTable.h"

namespace eng {

class SilentAudioEngine : public AudioEngine {
public:
    static constexpr int kVoices = 32;
    static constexpr double kUnknownLengthSeconds = 0.5;

    SilentAudioEngine();

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float v) override { musicVolume_ = clampUnit(v); }
    float getMusicVolume() const override { return musicVolume_; }

    SoundHandle playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(SoundHandle h) override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override { effectsVolume_ = clampUnit(v); }
    float getEffectsVolume() const override { return effectsVolume_; }
    bool isEffectPlaying(SoundHandle h) const override { return voices_.find(h) >= 0; }

    void pauseAll() override { paused_ = true; }
    void resumeAll() override { paused_ = false; }
    void update(double seconds) override;
    const char* backendName() const override { return "silent"; }

    // Handles of effects still playing, in voice order.
    std::vector<SoundHandle> playingHandles() const;
    // The music track asked for ("" when stopped).
    const std::string& musicFile() const { return musicFile_; }
    bool isPaused() const { return paused_; }

private:
    // Playing time of a sound file (cached by name); kUnknownLengthSeconds when unknown.
    double lengthOf(const std::string& file);

    VoiceTable voices_{kVoices};
    std::vector<double> remaining_;  // seconds left per voice (one-shots)
    std::map<std::string, double> lengths_;
    std::string musicFile_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    bool paused_ = false;
};

}  // namespace eng
