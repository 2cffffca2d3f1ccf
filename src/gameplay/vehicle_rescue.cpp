/*
 * Watches the player's vehicle in each physics step and puts it back on the route when it is
 * stuck. FixedUpdate records how far along the level's waypoints the vehicle has come, times how
 * long it lies over or pushes in vain, and then either resets it or offers the reset by pulsing
 * the button. The button, the reset key and the automatic case all end in onClickResetButton,
 * which checks canReset itself and places the vehicle from the recorded progress, lastPassed and
 * along_.
 */
#include "gameplay/vehicle_rescue.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gameplay/autopilot.h"
#include "gameplay/game_play.h"
#include "gameplay/play_ui.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/car_controller.h"
#include "services/sound_manager.h"

using engine::GameObject;
using engine::Vec3;

CONVOY_REFLECT(VehicleRescue) {
    r.field("resetButton", &VehicleRescue::resetButton)
        .field("upsideDownSeconds", &VehicleRescue::upsideDownSeconds)
        .field("pinnedSeconds", &VehicleRescue::pinnedSeconds)
        .state("lastPassed", &VehicleRescue::lastPassed)
        .state("resets", &VehicleRescue::resets)
        .state("offered", &VehicleRescue::offered)
        .method("onClickResetButton", &VehicleRescue::onClickResetButton)
        .method("overturn", &VehicleRescue::overturn);
}

namespace {

constexpr float kUprightCos = 0.3f;    // up axis less than ~72 degrees from the sky: on its wheels
constexpr float kPinnedKmh = 2.0f;     // slower than this with the gas pressed: not getting anywhere
constexpr float kPressedThrottle = 0.3f;
constexpr float kLiftMetres = 0.4f;    // dropped onto its wheels from just above the road
constexpr float kLookAheadSegments = 2; // progress is looked for this many segments ahead
constexpr float kOnRouteMetres = 20.0f; // farther from a segment than this: not on it

// The ground-plane distance from `p` to the segment a-b, and how far along it (0..1) p lies.
float segmentDistance(const Vec3& p, const Vec3& a, const Vec3& b, float& along) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len2 = dx * dx + dz * dz;
    // Left unclamped so that the caller can tell a point before a (negative) from one past b
    // (above 1); the distance uses the clamped t. With a at x 0, b at x 10 and p at x 12, z 3,
    // along is 1.2 and the distance is about 3.6. A segment of nearly no length counts as the
    // point a, which avoids dividing by zero.
    along = len2 > 1e-6f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0.0f;
    const float t = std::clamp(along, 0.0f, 1.0f);
    const float ex = a.x + dx * t - p.x, ez = a.z + dz * t - p.z;
    return std::sqrt(ex * ex + ez * ez);
}

GameObject* playerVehicle(engine::Engine& e) { return e.findWithTag("PoliceBus"); }

} // namespace

// True while the mission is being driven with an active vehicle that is not held at a gate and
// whose body is dynamic. A vehicle without GamePlay passes the gate test; one without a Rigidbody
// cannot be reset.
bool VehicleRescue::canReset() const {
    PlayUI* ui = PlayUI::instance(const_cast<VehicleRescue*>(this)->engine());
    if (!ui || ui->phase() != PlayUI::Phase::Driving) return false;
    GameObject* car = ui->vehicle();
    if (!car || !car->activeInHierarchy()) return false;
    const auto* handler = car->getComponent<GamePlay>();
    if (handler && handler->heldAtGate()) return false;
    const auto* body = car->getComponent<physics::Rigidbody>();
    return body && !body->kinematic();
}

void VehicleRescue::readRoute() {
    PlayUI* ui = PlayUI::instance(engine());
    const GameObject* level = ui ? ui->level() : nullptr;
    if (level == routeOf_) return;
    // Remembered before the route is read, so a level with an unreadable route warns once and not
    // in every physics step.
    routeOf_ = level;
    route_.clear();
    lastPassed = 0;
    along_ = 0;
    if (!level) return;
    std::string why;
    // The namespace is needed: the member of the same name would hide the free function.
    for (const auto& w : gameplay::readRoute(*level, why)) route_.push_back(w.position);
    if (route_.empty()) engine().log().warning("Reset: " + why + "; a reset puts the vehicle back where it stands");
}

void VehicleRescue::trackProgress(const Vec3& at) {
    if (route_.size() < 2) return;
    const int last = static_cast<int>(route_.size()) - 2; // the last segment's first waypoint
    int best = -1;
    float bestDistance = kOnRouteMetres, bestAlong = 0;
    // The search starts at the segment reached, so progress never goes back, and its short window
    // keeps a route that passes near itself from jumping far ahead. With 20 waypoints and
    // lastPassed 4 it tries segments 4, 5 and 6; with 6 waypoints just 4.
    for (int j = lastPassed; j <= std::min(last, lastPassed + static_cast<int>(kLookAheadSegments)); ++j) {
        float along = 0;
        const float d = segmentDistance(at, route_[static_cast<std::size_t>(j)], route_[static_cast<std::size_t>(j + 1)],
                                        along);
        if (d < bestDistance && along >= 0) {
            bestDistance = d;
            best = j;
            bestAlong = std::min(along, 1.0f);
        }
    }
    if (best < 0) return; // off the route: the point reached so far stands
    if (best > lastPassed) {
        lastPassed = best;
        along_ = bestAlong;
    } else {
        // Still on the same segment: reversing along it does not lower the progress.
        along_ = std::max(along_, bestAlong);
    }
}

