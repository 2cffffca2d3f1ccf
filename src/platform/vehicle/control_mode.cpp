#include "platform/vehicle/control_mode.h"

#include "platform/vehicle/names.h"

namespace vehicle {

namespace {
ControlMode gMode = ControlMode::TouchButtons;
} // namespace

void setControlMode(ControlMode mode) { gMode = mode; }
ControlMode controlMode() { return gMode; }

const char* controlModeName(ControlMode mode) {
    switch (mode) {
    case ControlMode::TouchButtons: return "TouchButtons";
    case ControlMode::SteeringWheel: return "SteeringWheel";
    case ControlMode::Joystick: return "Joystick";
    }
    return "TouchButtons";
}

bool parseControlMode(std::string_view name, ControlMode& out) {
    for (ControlMode m : {ControlMode::TouchButtons, ControlMode::SteeringWheel, ControlMode::Joystick})
        if (sameName(name, controlModeName(m))) {
            out = m;
            return true;
        }
    return false;
}

} // namespace vehicle
