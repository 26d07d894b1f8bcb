// Voices of an effects mixer and the handles that name them. A handle is the voice's slot plus
// a generation that changes each time the voice is reused, so a stale handle never reaches the
// effect that took its voice over. Shared by every audio backend, so all of them agree on what
// a handle means.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace eng {

class VoiceTable {
public:
    static constexpr int kMaxVoices = 254;

    // `voices` is clamped to 1 .. kMaxVoices.
    explicit VoiceTable(int voices);

    int size() const { return static_cast<int>(voices_.size()); }

    // Takes a voice for a new effect: the first that is not sounding, else the one-shot effect
    // that started longest ago, else the oldest looping one. The voice's earlier handle goes
    // stale. `sounding(slot)` tells whether the backend still hears an active voice.
    int claim(bool loop, const std::function<bool(int)>& sounding);
    // Handle of the effect now on `slot`.
    SoundHandle handle(int slot) const;
    // Slot of a live handle; -1 for zero, stale, released or made-up handles.
    int find(SoundHandle h) const;
    void release(int slot);
    void releaseAll();
    bool active(int slot) const { return voices_[slot].active; }
    bool loops(int slot) const { return voices_[slot].loop; }

    // A fresh handle that names no voice: an effect that never sounds (its file is missing).
    // Unique like any other handle, and never live.
    SoundHandle silentHandle();

private:
    struct Voice {
        uint32_t generation = 0;
        bool active = false;
        bool loop = false;
        uint64_t startedAt = 0;  // claim order
    };
    static uint32_t nextGeneration(uint32_t g);

    std::vector<Voice> voices_;
    uint64_t claims_ = 0;
    uint32_t silentGeneration_ = 0;
};

// Volumes and gains are kept in 0.0 .. 1.0; anything else (NaN included) is brought inside.
float clampUnit(float v);

}  // namespace eng
