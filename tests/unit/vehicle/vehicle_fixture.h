/*
 * Gives vehicle tests a flat road, a car placed in the world from a preset, and helpers that drive
 * it in fixed physics steps. Vehicle types are registered in the constructor, before a derived
 * SetUp can spawn anything. The driving helpers set the bot input once and then only step the
 * simulation.
 */
#pragma once

#include <functional>
#include <string>

#include "platform/vehicle/vehicle.h"
#include "unit/physics/physics_fixture.h"

namespace vehicletest {

using engine::DriveInput;
using engine::GameObject;
using engine::Vec3;
using physicstest::ContactLog;
using vehicle::CarController;

class VehicleFixture : public physicstest::PhysicsFixture {
protected:
    VehicleFixture() { vehicle::registerTypes(); }

    GameObject* road() {
        GameObject* g = object("Road", {0, 0, 0});
        auto* c = g->addComponent<physics::GroundCollider>();
        c->size = {8000, 8000};
        c->refresh();
        return g;
    }

    // Builds the vehicle off-world and brings it in, as a scene file does.
    CarController* spawn(const std::string& preset, const Vec3& pos = {}, float yaw = 0,
                         const std::function<void(CarController&)>& configure = {}) {
        auto tree = std::make_shared<GameObject>("Vehicle");
        tree->transform().setPosition(pos);
        tree->transform().setEulerAngles({0, yaw, 0});
        auto* car = tree->addComponent<CarController>();
        car->preset = preset;
        // Runs after the preset name is set and before adoption, so a test's changes are in place
        // when the car enters the world.
        if (configure) configure(*car);
        eng.adopt(tree);
        return car;
    }

    static DriveInput input(float throttle, float steer = 0, float brake = 0, bool handbrake = false) {
        DriveInput d;
        d.throttle = throttle;
        d.steer = steer;
        d.brake = brake;
        d.handbrake = handbrake;
        return d;
    }

    // Holds the bot input for n physics steps.
    void hold(CarController* car, const DriveInput& in, int n) {
        car->setBotInput(in);
        steps(n);
    }
    // Holds the input until `done` or n steps; the steps it took.
    int holdUntil(CarController* car, const DriveInput& in, int n, const std::function<bool()>& done) {
        car->setBotInput(in);
        for (int i = 0; i < n; ++i) {
            // Checked before each step: a condition already true returns 0 without stepping, and
            // one met by the very last step still returns n.
            if (done()) return i;
            steps(1);
        }
        return n;
    }

    // A step is 0.02 s. Adding 0.5 rounds to nearest, so a quotient of 99.999 gives 100, not 99.
    static int secondsToSteps(double s) { return static_cast<int>(s / 0.02 + 0.5); }
};

} // namespace vehicletest
