/*
 * Plays a mission from start panel to win panel as a state machine that is stepped by the engine
 * runner. Waypoint objects become a RoutePlan, which holds distances and speed limits along a flat
 * polyline. While driving, each step projects the vehicle onto that plan, then turns a point ahead
 * into steering and a target speed into throttle or brake. MissionBot keeps the plan, the progress
 * along it and its timers between steps, so the plan must be built by beginDriving() before the
 * driving phase runs. Win and loss panels are checked ahead of the phase code, so they can end the
 * mission in whichever phase it is.
 */
#include "gameplay/autopilot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/prefs.h"
#include "core/saved_keys.h"
#include "gameplay/play_ui.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/engine/ui.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/car_controller.h"

namespace gameplay {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// ---- route -------------------------------------------------------------------------

float speedLimitInName(const std::string& name) {
    // The spaces on both sides are part of the match: "P07 slow 20" matches at index 3 and parsing
    // starts at "20", while a name that begins with "slow" gives no limit.
    const std::string key = " slow ";
    const std::size_t at = name.find(key);
    if (at == std::string::npos) return 0;
    const char* p = name.c_str() + at + key.size();
    char* end = nullptr;
    const float v = std::strtof(p, &end);
    // Text without a number, zero, negative values and infinities all become 0, which the plan
    // reads as no limit. Text after the number is ignored.
    if (end == p || !std::isfinite(v) || v <= 0) return 0;
    return v;
}

// Takes the direct children in their stored order. A route that is too short is emptied before
// returning, so callers need only test for an empty result; `error` is left alone on success.
std::vector<RouteWaypoint> readRoute(const GameObject& level, std::string& error) {
    std::vector<RouteWaypoint> out;
    const GameObject* route = level.findChild("Route");
    if (!route) {
        error = level.path() + " has no child \"Route\" to follow";
        return out;
    }
    for (const auto& c : route->children()) {
        RouteWaypoint w;
        w.position = c->transform().position();
        w.maxKmh = speedLimitInName(c->name());
        out.push_back(w);
    }
    if (out.size() < 2) {
        error = route->path() + " has " + std::to_string(out.size()) + " waypoints; a route needs at least 2";
        out.clear();
    }
    return out;
}

namespace {

// Distance past a waypoint over which targetSpeed() still applies that waypoint's own limit.
constexpr float kBendHoldMetres = 3.0f;

float len(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
Vec2 sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 mul(Vec2 a, float s) { return {a.x * s, a.y * s}; }
float dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// Drops the height, so the y of a Vec2 in this code is the world z.
Vec2 ground(const Vec3& v) { return {v.x, v.z}; }

} // namespace

// Merges coinciding points, measures the route, gives each point and segment a local limit, then
// walks backwards so that every limit can be reached by braking. The floor on the deceleration
// keeps the braking formula meaningful for a zero or negative style value.
RoutePlan::RoutePlan(const std::vector<RouteWaypoint>& waypoints, const DrivingStyle& style, float topSpeedKmh)
    : decel_(std::max(style.brakingDecel, 0.1f)) {
    std::vector<float> named;
    for (const auto& w : waypoints) {
        const Vec2 p = ground(w.position);
        // Points less than a millimetre apart are merged, because a zero-length segment would make
        // the bend calculation below divide by zero. The stricter named limit survives: 0 and 20
        // give 20, 30 and 20 give 20. Waypoint indices therefore count merged points, not the
        // children of the route.
        if (!points_.empty() && len(sub(p, points_.back())) < 1e-3f) {
            if (w.maxKmh > 0) named.back() = named.back() > 0 ? std::min(named.back(), w.maxKmh) : w.maxKmh;
            continue;
        }
        points_.push_back(p);
        named.push_back(w.maxKmh);
    }
    const std::size_t n = points_.size();
    cumulative_.assign(n, 0.0f);
    for (std::size_t i = 1; i < n; ++i) cumulative_[i] = cumulative_[i - 1] + len(sub(points_[i], points_[i - 1]));
    // With fewer than two points limit_ and segment_ stay empty; targetSpeed() tests for this
    // before it indexes them.
    if (n < 2) return;

    // Stays at 85% of the vehicle's top speed or below, then converts km/h to m/s. With a cruise
    // of 50, a top speed of 50 gives 42.5 km/h (11.8 m/s), and a top speed of 100 leaves 50 km/h
    // (13.9 m/s).
    const float cruise = std::min(style.cruiseKmh, 0.85f * std::max(topSpeedKmh, 10.0f)) / 3.6f;
    // How fast each waypoint may be passed for the bend there.
    std::vector<float> bend(n, cruise);
    // The bend is treated as an arc whose length is the shorter adjoining segment, capped by
    // maxLookahead, so radius = length / angle and speed = sqrt(acceleration * radius). With the
    // default style, a 90 degree turn between 20 m and 30 m segments uses 16 m: radius 10.2 m,
    // speed 5.3 m/s or about 19 km/h. The first and last points have no bend.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const Vec2 a = sub(points_[i], points_[i - 1]);
        const Vec2 b = sub(points_[i + 1], points_[i]);
        const float la = len(a), lb = len(b);
        // Rounding can push the cosine slightly outside -1..1, where acos would return NaN.
        const float c = std::clamp(dot2(a, b) / (la * lb), -1.0f, 1.0f);
        const float angle = std::acos(c);
        // About 1.1 degrees or less counts as straight, which also keeps the division below away
        // from zero.
        if (angle < 0.02f) continue;
        const float radius = std::min({la, lb, style.maxLookahead}) / angle;
        bend[i] = std::min(cruise, std::sqrt(std::max(style.lateralAccel, 0.1f) * radius));
    }
    // Segment i runs from waypoint i to i + 1; a "slow" name limits the
    // segment that starts at its waypoint.
    segment_.assign(n - 1, cruise);
    // A named limit can only lower the speed, not raise it above cruise. The last waypoint starts
    // no segment, so a limit in its name has no effect here.
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (named[i] > 0) segment_[i] = std::min(cruise, named[i] / 3.6f);
    // Each waypoint: its bend and the segments either side.
    limit_.assign(n, cruise);
    // Taking the slower of both neighbouring segments means the vehicle has already slowed when it
    // enters a slow zone and does not speed up before the zone's end.
    for (std::size_t i = 0; i < n; ++i) {
        float v = bend[i];
        if (i > 0) v = std::min(v, segment_[i - 1]);
        if (i + 1 < n) v = std::min(v, segment_[i]);
        limit_[i] = v;
    }
    limit_[n - 1] = 0; // the stop
    // Works from the stop towards the start because each limit depends on the finished one ahead,
    // using v^2 = next^2 + 2 * decel * distance. A waypoint 10 m before the stop gets at most
    // sqrt(2 * 2.2 * 10) = 6.6 m/s with the default braking. The decrement inside the condition
    // lets the unsigned index reach 0 without wrapping in the body.
    for (std::size_t i = n - 1; i-- > 0;) {
        const float d = cumulative_[i + 1] - cumulative_[i];
        limit_[i] = std::min(limit_[i], std::sqrt(limit_[i + 1] * limit_[i + 1] + 2 * decel_ * d));
    }
}

Vec2 RoutePlan::pointAt(float s) const {
    if (points_.empty()) return {};
    if (points_.size() == 1 || s <= 0) return points_.front();
    const std::size_t n = points_.size();
    if (s >= cumulative_.back()) {
        const Vec2 dir = sub(points_[n - 1], points_[n - 2]);
        const float l = len(dir);
        return l > 0 ? add(points_[n - 1], mul(dir, (s - cumulative_.back()) / l)) : points_[n - 1];
    }
    // upper_bound finds the first waypoint beyond s, so the one before it starts the segment. With
    // distances 0, 10, 25 and s = 12 it finds index 2, giving k = 1 and t = 2/15. The early
    // returns above ensure that both k and k + 1 exist.
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), s);
    const std::size_t k = static_cast<std::size_t>(it - cumulative_.begin()) - 1;
    const float seg = cumulative_[k + 1] - cumulative_[k];
    const float t = seg > 0 ? (s - cumulative_[k]) / seg : 0;
    return add(points_[k], mul(sub(points_[k + 1], points_[k]), t));
}

