/*
 * Tracks which effect owns which voice and turns that into handles that can go stale. claim()
 * picks a slot and raises its generation, handle() packs the two into one number, and find()
 * unpacks a number and accepts it only while the voice is active with the same generation. A
 * backend calls claim() first and then handle() with the slot it got.
 */
#include "engine/audio/VoiceTable.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// A handle: generation in the upper 24 bits, slot code in the lower 8. Slot codes 1 .. 254 name
// voices, 255 names no voice. A handle is therefore never 0.
constexpr unsigned kSlotBits = 8;
constexpr unsigned kSlotMask = (1u << kSlotBits) - 1;
constexpr unsigned kSilentCode = kSlotMask;
constexpr uint32_t kGenerationMask = (1u << (32 - kSlotBits)) - 1;

// Generation 3 on slot 0 has code 1 and gives (3 << 8) | 1 = 769.
SoundHandle makeHandle(uint32_t generation, unsigned code) { return (generation << kSlotBits) | code; }
}  // namespace

VoiceTable::VoiceTable(int voices) : voices_(static_cast<size_t>(std::clamp(voices, 1, kMaxVoices))) {}

// Wraps from 0xFFFFFF to 1 and skips 0, which keeps a handle's upper bits non-zero.
uint32_t VoiceTable::nextGeneration(uint32_t g) {
    g = (g + 1) & kGenerationMask;
    return g == 0 ? 1 : g;
}

int VoiceTable::claim(bool loop, const std::function<bool(int)>& sounding) {
    int chosen = -1;
    for (int i = 0; i < size() && chosen < 0; ++i) {
        // An inactive voice is taken without calling sounding().
        if (!voices_[i].active || !sounding(i)) chosen = i;
    }
    // Every voice is busy: take over the oldest, sparing looping effects while one-shots exist.
    for (bool spareLoops : {true, false}) {
        if (chosen >= 0) break;
        for (int i = 0; i < size(); ++i) {
            if (spareLoops && voices_[i].loop) continue;
            if (chosen < 0 || voices_[i].startedAt < voices_[chosen].startedAt) chosen = i;
        }
    }
    // A slot has been chosen by now: there is at least one voice, and the second pass spares none.
    Voice& v = voices_[chosen];
    v.generation = nextGeneration(v.generation);
    v.active = true;
    v.loop = loop;
    v.startedAt = ++claims_;
    return chosen;
}

SoundHandle VoiceTable::handle(int slot) const {
    return makeHandle(voices_[slot].generation, static_cast<unsigned>(slot) + 1);
}

int VoiceTable::find(SoundHandle h) const {
    const unsigned code = h & kSlotMask;
    // Code 255 fails here as well, since size() is at most 254.
    if (code == 0 || code > static_cast<unsigned>(size())) return -1;
    const int slot = static_cast<int>(code) - 1;
    const Voice& v = voices_[slot];
    if (!v.active || v.generation != (h >> kSlotBits)) return -1;
    return slot;
}

void VoiceTable::release(int slot) { voices_[slot].active = false; }

void VoiceTable::releaseAll() {
    for (Voice& v : voices_) v.active = false;
}

SoundHandle VoiceTable::silentHandle() {
    silentGeneration_ = nextGeneration(silentGeneration_);
    return makeHandle(silentGeneration_, kSilentCode);
}

float clampUnit(float v) {
    if (!(v > 0.0f)) return 0.0f;  // NaN too
    return std::min(v, 1.0f);
}

}  // namespace eng
