// Web Audio backend. The page-side half lives in Module.ppAudio: the audio context, decoded buffers
// by path, and one entry per voice slot (source, gain and panner nodes). Voice i of the voice table
// is entry i, so a handle's slot names its entry and the generation tells whether it still plays
// that handle's effect.
#include "engine/audio/web/WebAudioEngine.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/VoiceTable.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"

// clang-format off
EM_JS(int, pp_audio_open, (int voices), {
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return 0;
    var a = { ctx: new Ctx(), buffers: {}, failed: {}, voices: [], music: null, musicVolume: 1,
              effectsVolume: 1, paused: false };
    a.musicGain = a.ctx.createGain();
    a.musicGain.connect(a.ctx.destination);
    for (var i = 0; i < voices; ++i) a.voices.push(null);
    // The browser's decoder; one promise per path, so asking twice decodes once.
    a.decode = function(path) {
        // The map holds promises, not buffers, so a caller arriving while the decode is still
        // running shares it. Failures stay cached too: an unreadable path keeps its null result
        // and is not read again.
        if (a.buffers[path]) return a.buffers[path];
        var bytes;
        try { bytes = FS.readFile(path); } catch (e) { bytes = null; }
        a.buffers[path] = !bytes ? Promise.resolve(null) :
            new Promise(function(resolve) {
                // decodeAudioData detaches the ArrayBuffer it is given, and the bytes may be a
                // view into a larger one, so it gets a copy of exactly the file's range.
                a.ctx.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength),
                                      resolve, function() { resolve(null); });
            }).then(function(buffer) {
                // A failed decode resolves to null instead of rejecting, so the then() callbacks
                // of the play functions still run and a.start can mark the entry ended.
                if (!buffer && !a.failed[path]) {
                    a.failed[path] = true;
                    console.warn("audio: the browser cannot decode " + path + "; it plays as silence");
                }
                // The plain result is kept beside the promise so that a.start can fetch it
                // synchronously by path.
                a.decoded[path] = buffer;
                return buffer;
            });
        return a.buffers[path];
    };
    a.decoded = {};
    a.start = function(entry) {
        var buffer = a.decoded[entry.path];
        // With nothing to play, the entry ends at once; otherwise its slot would count as sounding
        // until someone stopped it.
        if (!buffer) { entry.ended = true; return; }
        var src = a.ctx.createBufferSource();
        src.buffer = buffer;
        src.loop = entry.loop;
        src.playbackRate.value = entry.rate;
        src.connect(entry.node);
        // A one-shot ends itself here, which is how pp_audio_sounding learns that its slot is
        // free. While the context is suspended its clock stands still, so a paused effect does not
        // end.
        src.onended = function() { if (!entry.loop) entry.ended = true; };
        entry.src = src;
        src.start();
    };
    a.stop = function(entry) {
        if (!entry) return;
        // Set before anything else because an entry still waiting for its decode has no source to
        // stop: the flag is what keeps its then() callback from starting it later.
        entry.ended = true;
        if (entry.src) { try { entry.src.stop(); } catch (e) {} entry.src.disconnect(); }
        if (entry.node) entry.node.disconnect();
        if (entry.panner) entry.panner.disconnect();
    };
    // Audio may start only after a gesture: the first touch, click or key resumes the context.
    a.unlock = function() {
        if (!a.paused && !a.hidden && a.ctx.state !== "running") a.ctx.resume();
    };
    // A hidden page lets the audio device sleep: the game only lowers its volumes in the background,
    // and a running context keeps the device (and the phone) awake. It runs again when the page
    // shows, if it ran before.
    a.hidden = false;
    a.onVisibility = function() {
        if (document.hidden) {
            if (a.hidden) return;
            a.hidden = true;
            // Read before suspend() changes the state, so that showing the page does not start a
            // context that was not running when it was hidden.
            a.resumeOnShow = a.ctx.state === "running";
            a.ctx.suspend();
        } else if (a.hidden) {
            a.hidden = false;
            if (a.resumeOnShow && !a.paused) a.ctx.resume();
        }
    };
    document.addEventListener("visibilitychange", a.onVisibility);
    ["touchend", "mousedown", "keydown", "pointerup"].forEach(function(type) {
        // Listening on the window in the capture phase lets the gesture arrive here before an
        // element's own handler can stop its propagation.
        window.addEventListener(type, a.unlock, true);
    });
    Module.ppAudio = a;
    // Decode every sound of the asset folder in the background.
    var walk = function(dir) {
        var names;
        try { names = FS.readdir(dir); } catch (e) { return; }
        names.forEach(function(n) {
            if (n === "." || n === "..") return;
            var p = dir + "/" + n;
            var st = FS.stat(p);
            if (FS.isDir(st.mode)) walk(p);
            else if ([".mp3", ".wav", ".ogg"].indexOf(n.slice(-4).toLowerCase()) >= 0) a.decode(p);
        });
    };
    walk("/assets");
    return 1;
});

