#pragma once

// The vehicle package: car controller, on-screen control mode, follow camera.

#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/control_mode.h"
#include "platform/vehicle/follow_camera.h"
#include "platform/vehicle/tuning.h"

namespace vehicle {

// Registers the package's component classes in the reflection table.
void registerTypes();

} // namespace vehicle