// A negative distance gives 0, and a distance past the end gives the last waypoint's index.
std::size_t RoutePlan::waypointAt(float s) const {
    if (cumulative_.empty()) return 0;
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), s);
    return it == cumulative_.begin() ? 0 : static_cast<std::size_t>(it - cumulative_.begin()) - 1;
}

// Finds the nearest point within a window of segments and writes the winner back to `fromSegment`,
// so a caller has to pass the same variable on each call to keep its place.
float RoutePlan::project(Vec2 p, std::size_t& fromSegment, float* lateral) const {
    if (points_.size() < 2) {
        if (lateral) *lateral = points_.empty() ? 0 : len(sub(p, points_.front()));
        return 0;
    }
    const std::size_t segments = points_.size() - 1;
    // The window runs from one segment behind to eleven ahead: from segment 5 it covers 4 to 16.
    // This stops a route that crosses or passes close to itself from pulling progress onto a
    // distant stretch.
    const std::size_t first = fromSegment > 0 ? fromSegment - 1 : 0;
    const std::size_t last = std::min(segments, fromSegment + 12);
    float best = std::numeric_limits<float>::max();
    float bestS = 0;
    std::size_t bestSeg = fromSegment;
    for (std::size_t k = first; k < last; ++k) {
        const Vec2 a = points_[k];
        const Vec2 ab = sub(points_[k + 1], a);
        const float l2 = dot2(ab, ab);
        float t = l2 > 0 ? dot2(sub(p, a), ab) / l2 : 0;
        const bool lastSegment = k + 1 == segments;
        t = std::max(t, 0.0f);
        // On the last segment t may exceed 1, so the returned distance can run past the route's
        // end, while the lateral distance is still measured to the end point. Two metres beyond a
        // 10 m last segment, t is 1.2, the result is length + 2 and lateral is 2.
        if (!lastSegment) t = std::min(t, 1.0f);
        const Vec2 q = add(a, mul(ab, std::min(t, 1.0f)));
        const float d = len(sub(p, q));
        // The small margin makes ties go to the earlier segment, so rounding does not flip the
        // choice at a shared corner.
        if (d < best - 1e-4f) {
            best = d;
            bestS = cumulative_[k] + t * std::sqrt(l2);
            bestSeg = k;
        }
    }
    fromSegment = bestSeg;
    if (lateral) *lateral = best;
    return bestS;
}

