#pragma once

// Arithmetic on counters and balances kept in the save store. A saved value
// may sit at the int limits (an old save, a hand-edited store); adding to it
// stops at the limit instead of wrapping round to the other end.

#include <limits>

namespace engine {

// `v` brought into the int range: the nearer limit when it lies outside.
constexpr int clampToInt(long long v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

constexpr int saturatingAdd(int a, int b) { return clampToInt(static_cast<long long>(a) + b); }
constexpr int saturatingSub(int a, int b) { return clampToInt(static_cast<long long>(a) - b); }

} // namespace engine
