/*
 * Holds one control mode for the whole process, TouchButtons until it is set, and converts modes
 * to and from names; parsing compares against controlModeName, so both directions share one
 * spelling.
 */
#include "platform/vehicle/control_mode.h"

#include <cctype>

namespace vehicle {

namespace {
ControlMode gMode = ControlMode::TouchButtons;

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The unsigned char cast matters because tolower is undefined for negative characters.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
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
            // Written on a match alone, so a failed parse leaves the caller's value.
            out = m;
            return true;
        }
    return false;
}

} // namespace vehicle