// Does nothing when no engine is open. Entries are stopped before the context closes, and the
// visibility listener goes first so that it cannot call a closed context.
EM_JS(void, pp_audio_close, (), {
    var a = Module.ppAudio;
    if (!a) return;
    a.voices.forEach(function(v) { a.stop(v); });
    if (a.music) a.stop(a.music);
    document.removeEventListener("visibilitychange", a.onVisibility);
    a.ctx.close();
    Module.ppAudio = null;
});

// Each track gets its own gain node feeding the shared musicGain, so the music volume carries over
// from track to track. The identity check after decoding matters when tracks change quickly: if B
// is asked for while A still decodes, a.music is B's entry by the time A is ready, and A stays
// silent.
EM_JS(void, pp_audio_play_music, (const char* path, int loop), {
    var a = Module.ppAudio;
    if (a.music) a.stop(a.music);
    var node = a.ctx.createGain();
    node.connect(a.musicGain);
    var entry = { path: UTF8ToString(path), loop: !!loop, rate: 1, node: node, ended: false };
    a.music = entry;
    a.decode(entry.path).then(function() { if (a.music === entry && !entry.ended) a.start(entry); });
});

EM_JS(void, pp_audio_stop_music, (), {
    var a = Module.ppAudio;
    if (a.music) { a.stop(a.music); a.music = null; }
});

EM_JS(void, pp_audio_music_volume, (float v), {
    var a = Module.ppAudio;
    a.musicVolume = v;
    a.musicGain.gain.value = v;
});

// Whatever entry the slot still holds is stopped first, so a reused slot never sounds twice. The
// new entry is stored before its decode finishes, so pp_audio_sounding reports it as playing from
// the moment of the call. Its own gain is kept apart from the effects volume: gain 0.5 at volume
// 0.4 sets the node to 0.2.
EM_JS(void, pp_audio_play_effect, (int slot, const char* path, int loop, float rate, float pan, float gain), {
    var a = Module.ppAudio;
    a.stop(a.voices[slot]);
    var node = a.ctx.createGain();
    node.gain.value = gain * a.effectsVolume;
    var out = node;
    var entry = { path: UTF8ToString(path), loop: !!loop, rate: rate, gain: gain, node: node, ended: false };
    if (a.ctx.createStereoPanner) {
        // Without createStereoPanner the gain node goes straight to the destination and pan has no
        // effect.
        entry.panner = a.ctx.createStereoPanner();
        entry.panner.pan.value = pan;
        node.connect(entry.panner);
        out = entry.panner;
    }
    out.connect(a.ctx.destination);
    a.voices[slot] = entry;
    a.decode(entry.path).then(function() { if (a.voices[slot] === entry && !entry.ended) a.start(entry); });
});

EM_JS(void, pp_audio_stop_effect, (int slot), {
    var a = Module.ppAudio;
    a.stop(a.voices[slot]);
    a.voices[slot] = null;
});

// An empty slot and an ended entry both give 0; an entry waiting for its decode gives 1.
EM_JS(int, pp_audio_sounding, (int slot), {
    var v = Module.ppAudio.voices[slot];
    return v && !v.ended ? 1 : 0;
});

// Recomputes each node from the entry's stored gain instead of scaling its current value, so a
// volume of 0 can be raised again without losing the effects' relative loudness.
EM_JS(void, pp_audio_effects_volume, (float v), {
    var a = Module.ppAudio;
    a.effectsVolume = v;
    a.voices.forEach(function(e) { if (e) e.node.gain.value = e.gain * v; });
});

