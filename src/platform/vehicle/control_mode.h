#pragma once

#include <string_view>

namespace engine {
class Engine;
}

namespace vehicle {

// How the on-screen driving controls are laid out. One mode for a run (kept
// by its engine, TouchButtons until set): menus set it, the driving controls
// of a mission read it.
enum class ControlMode { TouchButtons, SteeringWheel, Joystick };

void setControlMode(engine::Engine& engine, ControlMode mode);
ControlMode controlMode(const engine::Engine& engine);
const char* controlModeName(ControlMode mode); // "TouchButtons", "SteeringWheel", "Joystick"
// From a name above (case-insensitive); false when it is none of them.
bool parseControlMode(std::string_view name, ControlMode& out);

} // namespace vehicle
