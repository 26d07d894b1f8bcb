/*
 * Keeps one audio engine for the whole process, silent unless another is set.
 */
#include "engine/audio/AudioEngine.h"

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

// Assigning destroys the previous engine, so references taken earlier from audio() no longer hold.
void setAudioEngine(std::unique_ptr<AudioEngine> engine) { current() = std::move(engine); }

}  // namespace eng
