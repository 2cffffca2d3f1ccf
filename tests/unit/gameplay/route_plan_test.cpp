// The autopilot's route plan and controllers, on hand-made routes.

#include <cmath>

#include <gtest/gtest.h>

#include "gameplay/autopilot.h"

using gameplay::DrivingStyle;
using gameplay::RoutePlan;
using gameplay::RouteWaypoint;
using engine::Vec2;

namespace {

std::vector<RouteWaypoint> route(std::initializer_list<std::pair<float, float>> pts) {
    std::vector<RouteWaypoint> out;
    for (auto [x, z] : pts) out.push_back({{x, 0, z}, 0});
    return out;
}

// A right-angle corner rounded with radius 15, as the scene generator writes routes.
std::vector<RouteWaypoint> cornerRoute() {
    std::vector<RouteWaypoint> out = route({{0, 0}, {0, 85}});
    for (int k = 1; k < 12; ++k) {
        const float a = static_cast<float>(k) / 12 * engine::kPi / 2;
        out.push_back({{15 - 15 * std::cos(a), 0, 85 + 15 * std::sin(a)}, 0});
    }
    for (auto& w : route({{15, 100}, {200, 100}})) out.push_back(w);
    return out;
}

} // namespace

TEST(RoutePlan, MeasuresAndExtendsPastTheEnd) {
    RoutePlan plan(route({{0, 0}, {0, 30}, {40, 30}}), DrivingStyle{}, 80);
    EXPECT_FLOAT_EQ(plan.length(), 70);
    const Vec2 mid = plan.pointAt(45);
    EXPECT_NEAR(mid.x, 15, 1e-4);
    EXPECT_NEAR(mid.y, 30, 1e-4);
    const Vec2 past = plan.pointAt(80); // beyond the end along the last segment
    EXPECT_NEAR(past.x, 50, 1e-4);
    EXPECT_NEAR(past.y, 30, 1e-4);
}

TEST(RoutePlan, ProjectionKeepsProgressOnTheRightLeg) {
    // A hairpin: the two legs run side by side 10 m apart.
    RoutePlan plan(route({{0, 0}, {0, 100}, {10, 100}, {10, 0}}), DrivingStyle{}, 80);
    std::size_t seg = 0;
    float lateral = 0;
    const float s = plan.project({4, 50}, seg, &lateral); // nearer the first leg
    EXPECT_NEAR(s, 50, 1e-3);
    EXPECT_NEAR(lateral, 4, 1e-3);
    // On the way back the vehicle is found on the second leg...
    const float s2 = plan.project({10.5f, 60}, seg, &lateral);
    EXPECT_NEAR(s2, 100 + 10 + 40, 1e-3);
    // ...and progress never jumps back to the first leg, however near it is.
    EXPECT_GE(plan.project({1, 50}, seg), 100);
}

TEST(RoutePlan, SlowsForCornersAndStopsAtTheEnd) {
    DrivingStyle style;
    RoutePlan plan(cornerRoute(), style, 80);
    const float cruise = style.cruiseKmh / 3.6f;
    EXPECT_NEAR(plan.targetSpeed(10), cruise, 1e-3);             // long straight ahead of the corner... far enough
    const float inCorner = plan.targetSpeed(92);                  // on the arc
    EXPECT_LT(inCorner, std::sqrt(style.lateralAccel * 15) * 1.05f);
    EXPECT_GT(inCorner, std::sqrt(style.lateralAccel * 15) * 0.8f);
    // Braking before the corner never asks for more than the plan's deceleration.
    for (float s = 20; s < 85; s += 5) {
        const float v = plan.targetSpeed(s), next = plan.targetSpeed(s + 5);
        EXPECT_LE(v * v - next * next, 2 * style.brakingDecel * 5 + 1e-2) << "at " << s;
    }
    EXPECT_FLOAT_EQ(plan.targetSpeed(plan.length()), 0);
    EXPECT_LT(plan.targetSpeed(plan.length() - 2), 3.1f);
}

TEST(RoutePlan, KeepsTheCruiseBelowTheVehiclesTopSpeed) {
    RoutePlan plan(route({{0, 0}, {0, 1000}}), DrivingStyle{}, 40);
    EXPECT_NEAR(plan.targetSpeed(100), 0.85f * 40 / 3.6f, 1e-3);
}

TEST(RoutePlan, NamedSlowWaypointLimitsItsSegment) {
    auto r = route({{0, 0}, {0, 100}, {0, 130}, {0, 300}});
    r[1].maxKmh = 18;
    DrivingStyle style;
    RoutePlan plan(r, style, 80);
    EXPECT_NEAR(plan.targetSpeed(115), 18 / 3.6f, 1e-3);
    EXPECT_LT(plan.targetSpeed(99.5f), 18 / 3.6f + 0.3f); // already slow on arrival
    EXPECT_GT(plan.targetSpeed(200), 18 / 3.6f + 1);   // free again after it
}

TEST(RouteNames, SpeedLimitFromWaypointName) {
    EXPECT_FLOAT_EQ(gameplay::speedLimitInName("P07 slow 20"), 20);
    EXPECT_FLOAT_EQ(gameplay::speedLimitInName("P07 slow 12.5"), 12.5f);
    EXPECT_FLOAT_EQ(gameplay::speedLimitInName("P07"), 0);
    EXPECT_FLOAT_EQ(gameplay::speedLimitInName("P07 slow"), 0);
    EXPECT_FLOAT_EQ(gameplay::speedLimitInName("P07 slow -5"), 0);
}

TEST(PurePursuit, SteersTowardsTheTarget) {
    const Vec2 rear{0, 0}, north{0, 1};
    EXPECT_FLOAT_EQ(gameplay::pursuitSteer(rear, north, {0, 10}, 5, 30), 0);
    const float right = gameplay::pursuitSteer(rear, north, {3, 10}, 5, 30);
    const float left = gameplay::pursuitSteer(rear, north, {-3, 10}, 5, 30);
    EXPECT_GT(right, 0);
    EXPECT_FLOAT_EQ(left, -right);
    // The arc through the target: tan(delta) = 2 L sin(alpha) / ld.
    const float ld = std::sqrt(9.0f + 100.0f);
    const float delta = std::atan(2 * 5 * (3 / ld) / ld) * engine::kRad2Deg;
    EXPECT_NEAR(right, delta / 30, 1e-4);
    // A target behind and to the side asks for full lock.
    EXPECT_FLOAT_EQ(gameplay::pursuitSteer(rear, north, {5, -1}, 5, 30), 1);
    // Facing east, a target to the south is on the right.
    EXPECT_GT(gameplay::pursuitSteer(rear, {1, 0}, {10, -3}, 5, 30), 0);
}

TEST(SpeedControl, ThrottleBelowBrakeAbove) {
    EXPECT_GT(gameplay::speedControl(5, 10).throttle, 0.9f);
    EXPECT_FLOAT_EQ(gameplay::speedControl(5, 10).brake, 0);
    const auto over = gameplay::speedControl(10, 5);
    EXPECT_FLOAT_EQ(over.throttle, 0);
    EXPECT_GT(over.brake, 0.5f);
    const auto near = gameplay::speedControl(10, 9.6f); // a little fast: coast
    EXPECT_FLOAT_EQ(near.throttle, 0);
    EXPECT_FLOAT_EQ(near.brake, 0);
}
