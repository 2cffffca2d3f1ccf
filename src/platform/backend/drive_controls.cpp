/*
 * Turns finger and mouse presses into throttle and steer, and separately eases key steering over
 * time. Layout places the controls, press ties a pointer id to the control it lands on, and move
 * and release then act only on what that id holds. The drive method reads the resulting pads,
 * wheel angle and knob without changing them. A released wheel needs update called regularly to
 * come back to zero, while pedals, arrows and the stick let go at once. KeySteering shares none of
 * this state.
 */
#include "platform/backend/drive_controls.h"

#include <algorithm>
#include <cmath>

namespace backend {

using engine::Vec2;

bool rectContains(const engine::Rect& r, Vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// Since y points up, margin is a distance from the bottom edge. On a canvas 1280 wide, gas starts
// at x = 1280 - 40 - 130 = 1110 and brake at 1110 - 24 - 150 = 936. Wheel and stick share the
// centre (170, 170), as only one of them is in use at a time.
void OnScreenControls::layout(Vec2 size) {
    const float pad = 150, gap = 24, margin = 40;
    left.rect = {margin, margin, pad, pad};
    right.rect = {margin + pad + gap, margin, pad, pad};
    gas.rect = {size.x - margin - 130, margin, 130, 200};
    brake.rect = {size.x - margin - 130 - gap - 150, margin, 150, 130};
    wheelRadius = 130;
    wheelCentre = {margin + wheelRadius, margin + wheelRadius};
    stickRadius = 110;
    stickCentre = {margin + stickRadius + 20, margin + stickRadius + 20};
}

void OnScreenControls::setMode(ControlMode m) {
    if (m == mode_) return;
    // Pointers held under the old mode must not steer in the new one. The wheel angle survives
    // this and unwinds through update, whatever the mode.
    releaseAll();
    mode_ = m;
}

namespace {
constexpr float kStickReach = 1.2f; // a stick takes presses a little past its rim
} // namespace

// Repeats the tests of press without grabbing anything, so a change to a control's reach has to be
// made in both, and in touchAreas.
bool OnScreenControls::hits(Vec2 p) const {
    if (rectContains(gas.rect, p) || rectContains(brake.rect, p)) return true;
    switch (mode_) {
    case ControlMode::TouchButtons: return rectContains(left.rect, p) || rectContains(right.rect, p);
    case ControlMode::SteeringWheel: return std::hypot(p.x - wheelCentre.x, p.y - wheelCentre.y) <= wheelRadius;
    case ControlMode::Joystick:
        return std::hypot(p.x - stickCentre.x, p.y - stickCentre.y) <= stickRadius * kStickReach;
    }
    return false;
}

std::vector<engine::Rect> OnScreenControls::touchAreas() const {
    std::vector<engine::Rect> areas{gas.rect, brake.rect};
    // The square's corners lie outside the circle, so a point in one of these areas may still fail
    // hits.
    auto square = [](Vec2 c, float r) { return engine::Rect{c.x - r, c.y - r, 2 * r, 2 * r}; };
    switch (mode_) {
    case ControlMode::TouchButtons: areas.push_back(left.rect), areas.push_back(right.rect); break;
    case ControlMode::SteeringWheel: areas.push_back(square(wheelCentre, wheelRadius)); break;
    case ControlMode::Joystick: areas.push_back(square(stickCentre, stickRadius * kStickReach)); break;
    }
    return areas;
}

bool OnScreenControls::press(std::int64_t id, Vec2 p) {
    auto grab = [&](Pad& pad) {
        if (!rectContains(pad.rect, p)) return false;
        pad.pointer = id;
        return true;
    };
    if (grab(gas) || grab(brake)) return true;
    switch (mode_) {
    case ControlMode::TouchButtons: return grab(left) || grab(right);
    case ControlMode::SteeringWheel: {
        const Vec2 d{p.x - wheelCentre.x, p.y - wheelCentre.y};
        if (std::hypot(d.x, d.y) > wheelRadius) return false;
        wheelPointer_ = id;
        // Remembering where the wheel was grabbed keeps it from jumping under the finger: only
        // later changes of angle turn it.
        wheelGrabAngle_ = std::atan2(d.y, d.x) * engine::kRad2Deg;
        return true;
    }
    case ControlMode::Joystick: {
        const Vec2 d{p.x - stickCentre.x, p.y - stickCentre.y};
        if (std::hypot(d.x, d.y) > stickRadius * kStickReach) return false;
        stickPointer_ = id;
        // The knob goes to the finger at once. The pointer must be stored first, as move ignores
        // ids that hold nothing.
        move(id, p);
        return true;
    }
    }
    return false;
}

void OnScreenControls::move(std::int64_t id, Vec2 p) {
    if (id == wheelPointer_) {
        const Vec2 d{p.x - wheelCentre.x, p.y - wheelCentre.y};
        if (std::hypot(d.x, d.y) < wheelRadius * 0.15f) return; // too near the hub to tell a direction
        const float a = std::atan2(d.y, d.x) * engine::kRad2Deg;
        // atan2 jumps at half a turn, so the difference is brought back to the short way round.
        // From 170 to -170 degrees gives -340, which becomes 20 counter-clockwise and lowers
        // wheelAngle by 20.
        float delta = a - wheelGrabAngle_;
        while (delta > 180) delta -= 360;
        while (delta < -180) delta += 360;
        wheelGrabAngle_ = a;
        // Counter-clockwise on screen (y up) is a positive angle: a left turn.
        wheelAngle = std::clamp(wheelAngle - delta, -kWheelTurn, kWheelTurn);
    }
    if (id == stickPointer_) {
        Vec2 d{p.x - stickCentre.x, p.y - stickCentre.y};
        const float len = std::hypot(d.x, d.y);
        // Beyond the rim the knob keeps its direction but stops at the radius: an offset of (120,
        // 0) with radius 110 becomes (110, 0).
        if (len > stickRadius) d = {d.x * stickRadius / len, d.y * stickRadius / len};
        knob = d;
    }
    // A finger sliding off a pedal or arrow lets go of it.
    for (Pad* pad : {&left, &right, &gas, &brake})
        if (pad->pointer == id && !rectContains(pad->rect, p)) pad->pointer = kNone;
}

void OnScreenControls::release(std::int64_t id) {
    for (Pad* pad : {&left, &right, &gas, &brake})
        if (pad->pointer == id) pad->pointer = kNone;
    // wheelAngle stays as it is here, for update to unwind; the stick's knob below snaps to its
    // centre instead.
    if (id == wheelPointer_) wheelPointer_ = kNone;
    if (id == stickPointer_) {
        stickPointer_ = kNone;
        knob = {};
    }
}

void OnScreenControls::releaseAll() {
    for (Pad* pad : {&left, &right, &gas, &brake}) pad->pointer = kNone;
    wheelPointer_ = kNone;
    stickPointer_ = kNone;
    knob = {};
}

void OnScreenControls::update(float dt) {
    if (wheelPointer_ != kNone || wheelAngle == 0) return;
    // At 540 degrees per second a full turn of 180 takes a third of a second. The max and min
    // below stop at exactly 0, which the test above relies on.
    const float back = 540 * std::max(dt, 0.0f);
    wheelAngle = wheelAngle > 0 ? std::max(0.0f, wheelAngle - back) : std::min(0.0f, wheelAngle + back);
}

float KeySteering::update(int direction, float speedKmh, float dt) {
    constexpr float kStandingRate = 4.0f; // steer per second when standing
    constexpr float kFastRate = 1.25f;    // ... from kFastKmh up
    constexpr float kFastKmh = 80.0f;
    constexpr float kReturn = 1.6f;       // back to the centre this much faster
    // Written as a negation so that a NaN dt also leaves the steer alone.
    if (!(dt > 0)) return steer_;
    // Reversing counts by its absolute speed, and a speed that is not finite counts as standing.
    // At 40 km/h fast is 0.5 and the rate 2.625 per second.
    const float fast = std::clamp(std::fabs(std::isfinite(speedKmh) ? speedKmh : 0.0f) / kFastKmh, 0.0f, 1.0f);
    const float rate = kStandingRate + (kFastRate - kStandingRate) * fast;
    const float target = static_cast<float>(std::clamp(direction, -1, 1));
    // Towards the centre (let go, or turning to the other side) goes faster.
    const bool returning = target == 0 || (steer_ != 0 && (target > 0) != (steer_ > 0));
    const float step = rate * (returning ? kReturn : 1.0f) * dt;
    // Crossing the centre splits one step in two. With steer 0.1, direction -1, standing and dt
    // 0.05, the step is 4 * 1.6 * 0.05 = 0.32: 0.1 brings the steer to 0, and the remaining 0.22 /
    // 1.6 turns it to -0.1375.
    if (returning && steer_ != 0) {
        const float back = std::min(step, std::fabs(steer_));
        steer_ += steer_ > 0 ? -back : back;
        if (target == 0) return steer_;
        const float left = step - back; // what is left of the step turns in, at the turn-in rate
        steer_ += target * left / kReturn;
        return steer_;
    }
    steer_ = std::clamp(steer_ + target * step, -1.0f, 1.0f);
    return steer_;
}

engine::DriveInput OnScreenControls::drive() const {
    engine::DriveInput d;
    // Gas and brake held together cancel to 0, as do both arrows below.
    d.throttle = (gas.held() ? 1.0f : 0.0f) - (brake.held() ? 1.0f : 0.0f);
    switch (mode_) {
    case ControlMode::TouchButtons: d.steer = (right.held() ? 1.0f : 0.0f) - (left.held() ? 1.0f : 0.0f); break;
    case ControlMode::SteeringWheel: d.steer = std::clamp(wheelAngle / kWheelTurn, -1.0f, 1.0f); break;
    case ControlMode::Joystick: d.steer = stickRadius > 0 ? std::clamp(knob.x / stickRadius, -1.0f, 1.0f) : 0; break;
    }
    return d;
}

// A wheel still turning back counts as held, so this stays true after the last finger lifts until
// update reaches 0.
bool OnScreenControls::anyHeld() const {
    return left.held() || right.held() || gas.held() || brake.held() || wheelPointer_ != kNone ||
           stickPointer_ != kNone || wheelAngle != 0;
}

} // namespace backend
