#include "engine/base/Random.h"

namespace eng {

namespace {

uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Keeps the effects stream apart from the game's for the same seed.
constexpr uint64_t kEffectsSalt = 0x5DEECE66DA3F1C27ull;

}  // namespace

void Random::seed_(uint64_t s) {
    uint64_t x = s;
    state_[0] = splitmix64(x);
    state_[1] = splitmix64(x);
    if (state_[0] == 0 && state_[1] == 0) state_[1] = 1;  // the all-zero state is a fixed point
}

// xoroshiro128+; the high 32 bits are the well-mixed part of its output.
uint32_t Random::next() {
    const uint64_t s0 = state_[0];
    uint64_t s1 = state_[1];
    const uint64_t result = s0 + s1;
    s1 ^= s0;
    state_[0] = rotl(s0, 24) ^ s1 ^ (s1 << 16);
    state_[1] = rotl(s1, 37);
    return static_cast<uint32_t>(result >> 32);
}

Random& gameRandom() {
    static Random r(1);
    return r;
}

Random& effectsRandom() {
    static Random r(1 ^ kEffectsSalt);
    return r;
}

void seedRandom(uint64_t seed) {
    gameRandom().seed(seed);
    effectsRandom().seed(seed ^ kEffectsSalt);
}

}  // namespace eng
