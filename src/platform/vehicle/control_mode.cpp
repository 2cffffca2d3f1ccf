/*
 * Keeps one control layout per engine as a service and converts layouts to and from their names.
 * Reading never creates the service, so an engine on which nothing was set answers with the
 * default.
 */
#include "platform/vehicle/control_mode.h"

#include "platform/engine/engine.h"
#include "platform/vehicle/names.h"

namespace vehicle {

namespace {
struct RunControlMode {
    ControlMode mode = ControlMode::TouchButtons;
};
} // namespace

void setControlMode(engine::Engine& e, ControlMode mode) { e.ensureService<RunControlMode>().mode = mode; }
ControlMode controlMode(const engine::Engine& e) {
    const RunControlMode* m = e.service<RunControlMode>();
    return m ? m->mode : ControlMode::TouchButtons;
}

const char* controlModeName(ControlMode mode) {
    switch (mode) {
    case ControlMode::TouchButtons: return "TouchButtons";
    case ControlMode::SteeringWheel: return "SteeringWheel";
    case ControlMode::Joystick: return "Joystick";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "TouchButtons";
}

// Matches against controlModeName, so both directions share one spelling; `out` stays untouched on
// failure.
bool parseControlMode(std::string_view name, ControlMode& out) {
    for (ControlMode m : {ControlMode::TouchButtons, ControlMode::SteeringWheel, ControlMode::Joystick})
        if (sameName(name, controlModeName(m))) {
            out = m;
            return true;
        }
    return false;
}

} // namespace vehicle
