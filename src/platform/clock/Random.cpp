// Random: xorshift128+ seeded through splitmix64, with exact integer ranges.
#include "platform/clock/Random.h"

#include <glm/geometric.hpp>

namespace clocks {

namespace {
// Expands one seed into two 64-bit words and steps them to make 32-bit draws, which the other
// methods map to ranges, fractions and points. They share that state, so each result depends on
// the calls made since Seed.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    state_[0] = SplitMix(x);
    state_[1] = SplitMix(x);
    // Two zero words would step to zero forever.
    if (state_[0] == 0 && state_[1] == 0) state_[1] = 1;
}

uint32_t Random::NextU32() {
    uint64_t s1 = state_[0];
    const uint64_t s0 = state_[1];
    state_[0] = s0;
    s1 ^= s1 << 23;
    state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return static_cast<uint32_t>((state_[1] + s0) >> 32);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first, as max - min can overflow an int. For a span of 6, draws from 4294967292 up
    // are rejected.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection keeps every value equally likely.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    do {
        r = NextU32();
    } while (r >= limit);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::value() {
    // A float holds 24 bits exactly, so the largest draw gives exactly 1.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float min, float max) {
    return min + (max - min) * value();
}

glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        const glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        // About 52% of the cube's points pass.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace clocks
