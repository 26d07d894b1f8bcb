/*
 * Keeps the books of an audio engine without making any sound. An effect claims a voice and gets
 * its file's playing time as a countdown, which update reduces by the time passed until the voice
 * is released. Looping effects are not counted down and last until they are stopped or their voice
 * is claimed again. Files are still read and measured, so missing or broken ones are reported by
 * name here too.
 */
#include "engine/audio/silent/SilentAudioEngine.h"

#include <cmath>

#include "engine/audio/SoundLength.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"

namespace eng {

// Reads the size of voices_, so that member has to be constructed before remaining_.
SilentAudioEngine::SilentAudioEngine() : remaining_(static_cast<size_t>(voices_.size()), 0.0) {}

// Measures each file once and caches the result, failures included: those get
// kUnknownLengthSeconds, so their effects still take a voice and run for that time.
double SilentAudioEngine::lengthOf(const std::string& file) {
    auto it = lengths_.find(file);
    if (it != lengths_.end()) return it->second;
    double seconds = kUnknownLengthSeconds;
    std::vector<unsigned char> bytes;
    std::string why;
    if (const AssetRead read = readAsset(file, bytes, why); read == AssetRead::Missing) {
        logOnce(("sound:" + file).c_str(), "audio: sound file \"%s\" not found; it plays as silence", file.c_str());
    } else if (read == AssetRead::Refused) {
        logOnce(("sound:" + file).c_str(), "audio: sound file \"%s\" cannot be read (%s); it plays as silence",
                file.c_str(), why.c_str());
    } else if (auto known = soundLengthSeconds(bytes)) {
        seconds = *known;
    } else {
        logOnce(("sound:" + file).c_str(), "audio: sound file \"%s\" cannot be decoded; it plays as silence",
                file.c_str());
    }
    lengths_.emplace(file, seconds);
    return seconds;
}

// The file is read only to report problems; its name is kept as the current track even when it is
// missing or cannot be decoded.
void SilentAudioEngine::playMusic(const std::string& file, bool loop) {
    (void)loop;
    std::vector<unsigned char> bytes;
    std::string why;
    if (const AssetRead read = readAsset(file, bytes, why); read == AssetRead::Missing) {
        logOnce(("sound:" + file).c_str(), "audio: music file \"%s\" not found; it plays as silence", file.c_str());
    } else if (read == AssetRead::Refused) {
        logOnce(("sound:" + file).c_str(), "audio: music file \"%s\" cannot be read (%s); it plays as silence",
                file.c_str(), why.c_str());
    } else if (!soundLengthSeconds(bytes)) {
        logOnce(("sound:" + file).c_str(), "audio: music file \"%s\" cannot be decoded; it plays as silence",
                file.c_str());
    }
    musicFile_ = file;
}

void SilentAudioEngine::stopMusic() { musicFile_.clear(); }

SoundHandle SilentAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    (void)pitch, (void)pan, (void)gain;
    const double seconds = lengthOf(file);
    // With no device to ask, a voice counts as sounding for as long as the table has it active.
    const int slot = voices_.claim(loop, [this](int i) { return voices_.active(i); });
    remaining_[slot] = seconds;
    return voices_.handle(slot);
}

void SilentAudioEngine::stopEffect(SoundHandle h) {
    const int slot = voices_.find(h);
    if (slot >= 0) voices_.release(slot);
}

void SilentAudioEngine::stopAllEffects() { voices_.releaseAll(); }

void SilentAudioEngine::update(double seconds) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // times. While paused, the countdowns stand still.
    if (paused_ || !(seconds > 0) || !std::isfinite(seconds)) return;
    for (int i = 0; i < voices_.size(); ++i) {
        if (!voices_.active(i) || voices_.loops(i)) continue;
        // Rounding can leave a tiny rest: taking 0.1 from 1.0 ten times ends near 1.4e-16, not at
        // 0.
        remaining_[i] -= seconds;
        // A little slack so that frames summing to the length end it in the frame they reach it.
        if (remaining_[i] <= 1e-9) voices_.release(i);
    }
}

// Handles come in slot order, not in the order the effects were started.
std::vector<SoundHandle> SilentAudioEngine::playingHandles() const {
    std::vector<SoundHandle> out;
    for (int i = 0; i < voices_.size(); ++i) {
        if (voices_.active(i)) out.push_back(voices_.handle(i));
    }
    return out;
}

std::unique_ptr<AudioEngine> createSilentAudioEngine() { return std::make_unique<SilentAudioEngine>(); }

}  // namespace eng
