// How each tuned vehicle drives: resting, braking, cornering at speed, ramps.

#include <cmath>
#include <cstdio>

#include <gmock/gmock.h>

#include "unit/vehicle/vehicle_fixture.h"

namespace vehicletest {
namespace {

// Each test runs once per preset index. SetUp leaves the car two simulated seconds after a spawn
// at the origin with yaw 0, so tests can count on x near 0 and on +z as straight ahead.
class Handling : public VehicleFixture, public ::testing::WithParamInterface<int> {
protected:
    // Not owned here: spawn hands the object tree to eng and returns a plain pointer to its
    // component.
    CarController* car = nullptr;
    void SetUp() override {
        road();
        car = spawn(vehicle::presetName(GetParam()));
        steps(secondsToSteps(2)); // settle on the suspension
    }
    float speed() const { return car->speedKmh(); }
    Vec3 pos() const { return car->transform().position(); }
    // The y part of the up vector is the cosine of the tilt: 1 when level, 0 on its side, negative
    // upside down.
    float upright() const { return car->transform().up().y; }
};

TEST_P(Handling, RestsStillOnAllFourWheelsCarryingItsWeight) {
    const float weight = car->mass * 9.81f;
    float total = 0;
    for (int w = 0; w < CarController::kWheels; ++w) {
        EXPECT_TRUE(car->wheelGrounded(w)) << "wheel " << w;
        const float f = car->wheelSuspensionForce(w);
        // An even share over four wheels would be 25 % of the weight, so 15 % leaves room for a
        // nose-heavy or tail-heavy vehicle but not for a wheel that barely touches.
        EXPECT_GT(f, 0.15f * weight) << "wheel " << w;
        EXPECT_LT(f, car->wheelMaxSuspensionForce()) << "wheel " << w << " would bottom out";
        total += f;
    }
    // At rest the springs together must carry exactly the weight; the 2 % covers leftover motion.
    EXPECT_NEAR(total, weight, 0.02f * weight);

    // No creeping, bouncing or shaking over the next seconds.
    const Vec3 p0 = pos();
    const engine::Quat r0 = car->transform().rotation();
    float worst = 0;
    for (int i = 0; i < secondsToSteps(4); ++i) {
        steps(1);
        // Measured after every step, because a bounce that happens to end where it began would
        // pass a single check at the end.
        worst = std::max(worst, engine::distance(pos(), p0));
    }
    EXPECT_LT(worst, 1e-3f);
    // For small angles the distance between two unit vectors is the angle in radians, so 1e-4 is
    // about 0.006 degrees.
    EXPECT_LT(engine::distance(car->transform().forward(), r0.rotate({0, 0, 1})), 1e-4f);
    EXPECT_LT(car->body()->angularVelocity().length(), 1e-3f);
    // Compared with the spawn point rather than p0, so sideways drift during the settling in SetUp
    // shows too.
    EXPECT_NEAR(pos().x, 0, 1e-3f);
    // The chassis sits on its springs, not on the ground.
    EXPECT_GT(pos().y, -0.25f);
    EXPECT_LT(pos().y, 0.0f);
}

TEST_P(Handling, StopsWithinAFewMetresFromTownSpeed) {
    const int took = holdUntil(car, input(1), secondsToSteps(30), [&] { return speed() >= 50; });
    // The speed is asserted, not the step count, since holdUntil returns its limit both when it
    // gives up and when the last step succeeds.
    ASSERT_GE(speed(), 50) << "never reached 50 km/h";
    const Vec3 from = pos();
    holdUntil(car, input(0, 0, 1), secondsToSteps(10), [&] { return speed() < 0.5f; });
    const float distance = engine::distance(pos(), from);
    std::printf("[ tuning   ] %-12s 0-50 km/h %.1f s, stop from %.1f km/h in %.1f m\n",
                vehicle::presetName(GetParam()), took * 0.02, 50.0, distance);
    // From 50 km/h (13.9 m/s), stopping in 12 m means about 8 m/s² of mean deceleration and
    // stopping in 4 m about 24 m/s², from v²/2d.
    EXPECT_LT(distance, 12.0f);
    EXPECT_GT(distance, 4.0f) << "no vehicle stops like a wall";
    EXPECT_LT(std::fabs(pos().x - from.x), 0.2f) << "brakes pull straight";
    EXPECT_GT(upright(), 0.99f);
    // Standing still afterwards, brakes released.
    const Vec3 stopped = pos();
    hold(car, input(0), secondsToSteps(2));
    EXPECT_LT(engine::distance(pos(), stopped), 0.05f);
}

TEST_P(Handling, OffTheThrottleTheEngineBrakesButTheVehicleRollsOn) {
    holdUntil(car, input(1), secondsToSteps(30), [&] { return speed() >= 50; });
    ASSERT_GE(speed(), 50) << "never reached 50 km/h";
    const float from = speed();
    hold(car, input(0), secondsToSteps(5));
    // Together the two checks form a band: from 50 km/h, five seconds of coasting must end between
    // 20 and 35 km/h.
    EXPECT_GE(from - speed(), 15) << "from " << from << " km/h";
    EXPECT_GT(speed(), 20) << "coasting is not braking";
}

TEST_P(Handling, FullSteerAtTopSpeedTurnsWithoutRollingOver) {
    const float top = car->maxSpeedKmh;
    const int took = holdUntil(car, input(1), secondsToSteps(90), [&] { return speed() >= 0.95f * top; });
    ASSERT_GE(speed(), 0.95f * top) << "never got near top speed";
    float leastUpright = 1;
    // Keeps full throttle and lowers leastUpright as it goes, so one value covers both steering
    // directions. A failed ASSERT leaves only this lambda, not the test.
    auto watch = [&](float steer, int n) {
        car->setBotInput(input(1, steer));
        for (int i = 0; i < n; ++i) {
            steps(1);
            leastUpright = std::min(leastUpright, upright());
            // std::min drops a NaN given as its second argument, so a simulation that blew up
            // could leave leastUpright looking fine; the wheel forces are checked for that
            // instead.
            for (int w = 0; w < CarController::kWheels; ++w) ASSERT_TRUE(std::isfinite(car->wheelSuspensionForce(w)));
        }
    };
    const float yaw0 = car->transform().eulerAngles().y;
    watch(1, secondsToSteps(1));
    const float yaw1 = car->transform().eulerAngles().y;
    EXPECT_GT(std::fmod(yaw1 - yaw0 + 360.0f, 360.0f), 3.0f) << "steering right turns right";
    watch(1, secondsToSteps(5));
    watch(-1, secondsToSteps(4)); // and flicked the other way
    std::printf("[ tuning   ] %-12s top %.0f km/h reached in %.1f s, least upright %.3f (roll %.1f deg)\n",
                vehicle::presetName(GetParam()), top, took * 0.02, leastUpright,
                std::acos(std::min(1.0f, leastUpright)) * engine::kRad2Deg);
    // cos 20° is about 0.94, so at no watched step may the vehicle lean 20 degrees or more.
    EXPECT_GT(leastUpright, std::cos(20 * engine::kDeg2Rad));
    EXPECT_LT(speed(), top * 1.02f);
}

TEST_P(Handling, ClimbsAGentleRampFromAStandstillAndHoldsOnIt) {
    // A 10 degree ramp 40 m long rising along +z, topped by a plateau.
    GameObject* ramp = box("Ramp", {0, 0, 0}, {12, 1, 40});
    const float rise = 40 * std::sin(10 * engine::kDeg2Rad);
    const float slab = 40 * std::cos(10 * engine::kDeg2Rad);
    ramp->transform().setEulerAngles({-10, 0, 0});
    // Lowering the centre by half the thickness times cos 10° puts the top face, not the middle of
    // the slab, at rise / 2 there. With a rise of about 6.95 m the centre lies near y = 2.98, and
    // the top face meets the road close to z = 20.
    ramp->transform().setPosition({0, rise / 2 - 0.5f * std::cos(10 * engine::kDeg2Rad), 20 + slab / 2});
    ramp->getComponent<physics::BoxCollider>()->refresh();
    // Its top is level with the ramp's upper end: centre at rise - 0.5, thickness 1.
    box("Plateau", {0, rise - 0.5f, 20 + slab + 50}, {12, 1, 100});

    hold(car, input(1), secondsToSteps(1));
    // Halfway up: let go, it holds still.
    holdUntil(car, input(1), secondsToSteps(30), [&] { return pos().y > rise / 2; });
    ASSERT_GT(pos().y, rise / 2) << "could not climb";
    // If the speed comes out negative while rolling back, fabs keeps that from passing as stopped.
    holdUntil(car, input(0, 0, 1), secondsToSteps(5), [&] { return std::fabs(speed()) < 0.3f; });
    const Vec3 parked = pos();
    hold(car, input(0), secondsToSteps(3));
    EXPECT_LT(engine::distance(pos(), parked), 0.3f) << "rolled back";
    // And pulls away uphill to the top.
    holdUntil(car, input(1), secondsToSteps(30), [&] { return pos().z > 20 + slab + 10; });
    EXPECT_GT(pos().z, 20 + slab + 10);
    EXPECT_GT(upright(), 0.95f);
}

// Range excludes its end, so this runs indexes 0 to 4; a further preset needs a higher bound. The
// preset name becomes part of the test name, where gtest takes only letters, digits and
// underscores, and no duplicates.
INSTANTIATE_TEST_SUITE_P(Presets, Handling, ::testing::Range(0, 5),
                         [](const auto& info) { return std::string(vehicle::presetName(info.param)); });

} // namespace
} // namespace vehicletest
