#pragma once

#include <cstdint>

namespace engine {

// Seedable random numbers (SplitMix64), the same sequence on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed = 20261223) : state_(seed) {}
    void seed(std::uint64_t s) { state_ = s; }
    std::uint64_t next();
    // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // A float in [min, max].
    float range(float min, float max);

private:
    std::uint64_t state_;
};

} // namespace engine
