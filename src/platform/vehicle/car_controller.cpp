/*
 * Drives a car as a Bullet raycast vehicle: the chassis is a rigid body and each wheel is a ray
 * with a spring. Awake settles tuning, body and colliders, and ensureVehicle then builds the
 * Bullet vehicle from them, at Start or in a later FixedUpdate once the body is ready. Each fixed
 * step picks one input source, stores the cleaned result in applied_, and turns it into steering,
 * motor force and brake impulses per wheel. Each frame, Update reads the simulated wheels back to
 * place the visual ones and derives engine pitch and volume from speed and applied_. The physics
 * world holds a pointer to the vehicle, so teardown goes through dropVehicle, which detaches
 * before it frees.
 */
#include "platform/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/colliders.h"
#include "platform/physics/ray_query.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"

namespace vehicle {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kReverseSwitchKmh = 2.0f; // below this, the opposite throttle drives instead of braking
constexpr float kHoldBelowKmh = 1.5f;     // with no input, the brakes hold the vehicle below this
constexpr float kHoldBrakeShare = 0.3f;   // of the full brake
constexpr float kRollingDecel = 0.35f;    // m/s^2 of rolling drag with no input
constexpr float kEngineBrakeDecel = 0.95f; // m/s^2 more at top speed off the throttle (the engine drags)
constexpr int kGears = 3;                  // the engine note climbs through this many gears to top speed
constexpr float kRevsRise = 2.5f;          // per second the revs move towards what speed and throttle ask
constexpr float kIdleVolume = 0.45f;       // share of the source's volume at idle
// Applied to maxMotorForce in reverse: 5000 N forward becomes 3000 N backward.
constexpr float kReverseForceShare = 0.6f;
constexpr float kHandbrakeShare = 0.5f;   // of the full brake, on each rear wheel

// Infinity becomes 0 too, not the nearest limit, so a broken axis reads as released.
float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

// Deceleration off the throttle at a fraction x of the top speed: rolling
// drag, and the engine dragging harder the faster it turns.
float coastDecel(float x) { return kRollingDecel + kEngineBrakeDecel * std::clamp(0.4f + 0.6f * x, 0.0f, 1.0f); }

// Share of the motor force left at a fraction x of the top speed.
float motorCurve(float x) {
    // Rolling against the drive direction gives a negative x, which squaring would treat as speed
    // already gained; it gets full force instead. Otherwise x = 0.5 leaves 0.75 of the force, and
    // x = 1 or more leaves none.
    if (x <= 0) return 1;
    return std::clamp(1 - x * x, 0.0f, 1.0f);
}

// Suspension rays: solid geometry only, never triggers or the vehicle itself.
class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(btCollisionWorld& world, const btCollisionObject* self) : world_(world), self_(self) {}

    // Bullet takes any non-null return as ground contact and reads the result only then, so a miss
    // returns null and leaves the result untouched.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        auto solid = [this](const btCollisionObject* o) {
            return o != self_ && o->hasContactResponse() && !physics::PhysicsWorld::isTrigger(o);
        };
        physics::RayQueryHit hit;
        if (!physics::castRay(world_, from, to, solid, hit)) return nullptr;
        result.m_hitPointInWorld = hit.point;
        result.m_hitNormalInWorld = hit.normal;
        result.m_distFraction = hit.fraction;
        if (const btRigidBody* body = btRigidBody::upcast(hit.object)) return const_cast<btRigidBody*>(body);
        // A hit on something other than a rigid body still has to count as ground, so Bullet's
        // shared immovable body stands in for it.
        return &btTypedConstraint::getFixedBody();
    }

private:
    btCollisionWorld& world_;
    const btCollisionObject* self_;
};

// A pointer to an inherited member has the base class in its type; this turns it into a member
// pointer of CarController, the class being reflected.
template <class V>
constexpr V CarController::* tuned(V VehicleTuning::* m) {
    return static_cast<V CarController::*>(m);
}

} // namespace