// Combines the segment's own limit with the speed from which the vehicle can still brake to the
// next waypoint's limit. One waypoint of foresight is enough because limit_ already accounts for
// everything after it. Ten metres before a 5.3 m/s bend, the default braking allows about 8.5 m/s.
float RoutePlan::targetSpeed(float s) const {
    if (points_.size() < 2) return 0;
    if (s >= cumulative_.back()) return 0;
    std::size_t k = waypointAt(std::max(s, 0.0f));
    k = std::min(k, points_.size() - 2);
    const float toNext = std::max(cumulative_[k + 1] - s, 0.0f);
    float v = std::min(segment_[k], std::sqrt(limit_[k + 1] * limit_[k + 1] + 2 * decel_ * toNext));
    // Just past a waypoint its own limit still holds (through a bend's arc).
    if (s - cumulative_[k] < kBendHoldMetres) v = std::min(v, limit_[k]);
    return v;
}

// Takes the angle alpha between the heading and the target, and steers the wheels by atan(2 *
// wheelbase * sin(alpha) / distance). For a wheelbase of 3 m and a target 10 m away, 30 degrees to
// the right, that is 16.7 degrees; with a reach of 35 degrees the input is about 0.48.
float pursuitSteer(Vec2 rearAxle, Vec2 forward, Vec2 target, float wheelbase, float reachDegrees) {
    const Vec2 d = sub(target, rearAxle);
    const float ld = len(d);
    // A target on top of the axle has no direction. The negated comparison also rejects a NaN
    // reach.
    if (ld < 1e-3f || !(reachDegrees > 0)) return 0;
    // Heading along +z, (0, 1), makes right (1, 0), which is +x, so a positive result steers
    // right.
    const Vec2 right{forward.y, -forward.x};
    const float alpha = std::atan2(dot2(d, right), dot2(d, forward));
    const float delta = std::atan(2 * wheelbase * std::sin(alpha) / ld) * engine::kRad2Deg;
    return std::clamp(delta / reachDegrees, -1.0f, 1.0f);
}

// Proportional control with a coasting gap: between 0.3 and 0.8 m/s too fast neither pedal is
// used, so the two do not alternate around the target. Throttle is 0.15 at the target and full
// from about 2.4 m/s below it; 3 m/s too fast gives a brake of 0.42. Because of that residual
// throttle, holding the vehicle at rest is left to hold().
engine::DriveInput speedControl(float v, float target) {
    engine::DriveInput in;
    const float err = target - v;
    if (err > -0.3f) {
        in.throttle = std::clamp(0.15f + 0.35f * err, 0.0f, 1.0f);
    } else if (err < -0.8f) {
        in.brake = std::clamp(0.06f + 0.12f * -err, 0.0f, 1.0f);
    }
    return in;
}

// ---- the bot -------------------------------------------------------------------------

