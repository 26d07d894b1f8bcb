// Seedable uniform 32-bit random source. The game's only source of randomness is gameRandom();
// engine effects (particles) draw from effectsRandom() so the game's sequence of values never
// depends on what is drawn.
#pragma once

#include <cstdint>

namespace eng {

class Random {
public:
    explicit Random(uint64_t seed = 1) { seed_(seed); }
    void seed(uint64_t s) { seed_(s); }
    // Uniform over [0, 4294967295].
    uint32_t next();
    // Uniform float in [0, 1).
    float nextFloat() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    // Uniform float in [-1, 1), as particle variances use it.
    float nextSigned() { return nextFloat() * 2.0f - 1.0f; }

private:
    void seed_(uint64_t s);
    uint64_t state_[2] = {0, 0};
};

Random& gameRandom();
Random& effectsRandom();
// Seeds both streams (the runner's --seed N).
void seedRandom(uint64_t seed);

}  // namespace eng