CONVOY_REFLECT(CarController) {
    r.field("preset", &CarController::preset).field("canControl", &CarController::canControl);
// The tuning list expands to one registration per value, so a value added to CONVOY_VEHICLE_TUNING
// is registered here and filled by presets in Awake without further edits.
#define CONVOY_TUNING_FIELD(type, name, value) r.field(#name, tuned(&VehicleTuning::name));
    CONVOY_VEHICLE_TUNING(CONVOY_TUNING_FIELD)
#undef CONVOY_TUNING_FIELD
    r.field("wheelPositions", &CarController::wheelPositions)
        .field("wheelFL", &CarController::wheelFL)
        .field("wheelFR", &CarController::wheelFR)
        .field("wheelRL", &CarController::wheelRL)
        .field("wheelRR", &CarController::wheelRR)
        .field("engineSound", &CarController::engineSound)
        .field("minEnginePitch", &CarController::minEnginePitch)
        .field("maxEnginePitch", &CarController::maxEnginePitch)
        .computed("speedKmh", [](const CarController& c) { return engine::Json(c.speedKmh()); })
        .computed("engineSoundPitch", [](const CarController& c) { return engine::Json(c.engineSoundPitch()); })
        .computed("engineSoundVolume", [](const CarController& c) { return engine::Json(c.engineSoundVolume()); });
}

CarController::CarController() = default;

CarController::~CarController() { dropVehicle(); }

engine::Ref<engine::GameObject>& CarController::visual(int wheel) {
    switch (wheel) {
    case 0: return wheelFL;
    case 1: return wheelFR;
    case 2: return wheelRL;
    default: return wheelRR;
    }
}

void CarController::Awake() {
    if (!preset.empty()) {
        const int index = presetIndex(preset);
        if (index < 0) {
            engine().log().warning("CarController on " + gameObject().path() + ": unknown preset \"" + preset +
                                   "\"; keeping its own tuning");
        } else {
            // The preset fills every value the scene left at its default.
            const VehicleTuning p = presetFor(index);
            // A value equal to the default counts as not set, even when the scene wrote it out,
            // and the preset replaces it.
            const VehicleTuning d{};
            VehicleTuning& t = *this;
#define CONVOY_TUNING_PRESET(type, name, value) \
    if (t.name == d.name) t.name = p.name;
            CONVOY_VEHICLE_TUNING(CONVOY_TUNING_PRESET)
#undef CONVOY_TUNING_PRESET
        }
    }
    auto* rb = getComponent<physics::Rigidbody>();
    if (!rb) rb = gameObject().addComponent<physics::Rigidbody>();
    body_ = engine::Ref<physics::Rigidbody>(rb);

    // Visual wheels carry no physics: the simulated wheels are rays.
    for (int w = 0; w < kWheels; ++w)
        if (engine::GameObject* v = visual(w).get())
            for (auto* c : v->getComponentsInChildren<physics::Collider>(true))
                if (c->enabled()) {
                    engine().log().info("CarController on " + gameObject().path() + ": the collider of wheel " +
                                        v->path() + " is switched off");
                    c->setEnabled(false);
                }
    bool hasShape = false;
    // Runs after the wheel colliders are switched off, so those cannot pass for a chassis shape.
    // Triggers do not count either.
    for (auto* c : gameObject().getComponentsInChildren<physics::Collider>(true))
        if (!c->isTrigger && c->enabled()) hasShape = true;
    if (!hasShape) {
        auto* box = gameObject().addComponent<physics::BoxCollider>();
        chassis_ = engine::Ref<physics::BoxCollider>(box);
    }
    configureBody();
}

// Copies the tuning to the rigid body and the chassis box. chassis_ is set only when Awake had to
// add a box, so colliders that came with the object keep their size.
void CarController::configureBody() {
    if (auto* rb = body_.get()) {
        rb->mass = std::max(mass, 1.0f);
        rb->centerOfMassOffset = {0, centerOfMassHeight, axleOffset};
        rb->canSleep = false;
    }
    if (auto* box = chassis_.get()) {
        if (!(box->size == chassisSize) || !(box->center == chassisCenter)) {
            box->size = chassisSize;
            box->center = chassisCenter;
            box->refresh();
        }
    }
}