namespace {

constexpr double kReadObjectiveSeconds = 0.5; // looks at the objective before pressing Drive
constexpr double kKeyGapSeconds = 0.2;        // between two key presses
constexpr double kRefusedAfterSeconds = 1.4;  // panel still fully open this long after OK: refused
// Limits the wait for the keypad to open and, added to kRefusedAfterSeconds, the wait for release
// after OK.
constexpr double kReleaseTimeoutSeconds = 6.0;
constexpr int kMaxCodeAttempts = 3;
// Longest time without gaining more than a metre of route.
constexpr double kStuckSeconds = 8.0;
constexpr float kOffRouteMetres = 15.0f;
// Longest wait in the bay for the win panel.
constexpr double kParkTimeoutSeconds = 12.0;
// Longest time the vehicle may be held with neither the keypad nor the pause panel showing.
constexpr double kHeldTimeoutSeconds = 6.0;
// Compared with real time, not with the game time used for the other limits.
constexpr double kNoControllerSeconds = 15.0;

bool activeObject(const engine::Ref<GameObject>& r) {
    const GameObject* o = r.get();
    return o && o->activeInHierarchy();
}

// Folds missing, hidden, opening and open into one number: 0 means not shown, and about 1 means
// fully open. Driving reacts to a scale above 0, while typing waits until it is practically 1.
float panelScale(const engine::Ref<GameObject>& r) {
    const GameObject* o = r.get();
    if (!o || !o->activeInHierarchy()) return 0;
    const Vec3& s = o->transform().localScale();
    return std::min(s.x, s.y);
}

std::string textOf(const engine::Ref<engine::Text>& t) { return t ? t->text : std::string(); }

// The button a player could press now that calls `method` (with `arg`).
engine::Button* pressableButton(engine::Engine& e, const char* method, const engine::Json& arg = nullptr) {
    engine::Button* found = nullptr;
    e.forEachObject(
        [&](GameObject& o) {
            // The walk carries on over the remaining objects after a hit, so this keeps the first
            // match.
            if (found) return;
            for (const auto& c : o.components()) {
                auto* b = dynamic_cast<engine::Button*>(c.get());
                if (b && !b->destroyPending() && b->boundTo(method, arg) && b->canBePressed()) {
                    found = b;
                    return;
                }
            }
        },
        false);
    return found;
}

std::string fixed1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Holds what has to survive between steps. Normal flow is Start, Drive, Parked, with a detour from
// Drive to Keypad and back at each gate check; success or failure moves to Done, which has no way
// out.
class MissionBot final : public runner::Autopilot {
public:
    explicit MissionBot(const DrivingStyle& style) : style_(style) {}
    Status step(engine::Engine& e, std::string& message) override;

private:
    enum class Phase { Start, Drive, Keypad, Parked, Done };
    // Sub-states of Keypad, in order. A refused code goes from AwaitRelease back to WaitOpen.
    enum class Keys { WaitOpen, Typing, Confirm, AwaitRelease };

    Status fail(engine::Engine& e, std::string& message, std::string why);
    Status startPhase(engine::Engine& e, PlayUI& ui, std::string& message);
    Status drivePhase(engine::Engine& e, PlayUI& ui, std::string& message);
    Status keypadPhase(engine::Engine& e, PlayUI& ui, std::string& message);
    Status parkedPhase(engine::Engine& e, PlayUI& ui, std::string& message);
    bool beginDriving(engine::Engine& e, PlayUI& ui, std::string& why);
    GameObject* vehicleObject(engine::Engine& e);
    std::string where() const;
    std::string lossReason(engine::Engine& e, PlayUI& ui);
    void hold(engine::Engine& e, bool brake);

