/*
 * Builds a fixed table of vehicle presets and looks rows up by index or by text. Each builder
 * starts from the member defaults and overrides what differs. Lookups by index share one accessor
 * that falls back to the first row, while text is first resolved to an index.
 */
#include "platform/vehicle/tuning.h"

#include <string>

#include "platform/vehicle/names.h"

namespace vehicle {

namespace {

struct Preset {
    const char* name;
    VehicleTuning tuning;
};

VehicleTuning bus() { return {}; }

VehicleTuning boxTruck() {
    // Members not assigned below, here axleOffset and allWheelDrive, keep the bus defaults, so
    // changing a default also changes this preset.
    VehicleTuning t;
    t.mass = 3500;
    // Divided by mass this gives the launch acceleration: 14000 N / 3500 kg = 4 m/s^2, against
    // about 2.9 for the bus.
    t.maxMotorForce = 14000;
    t.maxBrakeForce = 50000;
    t.maxSteerAngle = 38;
    t.highSpeedSteerAngle = 6;
    t.steerSpeed = 120;
    t.maxSpeedKmh = 110;
    t.maxReverseSpeedKmh = 18;
    t.wheelRadius = 0.42f;
    t.suspensionStiffness = 35;
    t.suspensionDamping = 0.7f;
    t.suspensionRestLength = 0.28f;
    t.suspensionTravel = 0.18f;
    t.friction = 1.4f;
    t.rollInfluence = 0.05f;
    t.centerOfMassHeight = 0.45f;
    t.chassisSize = {2.2f, 2.0f, 6.5f};
    // With a height of 2.0 centred at 1.7, the box spans 0.7 to 2.7 m above the ground.
    t.chassisCenter = {0, 1.7f, -0.5f};
    t.wheelbase = 3.6f;
    t.track = 1.8f;
    return t;
}

VehicleTuning armoredTruck() {
    VehicleTuning t;
    t.mass = 12000;
    t.maxMotorForce = 30000;
    t.maxBrakeForce = 160000;
    t.maxSteerAngle = 32;
    t.highSpeedSteerAngle = 8;
    t.steerSpeed = 75;
    t.maxSpeedKmh = 70;
    t.maxReverseSpeedKmh = 12;
    t.wheelRadius = 0.55f;
    t.suspensionStiffness = 28;
    t.suspensionDamping = 0.75f;
    t.suspensionRestLength = 0.32f;
    t.suspensionTravel = 0.2f;
    t.friction = 1.3f;
    t.rollInfluence = 0.04f;
    t.centerOfMassHeight = 0.55f;
    t.chassisSize = {2.5f, 2.3f, 8.0f};
    t.chassisCenter = {0, 2.0f, -0.4f};
    t.wheelbase = 4.6f;
    t.track = 2.0f;
    t.allWheelDrive = true;
    return t;
}

VehicleTuning pickupTruck() {
    VehicleTuning t;
    t.mass = 2400;
    t.maxMotorForce = 11000;
    t.maxBrakeForce = 36000;
    t.maxSteerAngle = 40;
    t.highSpeedSteerAngle = 5;
    t.steerSpeed = 150;
    t.maxSpeedKmh = 130;
    t.maxReverseSpeedKmh = 20;
    t.wheelRadius = 0.4f;
    t.suspensionStiffness = 40;
    t.suspensionDamping = 0.65f;
    t.suspensionRestLength = 0.25f;
    t.suspensionTravel = 0.16f;
    t.friction = 1.45f;
    t.rollInfluence = 0.05f;
    t.centerOfMassHeight = 0.4f;
    t.chassisSize = {2.0f, 1.5f, 5.4f};
    t.chassisCenter = {0, 1.35f, -0.3f};
    t.wheelbase = 3.2f;
    t.track = 1.7f;
    t.allWheelDrive = true;
    return t;
}

VehicleTuning heavyTruck() {
    VehicleTuning t;
    t.mass = 16000;
    t.maxMotorForce = 34000;
    t.maxBrakeForce = 210000;
    t.maxSteerAngle = 30;
    t.highSpeedSteerAngle = 6;
    t.steerSpeed = 70;
    t.maxSpeedKmh = 95;
    t.maxReverseSpeedKmh = 12;
    t.wheelRadius = 0.55f;
    t.suspensionStiffness = 26;
    t.suspensionDamping = 0.75f;
    t.suspensionRestLength = 0.32f;
    t.suspensionTravel = 0.22f;
    t.friction = 1.25f;
    t.rollInfluence = 0.04f;
    t.centerOfMassHeight = 0.6f;
    t.chassisSize = {2.55f, 2.6f, 9.5f};
    t.chassisCenter = {0, 2.2f, -0.6f};
    t.wheelbase = 5.4f;
    t.track = 2.1f;
    return t;
}

const Preset& presetAt(int index) {
    // Built on the first call and kept until the program ends, so returned references stay valid.
    // Row order is the public preset index.
    static const Preset presets[] = {
        {"bus", bus()},
        {"boxTruck", boxTruck()},
        {"armoredTruck", armoredTruck()},
        {"pickupTruck", pickupTruck()},
        {"heavyTruck", heavyTruck()},
    };
    constexpr int n = static_cast<int>(sizeof(presets) / sizeof(presets[0]));
    return presets[index >= 0 && index < n ? index : 0];
}

} // namespace

// Must match the number of rows in presetAt(): a row beyond this count is never found by
// presetIndex().
int presetCount() { return 5; }
VehicleTuning presetFor(int index) { return presetAt(index).tuning; }
const char* presetName(int index) { return presetAt(index).name; }

int presetIndex(std::string_view s) {
    // A single digit is taken as an index: "3" gives 3, while "7" fails the range test and is
    // tried as a name. This form can only reach indices 0 to 9.
    if (s.size() == 1 && s[0] >= '0' && s[0] < '0' + presetCount()) return s[0] - '0';
    for (int i = 0; i < presetCount(); ++i)
        if (sameName(s, presetName(i))) return i;
    // Callers must test for this before presetFor(), which would turn -1 into the bus.
    return -1;
}

} // namespace vehicle
