// An audio engine in front of another that writes what the game asks for to the trace: "sound",
// "stop", "stopall", "music" and "volume" events. The runners install it around whatever backend
// they pick, so the trace is the same whichever backend plays.
#pragma once

#include <memory>

#include "engine/audio/AudioEngine.h"

namespace eng {

class TracingAudioEngine : public AudioEngine {
public:
    explicit TracingAudioEngine(std::unique_ptr<AudioEngine> inner);

    AudioEngine& inner() { return *inner_; }

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override { inner_->stopMusic(); }
    void setMusicVolume(float v) override;
    float getMusicVolume() const override { return inner_->getMusicVolume(); }

    SoundHandle playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(SoundHandle h) override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override;
    float getEffectsVolume() const override { return inner_->getEffectsVolume(); }
    bool isEffectPlaying(SoundHandle h) const override { return inner_->isEffectPlaying(h); }

    void pauseAll() override { inner_->pauseAll(); }
    void resumeAll() override { inner_->resumeAll(); }
    void update(double seconds) override { inner_->update(seconds); }
    const char* backendName() const override { return inner_->backendName(); }

private:
    void traceVolumes();

    std::unique_ptr<AudioEngine> inner_;
};

}  // namespace eng
