/*
 * Moves an object along waypoints with a small state machine. Update() uses up any pause, turns
 * the remaining game time into a distance and hands it to travel(), which may pass several
 * waypoints in one frame and then lets face() set the yaw. Both path sources are read through
 * pointCount() and point(), so the movement code does not care which is in use.
 */
#include "platform/paths/waypoint_follower.h"

#include <cmath>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"

namespace paths {

using engine::Vec3;

CONVOY_REFLECT(WaypointFollower) {
    r.field("points", &WaypointFollower::points)
        .field("positions", &WaypointFollower::positions)
        .field("speed", &WaypointFollower::speed)
        .field("faceDirection", &WaypointFollower::faceDirection)
        .field("loop", &WaypointFollower::loop)
        .field("startOnAwake", &WaypointFollower::startOnAwake)
        .method("startMoving", &WaypointFollower::startMoving)
        .method("pause", &WaypointFollower::pause)
        .method("stop", &WaypointFollower::stop)
        .computed("isMoving", [](const WaypointFollower& w) { return engine::Json(w.isMoving()); })
        .computed("reachedEnd", [](const WaypointFollower& w) { return engine::Json(w.reachedEnd()); })
        .computed("targetIndex", [](const WaypointFollower& w) { return engine::Json(w.targetIndex()); });
}

namespace {
// Live waypoint objects of the list, in order.
template <class F> void forLivePoints(const std::vector<engine::Ref<engine::GameObject>>& pts, F&& f) {
    // The callback returns true to end the walk early.
    for (const auto& p : pts)
        if (engine::GameObject* o = p.get())
            if (f(*o)) return;
}
} // namespace

std::size_t WaypointFollower::pointCount() const {
    if (points.empty()) return positions.size();
    std::size_t n = 0;
    forLivePoints(points, [&](engine::GameObject&) { ++n; return false; });
    return n;
}

// With waypoint objects, `i` counts live ones only: if the first of three is destroyed, index 0 is
// the second. An index past the end gives the zero vector.
Vec3 WaypointFollower::point(std::size_t i) const {
    if (points.empty()) return i < positions.size() ? positions[i] : Vec3{};
    Vec3 out{};
    std::size_t k = 0;
    forLivePoints(points, [&](engine::GameObject& o) {
        if (k++ != i) return false;
        out = o.transform().position();
        return true;
    });
    return out;
}

void WaypointFollower::Start() {
    if (startOnAwake) startMoving();
}

void WaypointFollower::startMoving() {
    if (pointCount() == 0) {
        engine().log().warning("WaypointFollower on " + gameObject().path() + " has no waypoints; it stays where it is");
        // An empty path counts as finished, so reachedEnd() is true and a later call starts from
        // the first waypoint.
        state_ = State::Finished;
        return;
    }
    // From idle or paused the target is kept, so the object carries on where it left off.
    if (state_ == State::Finished) target_ = 0;
    pauseLeft_ = 0;
    state_ = State::Moving;
}

void WaypointFollower::pause(float seconds) {
    if (state_ != State::Moving && state_ != State::Paused) return;
    if (!std::isfinite(seconds) || seconds < 0) {
        engine().log().warning("WaypointFollower on " + gameObject().path() + ": pause of " + std::to_string(seconds) +
                               " s is not a valid time; 0 is used");
        seconds = 0;
    }
    state_ = State::Paused;
    pauseLeft_ = seconds;
}

void WaypointFollower::stop() {
    // Staying finished lets startMoving() still start over from the first waypoint.
    if (state_ == State::Finished) return;
    state_ = State::Idle;
    pauseLeft_ = 0;
}

void WaypointFollower::Update() {
    double dt = engine().time().deltaTime;
    if (state_ == State::Paused) {
        pauseLeft_ -= dt;
        // The small tolerance absorbs rounding left by repeated subtraction. With 0.01 s left and
        // a 0.03 s frame, pauseLeft_ becomes -0.02 and 0.02 s of movement remain.
        if (pauseLeft_ > 1e-9) return;
        dt = -pauseLeft_; // the rest of the frame is spent moving again
        pauseLeft_ = 0;
        state_ = State::Moving;
    }
    if (state_ != State::Moving) return;
    // The negated comparison also catches NaN. The state stays Moving, so movement resumes once
    // the speed is valid.
    if (!(speed > 0) || !std::isfinite(speed)) return;
    travel(static_cast<float>(speed * dt));
}

// Spends the distance leg by leg. With 2.5 to go and the target 1 away, it reaches that waypoint
// and goes 1.5 towards the next, so the speed does not depend on the frame rate.
void WaypointFollower::travel(float distance) {
    const std::size_t n = pointCount();
    if (n == 0) {
        state_ = State::Finished;
        return;
    }
    engine::Transform& tr = transform();
    Vec3 pos = tr.position();
    Vec3 heading{};
    float lap = 0; // distance covered since the path last started over
    while (distance > 0) {
        if (target_ >= n) target_ = 0; // waypoints went away under it
        const Vec3 goal = point(target_);
        const Vec3 delta = goal - pos;
        const float len = delta.length();
        if (len > distance) {
            heading = delta / len;
            pos += heading * distance;
            break;
        }
        // A leg of almost no length keeps the previous heading, which also avoids dividing by
        // zero.
        if (len > 1e-6f) heading = delta / len;
        pos = goal;
        distance -= len;
        lap += len;
        if (++target_ < n) continue;
        if (!loop) {
            state_ = State::Finished;
            // Keeps targetIndex() on the last waypoint, not one past it.
            target_ = n - 1;
            break;
        }
        target_ = 0;
        // Without this, looping over waypoints that share one spot would use up no distance and
        // never end.
        if (lap <= 1e-6f) break; // a looped path of no length: nowhere to go
        lap = 0;
    }
    tr.setPosition(pos);
    if (faceDirection) face(heading);
}

void WaypointFollower::face(const Vec3& d) {
    if (d.x * d.x + d.z * d.z < 1e-12f) return; // straight up or down, or not moving: keep the heading
    // Yaw 0 looks along +z, and a direction along +x gives 90 degrees.
    const float yaw = std::atan2(d.x, d.z) * engine::kRad2Deg;
    engine::Transform& tr = transform();
    const Vec3 e = tr.eulerAngles();
    tr.setEulerAngles({e.x, yaw, e.z});
}

void registerTypes() { engine::registerClasses<WaypointFollower>(); }

} // namespace paths
