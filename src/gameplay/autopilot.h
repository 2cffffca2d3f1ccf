#pragma once

// The mission bot behind the `autopilot` command of scenario scripts. It
// plays the current mission the way a player would: skips or waits out the
// cut-scene, presses Drive, follows the level's route with a pure-pursuit
// steering controller and a speed plan that slows for corners, stops when
// the vehicle is held at a gate check, copies the code shown on the keypad
// and confirms it, drives on when released, and stops in the parking bay
// until the mission is won. It sees the scene as a player does (panels,
// texts, buttons it can press, the vehicle) plus the level's route: the
// level root's child "Route", whose children in order are the waypoints. A
// waypoint named "P07 slow 20" asks for at most 20 km/h around it; the last
// one is where to stop.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/input.h"
#include "platform/engine/math.h"
#include "platform/runner/autopilot.h"

namespace engine {
class Engine;
class GameObject;
} // namespace engine

namespace gameplay {

struct RouteWaypoint {
    engine::Vec3 position;
    float maxKmh = 0; // 0: no limit of its own
};

// The waypoints under `level`'s child "Route", in order. Empty with `error`
// set when there is no route or it has fewer than two waypoints.
std::vector<RouteWaypoint> readRoute(const engine::GameObject& level, std::string& error);

// A waypoint's own speed limit from its name ("... slow 20"), 0 when none.
float speedLimitInName(const std::string& name);

// How the bot drives: a route on the ground plane with its speed plan.
struct DrivingStyle {
    float cruiseKmh = 50;        // on straights
    float lateralAccel = 2.8f;   // m/s^2 allowed in corners
    float brakingDecel = 2.2f;   // m/s^2 the plan brakes with before a corner or the stop
    float minLookahead = 6;      // metres
    float maxLookahead = 16;
    float lookaheadPerSpeed = 0.55f; // metres per m/s
};

class RoutePlan {
public:
    RoutePlan() = default;
    RoutePlan(const std::vector<RouteWaypoint>& waypoints, const DrivingStyle& style, float topSpeedKmh);

    bool empty() const { return points_.size() < 2; }
    float length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }
    std::size_t size() const { return points_.size(); }

    // The point `s` metres along the route (beyond the end: along the last
    // segment's direction, so steering stays steady at the stop).
    engine::Vec2 pointAt(float s) const;
    // Distance along the route of the closest point to `p`, searching from
    // segment `fromSegment` a few segments on (progress never jumps back).
    // `lateral` gets the distance from the route.
    float project(engine::Vec2 p, std::size_t& fromSegment, float* lateral = nullptr) const;
    // The fastest speed (m/s) at `s` that still lets the vehicle slow down for
    // every corner, slow zone and the stop ahead.
    float targetSpeed(float s) const;
    // Index of the waypoint at or just behind `s`.
    std::size_t waypointAt(float s) const;

private:
    std::vector<engine::Vec2> points_;
    std::vector<float> cumulative_;
    std::vector<float> limit_;   // m/s at each waypoint, braking for what lies ahead
    std::vector<float> segment_; // m/s on the segment from each waypoint to the next
    float decel_ = 2.2f;
};

// Pure pursuit: the steering input (-1 left .. 1 right) that turns a vehicle
// at `rearAxle` heading `forward` (unit, ground plane) onto an arc through
// `target`, for a wheelbase and the steering reach (degrees) at this speed.
float pursuitSteer(engine::Vec2 rearAxle, engine::Vec2 forward, engine::Vec2 target, float wheelbase,
                   float reachDegrees);

// Throttle and brake that bring speed `v` to `target` (m/s).
engine::DriveInput speedControl(float v, float target);

// Makes the bot for the loaded scene; null with `whyNot` when the scene has
// no mission to play.
std::unique_ptr<runner::Autopilot> makeMissionAutopilot(engine::Engine& engine, std::string& whyNot);
// The same, driving in another style (a slower or bolder driver).
std::unique_ptr<runner::Autopilot> makeMissionAutopilot(engine::Engine& engine, std::string& whyNot,
                                                        const DrivingStyle& style);

// Installs the bot as the runner's autopilot of `engine`.
void installAutopilot(engine::Engine& engine);

} // namespace gameplay
