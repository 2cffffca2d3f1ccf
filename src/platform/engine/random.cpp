/*
 * Each draw advances one 64-bit state, which both range functions share, so a call to either
 * shifts later results; an empty integer range returns early and draws nothing.
 */
#include "platform/engine/random.h"

namespace engine {

std::uint64_t Random::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Redraws values past the last whole multiple of span, which would favour low results; for
    // span 10, the top six values.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t v;
    do v = next(); while (v >= limit);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(v % span));
}

float Random::range(float min, float max) {
    // Keeps 53 bits, all a double holds exactly, so u stays below 1.
    const double u = static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
    return static_cast<float>(min + (max - min) * u);
}

} // namespace engine
