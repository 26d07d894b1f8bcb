#include "engine/audio/AudioEngine.h"

#include "engine/base/Log.h"

namespace eng {

namespace {
std::unique_ptr<AudioEngine>& current() {
    static std::unique_ptr<AudioEngine> engine;
    return engine;
}
}  // namespace

AudioEngine& audio() {
    auto& engine = current();
    if (!engine) engine = createSilentAudioEngine();
    return *engine;
}

void setAudioEngine(std::unique_ptr<AudioEngine> engine) { current() = std::move(engine); }

std::unique_ptr<AudioEngine> createDefaultAudioEngine() {
    if (auto mixer = createMixerAudioEngine()) return mixer;
    log("audio: no audio device could be opened; sound is off (silent backend)");
    return createSilentAudioEngine();
}

}  // namespace eng