void CarController::applyTuning(const VehicleTuning& t) {
    static_cast<VehicleTuning&>(*this) = t;
    configureBody();
    // The wheels received their suspension values when they were added, so new tuning needs a new
    // vehicle; the next FixedUpdate builds it.
    dropVehicle();
}

void CarController::OnEnable() {
    steer_ = 0;
    revs_ = 0;
}

void CarController::Start() {
    const engine::Quat inv = transform().rotation().inverse();
    for (int w = 0; w < kWheels; ++w)
        if (engine::GameObject* v = visual(w).get()) {
            // The wheel's orientation relative to the vehicle, kept so that updateVisuals can add
            // steering and spin to it. A wheel modelled with a half turn about y keeps that half
            // turn.
            visualRest_[w] = (inv * v->transform().rotation()).normalized();
            visualKnown_[w] = true;
        }
    ensureVehicle();
}

void CarController::OnDisable() { dropVehicle(); }

physics::Rigidbody* CarController::body() const { return body_.get(); }

// Wheel centre in vehicle space with the spring at rest length. Configured positions count only
// when there is exactly one per wheel. Otherwise even indices are left and the first two are
// front: with track 1.6, wheelbase 2.5 and axleOffset 0, wheel 1 sits at x 0.8, z 1.25.
engine::Vec3 CarController::wheelLocal(int w) const {
    if (wheelPositions.size() == static_cast<std::size_t>(kWheels)) return wheelPositions[static_cast<std::size_t>(w)];
    const float x = (w % 2 == 0 ? -0.5f : 0.5f) * track;
    const float z = axleOffset + (w < 2 ? 0.5f : -0.5f) * wheelbase;
    return {x, wheelRadius, z};
}

// Returns at once when the vehicle exists, so FixedUpdate can call it every step. False means the
// body is not ready yet, and the next step tries again.
bool CarController::ensureVehicle() {
    if (vehicle_) return true;
    physics::Rigidbody* rb = body_.get();
    if (!rb || !rb->isActiveAndEnabled()) return false;
    btRigidBody* chassis = rb->bulletBody();
    if (!chassis) return false;
    world_ = rb->physicsWorld();

    const float k = std::max(suspensionStiffness, 0.1f);
    // Scaling by the square root of the stiffness keeps the damping ratio the same when the
    // stiffness is tuned: 0.8 at stiffness 25 gives 4.
    const float damping = std::max(suspensionDamping, 0.0f) * std::sqrt(k);
    btRaycastVehicle::btVehicleTuning bt;
    bt.m_suspensionStiffness = k;
    bt.m_suspensionCompression = damping;
    bt.m_suspensionDamping = damping;
    // Bullet wants this one in centimetres: 0.2 m becomes 20.
    bt.m_maxSuspensionTravelCm = std::max(suspensionTravel, 0.01f) * 100;
    bt.m_frictionSlip = std::max(friction, 0.0f);
    bt.m_maxSuspensionForce = wheelMaxSuspensionForce();

    // The vehicle keeps a plain pointer to the raycaster, so the raycaster is made first and
    // released last.
    raycaster_ = std::make_unique<WheelRaycaster>(world_->bullet(), chassis);
    vehicle_ = std::make_unique<btRaycastVehicle>(bt, chassis, raycaster_.get());
    // Axis indices for right, up and forward: x, y, z.
    vehicle_->setCoordinateSystem(0, 1, 2);
    const engine::Vec3 com = rb->centerOfMassOffset;
    const float rest = std::max(suspensionRestLength, 0.01f);
    const float radius = std::max(wheelRadius, 0.05f);
    for (int w = 0; w < kWheels; ++w) {
        // Bullet measures from the centre of mass, hence the subtraction. The ray starts one rest
        // length above the wheel centre, so a spring at rest length puts the wheel exactly at
        // wheelLocal. With a centre height of 0.35, rest 0.3 and centre of mass at 0.5, the start
        // is at 0.15.
        const engine::Vec3 hard = wheelLocal(w) + engine::Vec3{0, rest, 0} - com;
        btWheelInfo& info = vehicle_->addWheel(physics::toBt(hard), btVector3(0, -1, 0), btVector3(-1, 0, 0), rest,
                                               radius, bt, w < 2);
        info.m_rollInfluence = rollInfluence;
    }
    // Sets each spring to its rest length, so wheel positions read before the first physics step
    // are already meaningful.
    vehicle_->resetSuspension();
    for (int w = 0; w < kWheels; ++w) vehicle_->updateWheelTransform(w, false);
    // The callback lets the world's side end the vehicle: it clears the same three members as
    // dropVehicle, without detaching.
    world_->attachAction(*rb, vehicle_.get(), [this] {
        vehicle_.reset();
        raycaster_.reset();
        world_ = nullptr;
    });
    // Tested rather than assumed, because the callback handed over above clears vehicle_.
    return vehicle_ != nullptr;
}

