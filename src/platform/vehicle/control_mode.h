#pragma once

#include <string_view>

namespace vehicle {

// How the on-screen driving controls are laid out. One mode for the whole
// game: menus set it, the driving controls of a mission read it.
enum class ControlMode { TouchButtons, SteeringWheel, Joystick };

void setControlMode(ControlMode mode);
ControlMode controlMode();
const char* controlModeName(ControlMode mode); // "TouchButtons", "SteeringWheel", "Joystick"
// From a name above (case-insensitive); false when it is none of them.
bool parseControlMode(std::string_view name, ControlMode& out);

} // namespace vehicle
