/*
 * Wraps another audio engine and leaves a trace event for the playback and volume calls passed
 * through it. The methods here call the inner engine first and trace afterwards, so an event can
 * include what that engine returned or now holds.
 */
#include "engine/diagnostics/TracingAudioEngine.h"

#include "engine/audio/silent/SilentAudioEngine.h"
#include "engine/diagnostics/Trace.h"

namespace eng {

// A null engine is replaced by a silent one, so the other methods can use inner_ without a check.
TracingAudioEngine::TracingAudioEngine(std::unique_ptr<AudioEngine> inner)
    : inner_(inner ? std::move(inner) : std::make_unique<SilentAudioEngine>()) {}

void TracingAudioEngine::playMusic(const std::string& file, bool loop) {
    inner_->playMusic(file, loop);
    trace(TraceEvent("music").str("file", file).boolean("loop", loop));
}

void TracingAudioEngine::setMusicVolume(float v) {
    inner_->setMusicVolume(v);
    traceVolumes();
}

SoundHandle TracingAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // The handle in the event matches the one in a later "stop" event, which links the two.
    SoundHandle h = inner_->playEffect(file, loop, pitch, pan, gain);
    trace(TraceEvent("sound")
              .str("file", file)
              .boolean("loop", loop)
              .num("pitch", pitch)
              .num("pan", pan)
              .num("gain", gain)
              .integer("handle", h));
    return h;
}

void TracingAudioEngine::stopEffect(SoundHandle h) {
    inner_->stopEffect(h);
    trace(TraceEvent("stop").integer("handle", h));
}

void TracingAudioEngine::stopAllEffects() {
    inner_->stopAllEffects();
    trace(TraceEvent("stopall"));
}

void TracingAudioEngine::setEffectsVolume(float v) {
    inner_->setEffectsVolume(v);
    traceVolumes();
}

void TracingAudioEngine::traceVolumes() {
    // Both volumes are read back from the inner engine, so the event shows what it reports, not
    // the value asked for.
    trace(TraceEvent("volume").num("music", inner_->getMusicVolume()).num("effects", inner_->getEffectsVolume()));
}

}  // namespace eng