// Detaches first, since the world would otherwise step a freed vehicle. A second call finds both
// pointers null and changes nothing.
void CarController::dropVehicle() {
    if (vehicle_ && world_) world_->detachAction(vehicle_.get());
    vehicle_.reset();
    raycaster_.reset();
    world_ = nullptr;
}

// The input stays in force on every fixed step until it is replaced or cleared; it takes
// precedence over the engine's input, but canControl still overrides it.
void CarController::setBotInput(const engine::DriveInput& input) {
    bot_ = input;
    botActive_ = true;
}

void CarController::clearBotInput() {
    botActive_ = false;
    bot_ = {};
}

float CarController::speedKmh() const {
    const physics::Rigidbody* rb = body_.get();
    if (!rb || !rb->physicsWorld()) return 0;
    // Signed: negative when rolling backward, and sideways sliding adds nothing. 10 m/s straight
    // ahead gives 36.
    return engine::dot(rb->velocity(), transform().forward()) * 3.6f;
}

float CarController::targetRevs() const {
    // Through the gears: each gear takes the revs from a little above idle to
    // near the top; the throttle's load lifts them on top of that.
    const float top = std::max(maxSpeedKmh, 1.0f);
    const float x = engine::clamp01(std::fabs(speedKmh()) / top) * kGears;
    // At top speed x is exactly 3, which would open a fourth gear; the limit keeps it at the end
    // of the third.
    const float gear = std::min(std::floor(x), static_cast<float>(kGears - 1));
    const float inGear = engine::clamp01(x - gear);
    // First gear climbs from 0 to 0.75, the others from 0.35 to 0.9, so the note falls at each
    // shift. At half the top speed x is 1.5: second gear, half way, 0.625.
    const float fromSpeed = x <= 0.0f ? 0.0f : (gear == 0 ? 0.75f * inGear : 0.35f + 0.55f * inGear);
    const float load = engine::clamp01(std::fabs(applied_.throttle));
    return engine::clamp01(std::max(fromSpeed, 0.0f) + 0.4f * load);
}

float CarController::engineSoundPitch() const {
    // Idle to full revs spans minEnginePitch to maxEnginePitch, evenly in octaves.
    const float lo = std::max(minEnginePitch, 0.05f), hi = std::max(maxEnginePitch, lo);
    // With pitches 0.5 and 2, half revs give 1.0, one octave from either end.
    return lo * std::pow(hi / lo, engine::clamp01(revs_));
}

float CarController::engineSoundVolume() const {
    const float load = engine::clamp01(std::fabs(applied_.throttle));
    // The two weights add up to 1, so the result runs from 0.45 at idle to 1 at full throttle and
    // full revs.
    return kIdleVolume + (1 - kIdleVolume) * engine::clamp01(0.55f * load + 0.45f * revs_);
}

float CarController::wheelMaxSuspensionForce() const {
    // Each wheel can carry the whole vehicle twice over (kerbs, landings).
    return std::max(mass, 1.0f) * kGravity * 2;
}

bool CarController::wheelGrounded(int w) const {
    return vehicle_ && w >= 0 && w < kWheels && vehicle_->getWheelInfo(w).m_raycastInfo.m_isInContact;
}

