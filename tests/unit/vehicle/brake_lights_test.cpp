// Brake lamps: lit exactly while the vehicle brakes, whichever pedal does it.

#include <gtest/gtest.h>

#include "platform/vehicle/brake_lights.h"
#include "unit/vehicle/vehicle_fixture.h"

namespace vehicletest {
namespace {

using vehicle::BrakeLights;

// Checks the braking rule first as a plain function of input and signed speed, then through the
// component that switches a lamp object while a bus is driven. Throttle counts as braking when it
// opposes the roll, so -1 is lit at 20 km/h but dark at 0 and at -8.
TEST(BrakeLightsRule, WhatCountsAsBraking) {
    const struct {
        const char* what;
        DriveInput in;
        float kmh;
        bool lit;
    } cases[] = {
        {"coasting", {}, 40, false},
        {"driving on", {1, 0, 0, false}, 40, false},
        {"brake pedal", {0, 0, 1, false}, 40, true},
        {"brake pedal while standing", {0, 0, 1, false}, 0, true},
        {"handbrake", {0, 0, 0, true}, 0, true},
        {"reverse throttle rolling forward", {-1, 0, 0, false}, 20, true},
        {"reverse throttle from a stand: reversing", {-1, 0, 0, false}, 0, false},
        {"reversing", {-1, 0, 0, false}, -8, false},
        {"forward throttle rolling back", {1, 0, 0, false}, -8, true},
        {"a pedal barely touched", {0, 0, 0.01f, false}, 40, false},
    };
    // The row's label goes into the failure message, since the line number is the same for all
    // rows.
    for (const auto& c : cases) EXPECT_EQ(BrakeLights::braking(c.in, c.kmh), c.lit) << c.what;
}

class BrakeLamps : public VehicleFixture {};

TEST_F(BrakeLamps, FollowTheBrakeOfADrivenVehicle) {
    road();
    CarController* car = spawn("bus");
    GameObject* lamps = object("Lamps", {}, &car->gameObject());
    // Switched off by hand first, so the lit state seen later must come from the component.
    lamps->setActive(false);
    car->gameObject().addComponent<BrakeLights>()->lights = engine::Ref<GameObject>(lamps);
    holdUntil(car, input(1), secondsToSteps(20), [&] { return car->speedKmh() >= 30; });
    EXPECT_FALSE(lamps->activeSelf()) << "dark while driving";
    hold(car, input(0, 0, 1), 2);
    EXPECT_TRUE(lamps->activeSelf()) << "lit on the brake";
    hold(car, input(0), 2);
    EXPECT_FALSE(lamps->activeSelf()) << "dark again once the pedal is released";
}

} // namespace
} // namespace vehicletest
