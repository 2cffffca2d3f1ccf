#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/audio.h"
#include "platform/engine/component.h"
#include "platform/engine/input.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/vehicle/tuning.h"

class btRaycastVehicle;
struct btVehicleRaycaster;

namespace physics {
class BoxCollider;
class Rigidbody;
class PhysicsWorld;
} // namespace physics

namespace vehicle {

// A drivable vehicle on Bullet's raycast vehicle: four wheels on suspension
// rays (front ones steer), a chassis body with a low centre of mass.
//
// The object needs a physics::Rigidbody (one is added if missing) whose mass
// and centre of mass the controller sets; without colliders of its own the
// controller adds a box of `chassisSize` at `chassisCenter`. Wheel rays see
// only solid geometry: triggers and the vehicle's own body are ignored.
//
// Input, read every physics step: a bot's input when set (setBotInput),
// else the engine's driving input while the engine's drive gate is open
// (Input::drivingAllowed); none while canControl is false.
// Throttle drives forward; negative throttle brakes while rolling forward
// and reverses once nearly stopped (and the other way round); brake brakes;
// handbrake locks the rear wheels. With no input the vehicle coasts, slowed
// by rolling drag and the engine's braking (harder the faster it goes), and
// holds still once stopped.
//
// The engine note: revs climb through the gears with speed and rise with
// the throttle's load, easing towards that over about half a second; the
// pitch spans minEnginePitch (idle) to maxEnginePitch (full revs) evenly in
// octaves, the loudness grows with load and revs from under half the
// source's own volume at idle to all of it.
//
// A `preset` name ("bus", "boxTruck", "armoredTruck", "pickupTruck",
// "heavyTruck", or "0".."4") gives every tuning value at Awake, except the
// ones the scene set to something other than their default.
class CarController : public engine::Component, public VehicleTuning {
    CONVOY_COMPONENT(CarController)
public:
    CarController();
    ~CarController() override;

    // ---- configured fields (the tuning values come from VehicleTuning) ----
    std::string preset;
    bool canControl = true;
    // Wheel centres at rest length (front left, front right, rear left, rear
    // right), in the vehicle's frame; empty: from wheelbase, track, axleOffset.
    std::vector<engine::Vec3> wheelPositions;
    // Visual wheels that follow the simulated ones (optional).
    engine::Ref<engine::GameObject> wheelFL, wheelFR, wheelRL, wheelRR;
    engine::Ref<engine::AudioSource> engineSound; // its pitch and volume follow the engine
    float minEnginePitch = 0.8f;
    float maxEnginePitch = 2.0f;

    // Called every frame with engineSoundPitch() (for a sound without a source component).
    std::function<void(float)> onEnginePitch;

    // ---- driving --------------------------------------------------------------
    // Signed speed along the vehicle's forward axis.
    float speedKmh() const;
    void setBotInput(const engine::DriveInput& input);
    void clearBotInput();
    bool hasBotInput() const { return botActive_; }
    // The input used in the last physics step.
    const engine::DriveInput& appliedInput() const { return applied_; }
    float engineSoundPitch() const;
    // 0..1: the share of the engine sound source's own volume it plays at.
    float engineSoundVolume() const;
    float engineRevs() const { return revs_; } // 0 idle .. 1 full
    void applyTuning(const VehicleTuning& t); // replaces every tuning value (rebuilds the vehicle)

    // ---- inspection -------------------------------------------------------------
    static constexpr int kWheels = 4;
    bool ready() const { return vehicle_ != nullptr; }
    bool wheelGrounded(int wheel) const;
    float wheelSuspensionForce(int wheel) const; // newtons
    float wheelMaxSuspensionForce() const;
    float steerAngle() const; // degrees, front wheels, positive to the right
    engine::Vec3 wheelCenter(int wheel) const; // world position
    physics::Rigidbody* body() const;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDisable() override;

private:
    void configureBody();
    bool ensureVehicle();
    void dropVehicle();
    engine::Vec3 wheelLocal(int wheel) const; // centre at rest length, vehicle frame
    void updateVisuals();
    engine::Ref<engine::GameObject>& visual(int wheel);

    std::unique_ptr<btVehicleRaycaster> raycaster_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    physics::PhysicsWorld* world_ = nullptr;
    engine::Ref<physics::Rigidbody> body_;
    engine::Ref<physics::BoxCollider> chassis_; // the box added when the vehicle brought no collider
    engine::DriveInput bot_;
    bool botActive_ = false;
    engine::DriveInput applied_;
    float targetRevs() const;
    float steer_ = 0; // degrees
    float revs_ = 0;  // 0 idle .. 1 full
    float engineBaseVolume_ = 1;
    bool engineVolumeKnown_ = false;
    std::array<engine::Quat, kWheels> visualRest_{};
    std::array<bool, kWheels> visualKnown_{};
};

} // namespace vehicle