void VehicleRescue::FixedUpdate() {
    readRoute();
    if (!canReset()) {
        upsideDown_ = pinned_ = 0;
        return;
    }
    PlayUI* ui = PlayUI::instance(engine());
    // canReset has just found the controller and the vehicle, so neither is tested again.
    GameObject* car = ui->vehicle();
    const engine::Transform& t = car->transform();
    const float dt = static_cast<float>(engine().time().fixedDeltaTime);
    // The y of the turned up axis is the cosine of the tilt: 1 when level, 0 on its side, -1 on
    // its roof.
    const bool upright = (t.rotation() * Vec3{0, 1, 0}).y >= kUprightCos;
    if (upright) trackProgress(t.position());
    upsideDown_ = upright ? 0 : upsideDown_ + dt;

    const auto* controller = car->getComponent<vehicle::CarController>();
    // Absolute values make reversing against an obstacle count like driving into one. A single
    // step without the push restarts the count.
    const bool pushing = controller && std::abs(controller->appliedInput().throttle) >= kPressedThrottle &&
                         std::abs(controller->speedKmh()) < kPinnedKmh;
    pinned_ = pushing ? pinned_ + dt : 0;

    if (upsideDown_ >= upsideDownSeconds) {
        engine().log().info("Reset: the vehicle lay on its side or roof; put back on the road");
        onClickResetButton();
        return;
    }
    // Lying over is offered at once, being pinned after pinnedSeconds. Acting on changes alone
    // keeps the log to one line per offer.
    const bool offer = !upright || pinned_ >= pinnedSeconds;
    if (offer != offered) {
        offered = offer;
        if (offer) engine().log().info("Reset: offered (the vehicle is stuck)");
        pulse(offer);
    }
}

void VehicleRescue::Update() {
    if (engine().input().resetKeyDown()) onClickResetButton();
    if (pulseStart_ < 0) return;
    if (GameObject* b = resetButton.get()) {
        const double s = engine().time().realTime - pulseStart_;
        // Swings from 1 at the start to 1.12 after 0.4 s and back to 1 at 0.8 s, so the button
        // leaves its rest size without a jump. Real time keeps it independent of the game's time
        // scale.
        const float k = 1.0f + 0.12f * static_cast<float>(0.5 - 0.5 * std::cos(s * 2 * engine::kPi / 0.8));
        b->transform().setLocalScale({buttonRest_.x * k, buttonRest_.y * k, buttonRest_.z});
    }
}

void VehicleRescue::pulse(bool on) {
    GameObject* b = resetButton.get();
    // The rest size is read only when no pulse is running; read during one, it would take in the
    // enlarged scale and the button would not return to its own size.
    if (on && pulseStart_ < 0) {
        if (b) buttonRest_ = b->transform().localScale();
        pulseStart_ = engine().time().realTime;
    } else if (!on && pulseStart_ >= 0) {
        if (b) b->transform().setLocalScale(buttonRest_);
        pulseStart_ = -1;
    }
}

void VehicleRescue::onClickResetButton() {
    if (!canReset()) return;
    // A click may come before the next physics step has noticed a change of level.
    readRoute();
    GameObject* car = PlayUI::instance(engine())->vehicle();
    engine::Transform& t = car->transform();
    Vec3 at = t.position();
    Vec3 heading = t.rotation() * Vec3{0, 0, 1};
    if (route_.size() >= 2) {
        const std::size_t k = static_cast<std::size_t>(std::clamp(lastPassed, 0, static_cast<int>(route_.size()) - 2));
        heading = route_[k + 1] - route_[k];
        // Uses the heading before it is flattened and normalized, so the point keeps the slope's
        // height. Between (0, 0, 0) and (0, 2, 40) with along_ 0.5 it is (0, 1, 20), and the
        // vehicle is set down at height 1.4.
        at = route_[k] + heading * along_;
    }
    heading.y = 0;
    // A vertical heading leaves nothing to normalize once flattened, so the world's z axis stands
    // in.
    if (heading.length() < 1e-3f) heading = {0, 0, 1};
    // Code that moves a dynamic body's object moves the body with it.
    t.setPosition({at.x, at.y + kLiftMetres, at.z});
    t.setRotation(engine::Quat::lookRotation(heading.normalized()));
    if (auto* body = car->getComponent<physics::Rigidbody>()) {
        body->setVelocity({});
        body->setAngularVelocity({});
    }
    // Were pinned_ kept, a player still holding the gas at standstill would get the offer back in
    // the next step.
    upsideDown_ = pinned_ = 0;
    offered = false;
    pulse(false);
    ++resets;
    sounds::click(engine());
    engine().log().info("Reset: the vehicle is back on the road after route point " + std::to_string(lastPassed));
}

// Turns the vehicle over about its own forward axis, lifted first by 1.5. It does not ask canReset
// and clears the spin but not the velocity; an upright vehicle ends up on its roof, where
// FixedUpdate starts timing it if a reset is allowed.
void VehicleRescue::overturn() {
    GameObject* car = playerVehicle(engine());
    if (!car) return;
    engine::Transform& t = car->transform();
    const Vec3 p = t.position();
    t.setPosition({p.x, p.y + 1.5f, p.z});
    t.setRotation(t.rotation() * engine::Quat::angleAxis(180, {0, 0, 1}));
    if (auto* body = car->getComponent<physics::Rigidbody>()) body->setAngularVelocity({});
}