float CarController::wheelSuspensionForce(int w) const {
    return vehicle_ && w >= 0 && w < kWheels ? static_cast<float>(vehicle_->getWheelInfo(w).m_wheelsSuspensionForce)
                                             : 0.0f;
}

float CarController::steerAngle() const { return steer_; }

engine::Vec3 CarController::wheelCenter(int w) const {
    if (w < 0 || w >= kWheels) return {};
    float drop = 0;
    if (vehicle_) {
        const btWheelInfo& info = vehicle_->getWheelInfo(w);
        // Positive when the spring is compressed, which raises the wheel: rest 0.3 and current
        // length 0.22 give 0.08 upward.
        drop = static_cast<float>(info.getSuspensionRestLength() - info.m_raycastInfo.m_suspensionLength);
    }
    const engine::Transform& t = transform();
    return t.position() + t.rotation().rotate(wheelLocal(w) + engine::Vec3{0, drop, 0});
}

void CarController::FixedUpdate() {
    if (!ensureVehicle()) return;
    physics::Rigidbody* rb = body_.get();
    if (!rb || rb->isKinematic) {
        // Cleared so that the engine sound and other readers of the applied input do not go on
        // acting on the last driven step.
        applied_ = {};
        return;
    }
    // A bot's input is code driving on purpose; the engine's input (keys,
    // pads, scripts) only while the game lets it drive.
    const engine::Input& input = engine().input();
    engine::DriveInput in = !canControl ? engine::DriveInput{}
                            : botActive_ ? bot_
                            : input.drivingAllowed() ? input.drive()
                                                     : engine::DriveInput{};
    // Non-finite values are replaced before clamping, because std::clamp passes NaN through and it
    // would reach the physics.
    in.throttle = std::clamp(finiteOr0(in.throttle), -1.0f, 1.0f);
    in.steer = std::clamp(finiteOr0(in.steer), -1.0f, 1.0f);
    in.brake = std::clamp(finiteOr0(in.brake), 0.0f, 1.0f);
    applied_ = in;

    const float dt = static_cast<float>(engine().time().fixedDeltaTime);
    const float v = speedKmh();
    const float top = std::max(maxSpeedKmh, 1.0f);

    // Steering: the reach of the wheels shrinks with speed; they turn at steerSpeed.
    const float fade = engine::clamp01(std::fabs(v) / top);
    // With 35 degrees at rest and 10 at top speed, half the top speed allows 22.5.
    const float reach = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * fade;
    const float target = in.steer * reach;
    const float turn = std::max(steerSpeed, 1.0f) * dt;
    // Moves by at most one step's turn and lands on the target without overshooting: 120 degrees
    // per second at 0.02 s is 2.4 degrees.
    steer_ += std::clamp(target - steer_, -turn, turn);
    for (int w = 0; w < 2; ++w) vehicle_->setSteeringValue(steer_ * engine::kDeg2Rad, w);

    // Motor and brakes.
    float force = 0;
    float brake = in.brake;
    if (in.throttle > 0) {
        // Forward throttle while rolling backward faster than the switch speed acts as a brake
        // pedal; the stronger of the two pedals counts.
        if (v < -kReverseSwitchKmh) brake = std::max(brake, in.throttle);
        else force = in.throttle * maxMotorForce * motorCurve(v / top);
    } else if (in.throttle < 0) {
        if (v > kReverseSwitchKmh) brake = std::max(brake, -in.throttle);
        else force = in.throttle * maxMotorForce * kReverseForceShare *
                     motorCurve(-v / std::max(maxReverseSpeedKmh, 1.0f));
    }
    // Any braking cuts the motor entirely, so throttle and brake never work against each other.
    if (brake > 0) force = 0;

    // Bullet takes the brake as an impulse per step, hence the factor dt: 8000 N at full pedal
    // over four wheels and 0.02 s is 40 N s each.
    float wheelBrake = brake * maxBrakeForce / kWheels * dt;
    // Also reached under throttle at top speed, where motorCurve leaves no force. Below the hold
    // speed a fixed brake stops the vehicle creeping down slopes; above it the drag runs from 0.73
    // m/s^2 at low speed to 1.3 at top speed.
    if (force == 0 && brake == 0)
        wheelBrake = std::fabs(v) < kHoldBelowKmh ? kHoldBrakeShare * maxBrakeForce / kWheels * dt
                                                  : coastDecel(std::fabs(v) / top) * mass / kWheels * dt;
    const int driven = allWheelDrive ? kWheels : 2;
    for (int w = 0; w < kWheels; ++w) {
        const bool rear = w >= 2;
        const bool drives = allWheelDrive || rear;
        // The force is shared among the driven wheels, so allWheelDrive changes where it acts, not
        // its total.
        float f = drives ? force / static_cast<float>(driven) : 0.0f;
        float b = wheelBrake;
        if (in.handbrake && rear) {
            f = 0;
            // Takes the larger value instead of adding to the pedal. Not divided by the wheel
            // count: 8000 N gives 80 N s per rear wheel at 0.02 s, twice a full pedal's share.
            // With allWheelDrive the front wheels keep their motor force.
            b = std::max(b, kHandbrakeShare * maxBrakeForce * dt);
        }
        vehicle_->applyEngineForce(f, w);
        vehicle_->setBrake(b, w);
    }
}