    Phase phase_ = Phase::Start;
    Keys keys_ = Keys::WaitOpen;
    double now_ = 0;
    // Negative until the objective panel is first seen.
    double objectiveSeen_ = -1;
    double driveStarted_ = 0;
    // Start of the current wait for the keypad to open, or of the stop in the bay.
    double phaseSince_ = 0;
    double nextKey_ = 0;
    double okAt_ = 0;
    // Negative while the vehicle is not being held; drivePhase() clears it as soon as the body
    // moves freely.
    double heldSince_ = -1;
    // Game time of the last real gain in progress, from which the stuck check measures.
    double progressAt_ = 0;
    float bestProgress_ = -1;
    float progress_ = 0;
    // Search position that RoutePlan::project() reads and updates, valid only for the current
    // plan_.
    std::size_t segment_ = 0;
    std::size_t typed_ = 0;
    int attempts_ = 0;
    int level_ = 0;
    std::string code_;
    RoutePlan plan_;
    DrivingStyle style_;
    engine::Ref<GameObject> vehicle_;
    engine::Ref<vehicle::CarController> car_;
    std::uint64_t frames_ = 0;
};

void MissionBot::hold(engine::Engine& e, bool brake) {
    engine::DriveInput in;
    in.brake = brake ? 1.0f : 0.0f;
    e.input().setDrive(in);
}

// Replaces the last drive input, so that the steering and throttle of the previous step are not
// left set, then closes the state machine. Callers return its result directly.
MissionBot::Status MissionBot::fail(engine::Engine& e, std::string& message, std::string why) {
    e.input().setDrive({});
    message = std::move(why);
    e.log().warning("autopilot: " + message);
    phase_ = Phase::Done;
    return Status::Failed;
}

// Reuses the cached vehicle while it is active, otherwise searches by tag and refreshes car_ with
// it. Call this before reading car_, or the controller may belong to an earlier vehicle. Both
// references end up empty when nothing is found.
GameObject* MissionBot::vehicleObject(engine::Engine& e) {
    if (GameObject* v = vehicle_.get())
        if (v->activeInHierarchy()) return v;
    GameObject* v = e.findWithTag("PoliceBus");
    vehicle_ = engine::Ref<GameObject>(v);
    car_ = engine::Ref<vehicle::CarController>(v ? v->getComponent<vehicle::CarController>() : nullptr);
    return v;
}

std::string MissionBot::where() const {
    if (plan_.empty()) return "before setting off";
    return fixed1(progress_) + " m along the " + fixed1(plan_.length()) + " m route (waypoint " +
           std::to_string(plan_.waypointAt(progress_)) + " of " + std::to_string(plan_.size()) + ")";
}

// Infers the cause from the state at game over: an expired clock wins, then the nearest police
// object within 12 m, then a general message. The police case rests on distance between object
// positions, not on a recorded contact.
std::string MissionBot::lossReason(engine::Engine& e, PlayUI& ui) {
    const std::string clock = textOf(ui.TimeText);
    const int running = ui.levelRunning;
    const bool timeUp = running >= 0 && running < static_cast<int>(ui.CheckPointTime.size()) &&
                        ui.CheckPointTime[static_cast<std::size_t>(running)] <= 0;
    if (timeUp) return "the mission was lost: the time ran out (the clock shows " + clock + ") " + where();
    if (GameObject* v = vehicleObject(e)) {
        const Vec3 p = v->transform().position();
        GameObject* nearest = nullptr;
        float best = 1e9f;
        for (GameObject* o : e.findAllWithTag("Police")) {
            const float d = engine::distance(p, o->transform().position());
            if (d < best) {
                best = d;
                nearest = o;
            }
        }
        if (nearest && best < 12)
            return "the mission was lost: the vehicle touched the police object " + nearest->path() + " (" +
                   fixed1(best) + " m from the vehicle's middle) " + where();
    }
    return "the mission was lost (game over with the clock at " + clock + ", no police object near) " + where();
}

MissionBot::Status MissionBot::step(engine::Engine& e, std::string& message) {
    now_ = e.time().time;
    ++frames_;
    if (phase_ == Phase::Done) return Status::Finished;
    PlayUI* ui = PlayUI::instance(e);
    if (!ui) {
        // Until this limit a missing controller is treated as a scene that is still starting.
        if (e.time().realTime > kNoControllerSeconds)
            return fail(e, message, "no mission controller started in scene " + e.sceneName());
        message = "waiting for the mission controller to start";
        return Status::Running;
    }
    // Tested before the loss panel, so a step that finds both active counts as a win.
    if (activeObject(ui->LevelCompletedPanel)) {
        e.input().setDrive({});
        e.log().info("autopilot: mission complete on level " + std::to_string(level_) + " in " +
                     fixed1(now_ - driveStarted_) + " s of driving (the clock shows " + textOf(ui->TimeText) + ")");
        phase_ = Phase::Done;
        return Status::Finished;
    }
    if (activeObject(ui->gameOverPanel)) return fail(e, message, lossReason(e, *ui));
    switch (phase_) {
    case Phase::Start: return startPhase(e, *ui, message);
    case Phase::Drive: return drivePhase(e, *ui, message);
    case Phase::Keypad: return keypadPhase(e, *ui, message);
    case Phase::Parked: return parkedPhase(e, *ui, message);
    case Phase::Done: break;
    }
    return Status::Finished;
}

// Builds a fresh plan for the current level and vehicle and restarts the progress tracking. On
// failure `why` holds the reason and the caller ends the run.
bool MissionBot::beginDriving(engine::Engine& e, PlayUI& ui, std::string& why) {
    GameObject* level = ui.level();
    if (!level) {
        why = "the mission controller has no level to play";
        return false;
    }
    level_ = ui.levelIndex();
    const std::vector<RouteWaypoint> route = readRoute(*level, why);
    if (route.empty()) return false;
    GameObject* v = vehicleObject(e);
    vehicle::CarController* car = car_.get();
    if (!v || !car) {
        why = "no active vehicle tagged \"PoliceBus\" with a car controller";
        return false;
    }
    plan_ = RoutePlan(route, style_, car->maxSpeedKmh);
    // Resetting this before projecting matters: the first search then covers segments 0 to 11 of
    // the new route instead of a position from an older one.
    segment_ = 0;
    progress_ = plan_.project(ground(v->transform().position()), segment_);
    // Starting from the present position and time gives the stuck check a full interval.
    bestProgress_ = progress_;
    progressAt_ = now_;
    e.log().info("autopilot: driving level " + std::to_string(level_) + " with " + v->name() + " (" + car->preset +
                 "): a " + fixed1(plan_.length()) + " m route of " + std::to_string(plan_.size()) + " waypoints");
    return true;
}

MissionBot::Status MissionBot::startPhase(engine::Engine& e, PlayUI& ui, std::string& message) {
    if (activeObject(ui.playPanel)) {
        // The mission is already running (Drive was pressed before the bot took over).
        std::string why;
        if (!beginDriving(e, ui, why)) return fail(e, message, why);
        driveStarted_ = now_;
        phase_ = Phase::Drive;
        return drivePhase(e, ui, message);
    }
    // The first sighting starts the reading delay. After it, a missing Drive button only prolongs
    // the wait and does not fail the run.
    if (activeObject(ui.objectivePanel)) {
        if (objectiveSeen_ < 0) objectiveSeen_ = now_;
        message = "reading the objective";
        if (now_ - objectiveSeen_ < kReadObjectiveSeconds) return Status::Running;
        engine::Button* drive = pressableButton(e, "onClickDriveButton");
        if (!drive) {
            message = "the objective is shown but no Drive button can be pressed";
            return Status::Running;
        }
        drive->press();
        std::string why;
        if (!beginDriving(e, ui, why)) return fail(e, message, why);
        driveStarted_ = now_;
        phase_ = Phase::Drive;
        message = "pressed Drive";
        return Status::Running;
    }
    // The cut-scene plays: skip it once its skip button shows.
    if (frames_ % 6 == 0)
        if (engine::Button* skip = pressableButton(e, "OnClickSkipButton")) {
            e.log().info("autopilot: skipping the cut-scene");
            skip->press();
        }
    message = "waiting for the cut-scene to hand over (or its skip button)";
    return Status::Running;
}

// The order of checks matters: a held vehicle is dealt with before anything judges its progress,
// and arrival is tested before the stuck check, so standing at the end is not reported as being
// stuck.
MissionBot::Status MissionBot::drivePhase(engine::Engine& e, PlayUI& ui, std::string& message) {
    GameObject* v = vehicleObject(e);
    vehicle::CarController* car = car_.get();
    if (!v || !car) return fail(e, message, "the vehicle went away " + where());
    auto* body = v->getComponent<physics::Rigidbody>();
    // A kinematic body is the sign of being held. A vehicle without a Rigidbody is treated as
    // free.
    if (body && body->kinematic()) {
        e.input().setDrive({});
        if (panelScale(ui.dialoguePanel) > 0) {
            e.log().info("autopilot: held at the gate check " + where());
            phase_ = Phase::Keypad;
            keys_ = Keys::WaitOpen;
            phaseSince_ = now_;
            // Each gate check gets its own set of attempts.
            attempts_ = 0;
            heldSince_ = -1;
            message = "held at the gate check";
            return Status::Running;
        }
        if (activeObject(ui.pausePanel)) {
            if (engine::Button* resume = pressableButton(e, "onClickResumeButton")) resume->press();
            message = "the mission is paused: resuming";
            return Status::Running;
        }
        if (heldSince_ < 0) heldSince_ = now_;
        if (now_ - heldSince_ > kHeldTimeoutSeconds)
            return fail(e, message, "the vehicle is held still and no keypad opened " + where());
        message = "the vehicle is held still";
        return Status::Running;
    }
    heldSince_ = -1;

    const engine::Transform& tr = v->transform();
    const Vec2 pos = ground(tr.position());
    Vec2 fwd = ground(tr.forward());
    const float fl = len(fwd);
    // Flattening shortens the heading on a slope, so it is scaled back to length 1; the rear axle
    // offset below depends on that. A heading that points straight up or down falls back to +z.
    fwd = fl > 1e-4f ? mul(fwd, 1 / fl) : Vec2{0, 1};
    const float speed = car->speedKmh() / 3.6f;
    float lateral = 0;
    progress_ = plan_.project(pos, segment_, &lateral);
    if (lateral > kOffRouteMetres)
        return fail(e, message, "left the route by " + fixed1(lateral) + " m " + where());

    const float remaining = plan_.length() - progress_;
    // Within 0.6 m, or past the end, the stop begins at any speed. The second test accepts a
    // vehicle that has almost come to rest up to 2.5 m short, which would otherwise sit there
    // until the stuck check failed it.
    if (remaining < 0.6f || (remaining < 2.5f && std::fabs(speed) < 0.8f)) {
        hold(e, true);
        phase_ = Phase::Parked;
        phaseSince_ = now_;
        e.log().info("autopilot: stopping in the bay after " + fixed1(now_ - driveStarted_) + " s of driving");
        message = "stopping in the bay";
        return Status::Running;
    }

    // Only a gain of more than a metre over the best so far resets the timer: from 40.0 m,
    // reaching 40.8 does not count but 41.1 does. Rocking back and forth therefore still ends as
    // stuck.
    if (progress_ > bestProgress_ + 1.0f) {
        bestProgress_ = progress_;
        progressAt_ = now_;
    } else if (now_ - progressAt_ > kStuckSeconds) {
        return fail(e, message,
                    "stuck: no progress for " + fixed1(now_ - progressAt_) + " s at (" + fixed1(pos.x) + ", " +
                        fixed1(pos.y) + ") " + where());
    }

    // Looks further ahead at speed for steadier steering. The default style gives 6 + 0.55 * 10 =
    // 11.5 m at 10 m/s and reaches the 16 m cap at about 18 m/s.
    const float lookahead =
        std::clamp(style_.minLookahead + style_.lookaheadPerSpeed * std::fabs(speed), style_.minLookahead,
                   style_.maxLookahead);
    const Vec2 target = plan_.pointAt(progress_ + lookahead);
    // The steering formula is relative to the rear axle, half a wheelbase behind the point that
    // axleOffset gives. With offset 0 and a wheelbase of 4 m, that is 2 m behind the vehicle's
    // position.
    const Vec2 rear = add(pos, mul(fwd, car->axleOffset - car->wheelbase / 2));
    const float top = std::max(car->maxSpeedKmh, 1.0f);
    const float fade = engine::clamp01(std::fabs(car->speedKmh()) / top);
    // Available steering angle at this speed, blended linearly between the two settings: 35
    // degrees at rest and 10 at top speed would give 22.5 at half speed. Dividing by it turns the
    // wanted wheel angle into an input.
    const float reach = car->maxSteerAngle + (car->highSpeedSteerAngle - car->maxSteerAngle) * fade;
    engine::DriveInput in = speedControl(speed, plan_.targetSpeed(progress_));
    in.steer = pursuitSteer(rear, fwd, target, car->wheelbase, reach);
    e.input().setDrive(in);
    message = "driving " + where() + " at " + fixed1(speed * 3.6f) + " km/h";
    return Status::Running;
}

// Performs at most one digit or OK press per step. The drive input stays neutral throughout, so
// the vehicle does not lurch when it is released.
MissionBot::Status MissionBot::keypadPhase(engine::Engine& e, PlayUI& ui, std::string& message) {
    e.input().setDrive({});
    GameObject* v = vehicleObject(e);
    auto* body = v ? v->getComponent<physics::Rigidbody>() : nullptr;
    const float scale = panelScale(ui.dialoguePanel);
    switch (keys_) {
    case Keys::WaitOpen: {
        message = "waiting for the keypad to open";
        // Slightly under 1 so that rounding at the end of the opening does not block the bot.
        if (scale < 0.999f) {
            if (now_ - phaseSince_ > kReleaseTimeoutSeconds)
                return fail(e, message, "the keypad did not open " + where());
            return Status::Running;
        }
        // Read again on every attempt, so a retry uses whatever code is shown by then.
        code_ = textOf(ui.mypassword);
        if (code_.empty()) return fail(e, message, "the keypad shows no code " + where());
        // Keys are looked up by digit below, so any other character could not be entered.
        for (char c : code_)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return fail(e, message, "the code \"" + code_ + "\" cannot be typed on the keypad's digits");
        // Text left in the entry field, for example by a refused attempt, is cleared before
        // typing.
        if (!textOf(ui.enterPassword).empty())
            if (engine::Button* clear = pressableButton(e, "onClickClearButton")) clear->press();
        e.log().info("autopilot: typing the code " + code_);
        typed_ = 0;
        nextKey_ = now_ + 0.3;
        keys_ = Keys::Typing;
        return Status::Running;
    }
    case Keys::Typing: {
        message = "typing the code " + code_;
        if (now_ < nextKey_) return Status::Running;
        // typed_ is in range here: an empty code has already failed, and the last digit switches
        // to Confirm. The character '7' becomes the number 7, which has to match the argument
        // bound to the button.
        const int digit = code_[typed_] - '0';
        engine::Button* key = pressableButton(e, "onClickButton", engine::Json(digit));
        if (!key) return fail(e, message, "no keypad button for the digit " + std::to_string(digit) + " can be pressed");
        key->press();
        ++typed_;
        nextKey_ = now_ + kKeyGapSeconds;
        if (typed_ >= code_.size()) keys_ = Keys::Confirm;
        return Status::Running;
    }
    case Keys::Confirm: {
        message = "confirming the code";
        // nextKey_ was set by the last digit, so OK keeps the same gap as the digits.
        if (now_ < nextKey_) return Status::Running;
        engine::Button* ok = pressableButton(e, "onClickOkButton");
        if (!ok) return fail(e, message, "the keypad's OK button cannot be pressed");
        ok->press();
        okAt_ = now_;
        ++attempts_;
        keys_ = Keys::AwaitRelease;
        return Status::Running;
    }
    case Keys::AwaitRelease: {
        message = "waiting for the gate to open";
        // The body turning non-kinematic is the proof of release. Plan, segment and progress are
        // kept, so driving resumes from the same place.
        if (body && !body->kinematic()) {
            e.log().info("autopilot: released " + fixed1(now_ - okAt_) + " s after confirming the code");
            phase_ = Phase::Drive;
            // Without this the time spent at the gate would count as being stuck.
            progressAt_ = now_;
            return Status::Running;
        }
        // A panel still fully open after 1.4 s means a refusal, which is retried until three
        // attempts are used up.
        if (scale >= 0.999f && now_ - okAt_ > kRefusedAfterSeconds) {
            if (attempts_ >= kMaxCodeAttempts)
                return fail(e, message,
                            "the keypad refused the code " + code_ + " " + std::to_string(attempts_) + " times");
            keys_ = Keys::WaitOpen;
            phaseSince_ = now_;
            return Status::Running;
        }
        // Reached when the panel is no longer fully open but the body is still held; it gives up
        // 1.4 + 6 = 7.4 s after OK.
        if (now_ - okAt_ > kRefusedAfterSeconds + kReleaseTimeoutSeconds)
            return fail(e, message,
                        "the code was accepted but the vehicle is still held " + fixed1(now_ - okAt_) +
                            " s later (no gate opened) " + where());
        return Status::Running;
    }
    }
    return Status::Running;
}

// Keeps the brake on and waits. Success does not come from here: step() sees the win panel first
// and finishes.
MissionBot::Status MissionBot::parkedPhase(engine::Engine& e, PlayUI&, std::string& message) {
    hold(e, true);
    message = "standing in the bay";
    if (now_ - phaseSince_ > kParkTimeoutSeconds)
        return fail(e, message,
                    "stopped at the end of the route for " + fixed1(now_ - phaseSince_) +
                        " s but the mission was not won (is the vehicle in the parking bay?)");
    return Status::Running;
}

} // namespace

// Checks only that a PlayUI exists. A missing route or vehicle shows up later, as a failed run,
// when beginDriving() looks for them.
std::unique_ptr<runner::Autopilot> makeMissionAutopilot(engine::Engine& e, std::string& whyNot,
                                                        const DrivingStyle& style) {
    if (!e.findObjectOfType<PlayUI>(true)) {
        whyNot = "scene " + e.sceneName() + " has no mission (no PlayUI)";
        return nullptr;
    }
    return std::make_unique<MissionBot>(style);
}

std::unique_ptr<runner::Autopilot> makeMissionAutopilot(engine::Engine& e, std::string& whyNot) {
    return makeMissionAutopilot(e, whyNot, DrivingStyle{});
}

void installAutopilot(engine::Engine& engine) {
    // The lambda selects the overload without a style, so bots made through the runner drive with
    // the default DrivingStyle.
    runner::setAutopilot(engine, [](engine::Engine& e, std::string& whyNot) { return makeMissionAutopilot(e, whyNot); });
}

} // namespace gameplay