// Suspending the context freezes music and effects together at their positions. The paused flag is
// kept as well, because a gesture or the page being shown would otherwise resume the context.
EM_JS(void, pp_audio_pause, (int paused), {
    var a = Module.ppAudio;
    a.paused = !!paused;
    if (paused) a.ctx.suspend(); else if (!a.hidden) a.ctx.resume();
});
// clang-format on

namespace eng {

namespace {

// Sizes both the page's voices array and the C++ voice table; the two must agree, since a slot
// indexes both.
constexpr int kVoices = 32;

// Keeps the handles and the clamped volumes on the C++ side and leaves the sound to the pp_audio
// functions. Most of those use Module.ppAudio unchecked, so pp_audio_open must have succeeded
// before an instance is made.
class WebAudioEngine : public AudioEngine {
public:
    ~WebAudioEngine() override { pp_audio_close(); }

    void playMusic(const std::string& file, bool loop) override {
        // Stopping before the look-up means a missing file leaves silence, not the previous track.
        stopMusic();
        const std::string path = findAsset(file);
        if (path.empty()) {
            logOnce(("sound:" + file).c_str(), "audio: music file \"%s\" not found; it plays as silence", file.c_str());
            return;
        }
        pp_audio_play_music(path.c_str(), loop ? 1 : 0);
    }

    void stopMusic() override { pp_audio_stop_music(); }

    void setMusicVolume(float v) override {
        musicVolume_ = clampUnit(v);
        pp_audio_music_volume(musicVolume_);
    }
    float getMusicVolume() const override { return musicVolume_; }

    SoundHandle playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override {
        const std::string path = findAsset(file);
        if (path.empty()) {
            logOnce(("sound:" + file).c_str(), "audio: sound file \"%s\" not found; it plays as silence", file.c_str());
            return voices_.silentHandle();
        }
        // The table cannot see a one-shot end by itself, so it is given a way to ask the page
        // whether a slot still sounds.
        const int slot = voices_.claim(loop, [](int i) { return pp_audio_sounding(i) != 0; });
        // A pitch that is not finite or not positive plays at normal speed; others are limited, so
        // 3 becomes 2 and 0.1 becomes 0.5.
        const float rate = std::isfinite(pitch) && pitch > 0 ? std::clamp(pitch, 0.5f, 2.0f) : 1.0f;
        pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
        pp_audio_play_effect(slot, path.c_str(), loop ? 1 : 0, rate, pan, clampUnit(gain));
        return voices_.handle(slot);
    }

    // A handle the table no longer knows is ignored, so a late stop cannot cut off a newer effect
    // in the same slot.
    void stopEffect(SoundHandle h) override {
        const int slot = voices_.find(h);
        if (slot < 0) return;
        pp_audio_stop_effect(slot);
        voices_.release(slot);
    }

    void stopAllEffects() override {
        for (int i = 0; i < kVoices; ++i) pp_audio_stop_effect(i);
        voices_.releaseAll();
    }

    void setEffectsVolume(float v) override {
        effectsVolume_ = clampUnit(v);
        pp_audio_effects_volume(effectsVolume_);
    }
    float getEffectsVolume() const override { return effectsVolume_; }

    // Both halves must agree: the table that the slot still belongs to this handle, the page that
    // its sound has not ended.
    bool isEffectPlaying(SoundHandle h) const override {
        const int slot = voices_.find(h);
        return slot >= 0 && pp_audio_sounding(slot) != 0;
    }

    void pauseAll() override { pp_audio_pause(1); }
    void resumeAll() override { pp_audio_pause(0); }

    const char* backendName() const override { return "webaudio"; }

private:
    VoiceTable voices_{kVoices};
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

}  // namespace

// The page side is opened first, and a null result leaves the choice of another backend to the
// caller.
std::unique_ptr<AudioEngine> createWebAudioEngine() {
    if (!pp_audio_open(kVoices)) {
        log("audio: this browser has no Web Audio; playing silently");
        return nullptr;
    }
    return std::make_unique<WebAudioEngine>();
}

}  // namespace eng