void CarController::Update() {
    updateVisuals();
    const double dt = engine().time().deltaTime;
    const float want = targetRevs();
    // Exponential approach, which gives the same curve at any frame rate and cannot overshoot on a
    // long frame: 0.1 s closes about 22% of the gap. With no time passing, the revs hold.
    if (dt > 0) revs_ += (want - revs_) * static_cast<float>(1.0 - std::exp(-kRevsRise * dt));
    revs_ = engine::clamp01(revs_);
    const float pitch = engineSoundPitch();
    if (engine::AudioSource* a = engineSound.get()) {
        // The source's volume is read once, before the first setLevel, and every frame scales that
        // same base.
        if (!engineVolumeKnown_) {
            engineBaseVolume_ = a->volume;
            engineVolumeKnown_ = true;
        }
        a->setLevel(engineBaseVolume_ * engineSoundVolume(), pitch);
    }
    // Called with or without an engineSound, so a listener can produce the sound itself.
    if (onEnginePitch) onEnginePitch(pitch);
}

void CarController::updateVisuals() {
    if (!vehicle_) return;
    const engine::Transform& t = transform();
    const engine::Vec3 pos = t.position();
    const engine::Quat rot = t.rotation();
    for (int w = 0; w < kWheels; ++w) {
        engine::GameObject* v = visual(w).get();
        if (!v) continue;
        // Covers a wheel assigned after Start: its orientation at this moment becomes its rest
        // pose.
        if (!visualKnown_[w]) {
            visualRest_[w] = (rot.inverse() * v->transform().rotation()).normalized();
            visualKnown_[w] = true;
        }
        const btWheelInfo& info = vehicle_->getWheelInfo(w);
        const float drop = static_cast<float>(info.getSuspensionRestLength() - info.m_raycastInfo.m_suspensionLength);
        const engine::Vec3 local = wheelLocal(w) + engine::Vec3{0, drop, 0};
        // The simulated rotation keeps growing with distance; reducing it to within one turn
        // before converting keeps the angle small.
        const float spin = std::fmod(static_cast<float>(info.m_rotation), 2 * engine::kPi) * engine::kRad2Deg;
        const float steer = w < 2 ? steer_ : 0.0f;
        v->transform().setPosition(pos + rot.rotate(local));
        // Read from right to left: rest pose, spin about the axle, steering about the vertical,
        // then the vehicle's rotation. With spin and steering swapped, the axle would not follow
        // the steering.
        v->transform().setRotation(rot * engine::Quat::angleAxis(steer, {0, 1, 0}) *
                                   engine::Quat::angleAxis(spin, {1, 0, 0}) * visualRest_[w]);
    }
}

} // namespace vehicle
