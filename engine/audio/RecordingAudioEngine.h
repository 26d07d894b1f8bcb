// Test backend: the silent backend's handle semantics plus a log of every call with its arguments
// and the volumes in force. Getters, isEffectPlaying and update are not logged. The ops are
// "playMusic", "stopMusic", "musicVolume", "playEffect", "stopEffect", "stopAll", "effectsVolume",
// "pauseAll" and "resumeAll"; a volume call logs the volumes after it took effect.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace eng {

struct AudioCall {
    std::string op;  // "playMusic", "playEffect", "stopEffect", "stopAll", "musicVolume", ...
    std::string file;
    bool loop = false;
    float pitch = 1, pan = 0, gain = 1;
    SoundHandle handle = 0;
    float musicVolume = 1, effectsVolume = 1;  // in force at the call
};

class SilentAudioEngine;

class RecordingAudioEngine : public AudioEngine {
public:
    RecordingAudioEngine();
    ~RecordingAudioEngine() override;

    const std::vector<AudioCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Effects started with this file so far.
    int countPlays(const std::string& file) const;
    // Handles of effects still playing (looping ones stay until stopped).
    std::vector<SoundHandle> playingHandles() const;
    // The music track playing ("" when stopped).
    const std::string& musicFile() const;
    bool isPaused() const;

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void setMusicVolume(float v) override;
    float getMusicVolume() const override;
    SoundHandle playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(SoundHandle h) override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override;
    float getEffectsVolume() const override;
    bool isEffectPlaying(SoundHandle h) const override;
    void pauseAll() override;
    void resumeAll() override;
    void update(double seconds) override;
    const char* backendName() const override { return "recording"; }

private:
    void record(AudioCall call);

    std::unique_ptr<SilentAudioEngine> silent_;
    std::vector<AudioCall> calls_;
};

}  // namespace eng
