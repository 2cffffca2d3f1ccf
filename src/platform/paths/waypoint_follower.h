#pragma once

#include <cstddef>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace paths {

// Moves its object along a path of waypoints at a steady speed, in game time,
// once startMoving() is called (or from its first frame with startOnAwake).
// The path is `points` (waypoint objects, read where they are each frame) when
// that list is not empty, otherwise `positions` (fixed world positions). The
// object heads for the first waypoint from wherever it stands; at the last one
// it stops, or with `loop` heads for the first again.
class WaypointFollower : public engine::Component {
    CONVOY_COMPONENT(WaypointFollower)

public:
    // Configured fields
    std::vector<engine::Ref<engine::GameObject>> points; // destroyed waypoints are skipped
    std::vector<engine::Vec3> positions;
    float speed = 5.0f;        // metres per second of game time
    bool faceDirection = true; // turn (yaw only) to face the way it travels
    bool loop = false;
    bool startOnAwake = false;

    // Starts or resumes following. While moving: nothing. While paused:
    // resumes at once. After the end: starts over from the first waypoint.
    void startMoving();
    // Holds still for `seconds` of game time, then moves on by itself.
    // Only while moving or paused (a second pause replaces the first's time).
    void pause(float seconds);
    // Stops where it is; startMoving() carries on towards the same waypoint.
    void stop();

    bool isMoving() const { return state_ == State::Moving; }
    bool isPaused() const { return state_ == State::Paused; }
    bool reachedEnd() const { return state_ == State::Finished; }
    // The waypoint it heads for (or would head for next).
    std::size_t targetIndex() const { return target_; }
    std::size_t pointCount() const;
    // World position of waypoint `i` of the path in use.
    engine::Vec3 point(std::size_t i) const;

    void Start() override;
    void Update() override;

private:
    enum class State { Idle, Moving, Paused, Finished };
    void travel(float distance);
    void face(const engine::Vec3& direction);

    State state_ = State::Idle;
    std::size_t target_ = 0;
    double pauseLeft_ = 0;
};

void registerTypes();

} // namespace paths
