#pragma once

#include <string_view>

#include "platform/engine/math.h"

namespace vehicle {

// Every tuning value of a vehicle, as (type, name, default). The defaults are
// those of the "bus" preset. Units: kg, N, degrees, km/h, metres, seconds.
// Vehicle frame: x right, y up, z forward; the origin is on the ground under
// the middle of the wheelbase when the suspension hangs at rest length.
#define CONVOY_VEHICLE_TUNING(X)                                                                      \
    X(float, mass, 9000.0f)                 /* kg */                                                  \
    X(float, maxMotorForce, 26000.0f)       /* N at the driven wheels, all together, from standstill */ \
    X(float, maxBrakeForce, 120000.0f)      /* N, all wheels together */                              \
    X(float, maxSteerAngle, 35.0f)          /* degrees of the front wheels at walking pace */         \
    X(float, highSpeedSteerAngle, 6.0f)     /* degrees at top speed; in between it falls off */      \
    X(float, steerSpeed, 90.0f)             /* degrees per second the wheels turn */                 \
    X(float, maxSpeedKmh, 80.0f)                                                                      \
    X(float, maxReverseSpeedKmh, 15.0f)                                                               \
    X(float, wheelRadius, 0.5f)                                                                       \
    X(float, suspensionStiffness, 30.0f)    /* spring rate per kg of vehicle, 1/s^2 */               \
    X(float, suspensionDamping, 0.7f)       /* 1 = critically damped */                              \
    X(float, suspensionRestLength, 0.3f)                                                              \
    X(float, suspensionTravel, 0.2f)        /* metres either way from rest length */                  \
    X(float, friction, 1.3f)                /* tyre grip: grip force per unit of wheel load */       \
    X(float, rollInfluence, 0.05f)          /* 0: cornering forces act at the centre of mass */      \
    X(float, centerOfMassHeight, 0.5f)      /* metres above the ground */                             \
    X(engine::Vec3, chassisSize, engine::Vec3(2.5f, 2.4f, 11.0f))                                     \
    X(engine::Vec3, chassisCenter, engine::Vec3(0.0f, 2.0f, -0.8f))                                   \
    X(float, wheelbase, 5.8f)                                                                         \
    X(float, track, 2.1f)                                                                             \
    X(float, axleOffset, 0.0f)              /* z of the middle of the wheelbase */                   \
    X(bool, allWheelDrive, false)

struct VehicleTuning {
#define CONVOY_TUNING_MEMBER(type, name, value) type name = value;
    CONVOY_VEHICLE_TUNING(CONVOY_TUNING_MEMBER)
#undef CONVOY_TUNING_MEMBER
};

// The tuned vehicles, 0 to presetCount() - 1:
//   0 "bus"           long, heavy, steady; the reference for the defaults
//   1 "boxTruck"      light delivery truck: quick off the line, nimble
//   2 "armoredTruck"  heavy, slow, all-wheel drive, sure-footed
//   3 "pickupTruck"   lightest and fastest, sharp steering
//   4 "heavyTruck"    heaviest, slow to pick up speed, long legs on the open road
int presetCount();
// Out-of-range indices give preset 0.
VehicleTuning presetFor(int index);
const char* presetName(int index);
// By name (case-insensitive) or by index ("0".."4"); -1 when unknown.
int presetIndex(std::string_view nameOrIndex);

} // namespace vehicle
