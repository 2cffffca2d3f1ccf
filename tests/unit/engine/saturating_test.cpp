// Adding to saved counters and balances stops at the int limits.

#include <gtest/gtest.h>

#include <limits>

#include "platform/engine/saturating.h"

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(Saturating, AddAndSubtractStopAtTheIntLimits) {
    struct Case {
        int a, b, sum, difference;
    };
    const Case cases[] = {
        {2, 3, 5, -1},
        {kMax, 1, kMax, kMax - 1},
        {kMax, kMax, kMax, 0},
        {kMax - 1, 1, kMax, kMax - 2},
        {kMin, -1, kMin, kMin + 1},
        {kMin, 1, kMin + 1, kMin},
        {kMin, kMin, kMin, 0},
        {kMax, kMin, -1, kMax},
        {0, kMin, kMin, kMax}, // -kMin does not fit: the payment of a price of kMin
        {-1, kMax, kMax - 1, kMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        EXPECT_EQ(engine::saturatingAdd(c.a, c.b), c.sum);
        EXPECT_EQ(engine::saturatingSub(c.a, c.b), c.difference);
    }
}

} // namespace
