/*
 * Places the camera once per late update, all in follow(). Heading and height ease towards the
 * car's, clearArm shortens the arm for obstacles, outsideVehicles may lengthen it again, and the
 * fading jolt is added last, so it never feeds back into the eased state. Yaw, height and arm
 * length persist between frames; placed_ decides whether a frame eases from them or jumps straight
 * to the target.
 */
#include "platform/vehicle/follow_camera.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/single_live.h"
#include "platform/engine/reflection.h"
#include "platform/physics/world.h"
#include "platform/vehicle/car_controller.h"

namespace vehicle {

namespace {

using Single = engine::SingleLive<FollowCamera, engine::FirstClaimKept>;

// Brings an angle to within half a turn of zero. fmod keeps the sign of its dividend, hence the
// added turn: 190 gives 10 - 180 = -170, and -190 gives -10 + 360 - 180 = 170.
float wrap180(float deg) {
    float r = std::fmod(deg + 180.0f, 360.0f);
    if (r < 0) r += 360.0f;
    return r - 180.0f;
}

} // namespace

CONVOY_REFLECT(FollowCamera) {
    r.field("playerCar", &FollowCamera::playerCar)
        .field("distance", &FollowCamera::distance)
        .field("height", &FollowCamera::height)
        .field("lookAtHeight", &FollowCamera::lookAtHeight)
        .field("smoothing", &FollowCamera::smoothing)
        .field("probeRadius", &FollowCamera::probeRadius)
        .field("margin", &FollowCamera::margin)
        .field("minArm", &FollowCamera::minArm)
        .field("armRelax", &FollowCamera::armRelax)
        .field("shakeSeconds", &FollowCamera::shakeSeconds)
        .computed("shaking", [](const FollowCamera& c) { return engine::Json(c.shakeNow() > 0); })
        .computed("armLength", [](const FollowCamera& c) { return engine::Json(c.armLength()); })
        .computed("framesInsideSolid", [](const FollowCamera& c) { return engine::Json(c.framesInsideSolid()); });
}

FollowCamera* FollowCamera::instance(engine::Engine& e) { return Single::instance(e); }

void FollowCamera::Awake() { Single::claim(this); }

void FollowCamera::OnDestroy() { Single::release(this); }

void FollowCamera::setPlayerCar(CarController* car) {
    playerCar = engine::Ref<CarController>(car);
    // Makes the next late update jump behind the new car instead of sweeping over from the old
    // place.
    placed_ = false;
}

void FollowCamera::snap() { follow(true); }

void FollowCamera::shake(float metres) {
    if (!(metres > 0)) return;
    // Compares with what is left of the running jolt, not its peak: halfway through, a 0.5 m jolt
    // is down to 0.5 * 0.25 = 0.125 m, so a new one of 0.2 m takes over.
    if (metres < shakeNow()) return;
    shake_ = metres;
    shakeAge_ = 0;
}

float FollowCamera::shakeNow() const {
    if (shake_ <= 0 || !(shakeSeconds > 0) || shakeAge_ >= shakeSeconds) return 0;
    const float left = 1 - shakeAge_ / shakeSeconds;
    return shake_ * left * left;
}

// Without a car, follow() returns before setting placed_, so the jump waits until there is one.
void FollowCamera::LateUpdate() { follow(!placed_); }

void FollowCamera::follow(bool immediate) {
    CarController* car = playerCar.get();
    if (!car) return;
    const engine::Transform& target = car->transform();
    const engine::Vec3 carPos = target.position();
    engine::Vec3 fwd = target.forward();
    fwd.y = 0;
    const float flat = fwd.length();
    // A car pointing almost straight up or down has no usable heading, so the last yaw is kept.
    // Yaw 0 looks along +z and 90 along +x.
    const float wantYaw = flat > 1e-4f ? std::atan2(fwd.x, fwd.z) * engine::kRad2Deg : yaw_;
    const float wantHeight = carPos.y + height;
    if (immediate) {
        yaw_ = wantYaw;
        height_ = wantHeight;
        placed_ = true;
    } else {
        const double dt = engine().time().deltaTime;
        // Exponential easing covers the same share of the gap per second at any frame rate:
        // smoothing 4 over 0.1 s closes 1 - exp(-0.4), about a third. A zero time step moves
        // nothing.
        const float a = dt > 0 ? static_cast<float>(1.0 - std::exp(-std::max(smoothing, 0.0f) * dt)) : 0.0f;
        // Wrapping the difference turns the short way round: from 170 to -170 is a step of +20,
        // not -340.
        yaw_ = wrap180(yaw_ + wrap180(wantYaw - yaw_) * a);
        height_ += (wantHeight - height_) * a;
    }
    const float rad = yaw_ * engine::kDeg2Rad;
    const engine::Vec3 back{-std::sin(rad) * distance, 0, -std::cos(rad) * distance};
    const engine::Vec3 pivot = carPos + engine::Vec3{0, lookAtHeight, 0};
    engine::Vec3 rest = carPos + back;
    rest.y = height_;
    const engine::Vec3 toRest = rest - pivot;
    const float full = toRest.length();
    engine::Vec3 pos = rest;
    if (full > 1e-3f) {
        const engine::Vec3 dir = toRest * (1.0f / full);
        const float clear = clearArm(pivot, dir, full);
        const double dt = engine().time().deltaTime;
        // Shortening is immediate, since easing in would leave the camera behind the obstacle for
        // some frames; only lengthening is gradual. An arm of 0 has not been placed yet.
        if (immediate || arm_ <= 0 || clear < arm_) arm_ = clear;
        else if (dt > 0) arm_ += (clear - arm_) * static_cast<float>(1.0 - std::exp(-std::max(armRelax, 0.0f) * dt));
        // The full length changes as height_ eases, so an arm kept from an earlier frame could
        // overshoot the resting place.
        arm_ = std::min(arm_, full);
        // Has to follow the steps above: leaving a vehicle's body takes priority over the shorter
        // arm they chose. The result is at most `full`, so the cap still holds.
        arm_ = std::max(arm_, outsideVehicles(pivot, dir, full));
        pos = pivot + dir * arm_;
        // Did it end inside something solid? A ray from the pivot enters any
        // solid the camera stands in.
        physics::RaycastHit hit;
        physics::RaycastFilter filter;
        filter.ignore = &car->gameObject();
        if (physics::raycast(engine(), pivot, dir, arm_, &hit, filter)) {
            ++inside_;
            // The counter rises on each such frame, but the warning is logged once per unbroken
            // run of them; a clear frame rearms it.
            if (!warnedInside_ && hit.object)
                engine().log().warning("FollowCamera: the camera ended inside " + hit.object->path());
            warnedInside_ = true;
        } else {
            warnedInside_ = false;
        }
    }
    engine::Vec3 jolt{0, 0, 0};
    if (const float a = shakeNow(); a > 0) {
        // A tremble of a few different rates on each axis, so it does not read as a sway.
        const float t = shakeAge_;
        // The sines on x can add up to 1.5, and 0.67 brings that back to about `a` metres.
        jolt = engine::Vec3{std::sin(t * 71.0f) + 0.5f * std::sin(t * 113.0f + 1.3f),
                            0.8f * std::sin(t * 89.0f + 0.7f), std::sin(t * 97.0f + 2.1f)} *
               (a * 0.67f);
    }
    if (shake_ > 0) {
        // Ages the jolt after it was used, so a new one shows at full strength on its first frame.
        shakeAge_ += static_cast<float>(engine().time().deltaTime);
        if (shakeAge_ >= shakeSeconds) shake_ = 0;
    }
    transform().setPosition(pos + jolt);
    // The aim point takes only part of the jolt, so the view turns a little as well as shifting.
    transform().lookAt(carPos + engine::Vec3{0, lookAtHeight, 0} + jolt * 0.3f);
}

// Returns the shortest arm that clears such a body, or 0 for no demand, which the caller's max
// ignores. Hits without a rigidbody, such as fixed walls, are left to clearArm.
float FollowCamera::outsideVehicles(const engine::Vec3& pivot, const engine::Vec3& dir, float length) const {
    // Back from the resting place towards the pivot: a body met on the way that the ray out of the
    // pivot did not meet holds the pivot inside it; the camera stays beyond its far side.
    CarController* car = playerCar.get();
    physics::RaycastFilter filter;
    filter.ignore = car ? &car->gameObject() : nullptr;
    const engine::Vec3 rest = pivot + dir * length;
    physics::RaycastHit back;
    if (!physics::raycast(engine(), rest, dir * -1.0f, length, &back, filter) || !back.rigidbody) return 0;
    physics::RaycastHit out;
    if (physics::raycast(engine(), pivot, dir, length, &out, filter) && out.rigidbody == back.rigidbody) return 0;
    // length - back.distance is how far the body's far side lies from the pivot. With an arm of
    // 10, a hit 7 back from the rest and a margin of 0.35, the arm must be 3.35.
    return std::min(length, length - back.distance + margin);
}

float FollowCamera::clearArm(const engine::Vec3& pivot, const engine::Vec3& dir, float length) const {
    CarController* car = playerCar.get();
    physics::RaycastFilter filter;
    filter.ignore = car ? &car->gameObject() : nullptr;
    // Two directions across the arm for the rays round the centre one.
    engine::Vec3 side = engine::cross(dir, engine::Vec3{0, 1, 0});
    // An arm running straight up or down is parallel to the world's up, and the cross product
    // vanishes; any horizontal axis will do then.
    if (side.length() < 1e-3f) side = {1, 0, 0};
    side = side.normalized();
    const engine::Vec3 up = engine::cross(side, dir).normalized();
    const float r = std::max(probeRadius, 0.0f);
    const engine::Vec3 offsets[] = {{0, 0, 0}, side * r, side * -r, up * r, up * -r};
    float best = length;
    for (const engine::Vec3& o : offsets) {
        physics::RaycastHit hit;
        // The side rays start from the pivot too, then fan out to the
        // camera's width, so that something beside the pivot is not hit.
        const engine::Vec3 end = pivot + dir * length + o;
        const engine::Vec3 ray = end - pivot;
        const float len = ray.length();
        if (len < 1e-4f) continue;
        // A hit on a slanted ray is scaled back to distance along the arm: with length 4 and an
        // offset of 3 the ray is 5 long, so a hit at 2.5 counts as 2, less the margin.
        if (physics::raycast(engine(), pivot, ray * (1.0f / len), len, &hit, filter))
            best = std::min(best, hit.distance * (length / len) - margin);
    }
    // The lower bound is itself capped at `length`, because clamp needs its bounds in order when
    // the whole arm is shorter than minArm.
    return std::clamp(best, std::min(minArm, length), length);
}

} // namespace vehicle
