/*
 * Passes audio calls on to an owned SilentAudioEngine, which holds all the playback state, and
 * appends the commands among them to a log. A command is forwarded first and recorded second,
 * because record() reads the volumes back from the silent engine and playEffect() can only log the
 * handle it was given. Queries are answered from the silent engine, except countPlays(), which
 * searches the log.
 */
#include "engine/audio/RecordingAudioEngine.h"

#include <algorithm>

#include "engine/audio/silent/SilentAudioEngine.h"

namespace eng {

RecordingAudioEngine::RecordingAudioEngine() : silent_(std::make_unique<SilentAudioEngine>()) {}

// Defined here because the header only forward-declares SilentAudioEngine, and unique_ptr needs
// the complete type to delete it.
RecordingAudioEngine::~RecordingAudioEngine() = default;

void RecordingAudioEngine::record(AudioCall call) {
    call.musicVolume = silent_->getMusicVolume();
    call.effectsVolume = silent_->getEffectsVolume();
    calls_.push_back(std::move(call));
}

// Counts log entries, so an effect since stopped or one whose file is missing still counts, and
// clearCalls() brings the count back to 0.
int RecordingAudioEngine::countPlays(const std::string& file) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                          [&](const AudioCall& c) { return c.op == "playEffect" && c.file == file; }));
}

std::vector<SoundHandle> RecordingAudioEngine::playingHandles() const { return silent_->playingHandles(); }

const std::string& RecordingAudioEngine::musicFile() const { return silent_->musicFile(); }

bool RecordingAudioEngine::isPaused() const { return silent_->isPaused(); }

void RecordingAudioEngine::playMusic(const std::string& file, bool loop) {
    silent_->playMusic(file, loop);
    record({.op = "playMusic", .file = file, .loop = loop});
}

void RecordingAudioEngine::stopMusic() {
    silent_->stopMusic();
    record({.op = "stopMusic"});
}

// The log holds the clamped value, not the argument: setMusicVolume(2.0f) is logged with
// musicVolume 1.
void RecordingAudioEngine::setMusicVolume(float v) {
    silent_->setMusicVolume(v);
    record({.op = "musicVolume"});
}

float RecordingAudioEngine::getMusicVolume() const { return silent_->getMusicVolume(); }

SoundHandle RecordingAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    const SoundHandle h = silent_->playEffect(file, loop, pitch, pan, gain);
    // Pitch, pan and gain are logged exactly as passed, before any clamping.
    record({.op = "playEffect", .file = file, .loop = loop, .pitch = pitch, .pan = pan, .gain = gain, .handle = h});
    return h;
}

void RecordingAudioEngine::stopEffect(SoundHandle h) {
    silent_->stopEffect(h);
    record({.op = "stopEffect", .handle = h});
}

void RecordingAudioEngine::stopAllEffects() {
    silent_->stopAllEffects();
    record({.op = "stopAll"});
}

void RecordingAudioEngine::setEffectsVolume(float v) {
    silent_->setEffectsVolume(v);
    record({.op = "effectsVolume"});
}

float RecordingAudioEngine::getEffectsVolume() const { return silent_->getEffectsVolume(); }

bool RecordingAudioEngine::isEffectPlaying(SoundHandle h) const { return silent_->isEffectPlaying(h); }

void RecordingAudioEngine::pauseAll() {
    silent_->pauseAll();
    record({.op = "pauseAll"});
}

void RecordingAudioEngine::resumeAll() {
    silent_->resumeAll();
    record({.op = "resumeAll"});
}

void RecordingAudioEngine::update(double seconds) { silent_->update(seconds); }

}  // namespace eng
