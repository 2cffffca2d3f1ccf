/*
 * Translates between saved integer codes and driving-control modes, and carries the player's
 * choice from one run to the next. choose() sets the mode at once and stores its code with a
 * separate joystick mark; applySavedAtStartUp() reads both back through modeFor(). The per-run
 * guard is an Applied service held by the engine, not a static, so it ends with that engine.
 */
#include "core/control_choice.h"

#include <memory>
#include <string>

#include "core/prefs.h"
#include "core/saved_keys.h"
#include "platform/engine/engine.h"

namespace control_choice {

namespace {
// Lives with the run: a new run applies the saved choice again.
struct Applied {};
} // namespace

std::optional<vehicle::ControlMode> modeFor(Flow flow, int code) {
    using vehicle::ControlMode;
    if (flow == Flow::OneScene) {
        switch (code) {
        case 0: return ControlMode::SteeringWheel;
        case 1: return ControlMode::TouchButtons;
        case 2: return ControlMode::Joystick;
        default: return std::nullopt;
        }
    }
    switch (code) {
    case 0: return ControlMode::TouchButtons;
    case 1: return ControlMode::SteeringWheel;
    default: return std::nullopt;
    }
}

int codeFor(Flow flow, vehicle::ControlMode mode) {
    using vehicle::ControlMode;
    // Modes other than the wheel and the buttons fall through to 2, so a new ControlMode would be
    // saved as the joystick until it gets a code here.
    if (flow == Flow::OneScene) return mode == ControlMode::SteeringWheel ? 0 : mode == ControlMode::TouchButtons ? 1 : 2;
    return mode == ControlMode::TouchButtons ? 0 : mode == ControlMode::SteeringWheel ? 1 : kJoystickCode;
}

void choose(engine::Engine& e, vehicle::ControlMode mode) {
    vehicle::setControlMode(e, mode);
    prefs::setInt(keys::kControlSelection, codeFor(Flow::SceneMenus, mode));
    prefs::setInt(keys::kJoystickChosen, mode == vehicle::ControlMode::Joystick ? 1 : 0);
}

void applySavedAtStartUp(engine::Engine& e, Flow flow) {
    if (e.service<Applied>()) return;
    // Marked before the store is read, so a run that finds nothing saved has also used up its one
    // application.
    e.setService(std::make_shared<Applied>());
    // 0 is a real code in both flows, so the default of getInt could not tell a missing choice
    // from a saved 0.
    if (!keys::isSaved(keys::kControlSelection)) return;
    const int code = prefs::getInt(keys::kControlSelection, 0);
    auto mode = modeFor(flow, code);
    // The settings panel offers the joystick in both flows; its choice stands
    // for the joystick's code in this flow too.
    if (!mode && code == kJoystickCode && prefs::getInt(keys::kJoystickChosen, 0) == 1)
        mode = vehicle::ControlMode::Joystick;
    if (mode) {
        vehicle::setControlMode(e, *mode);
        e.log().info(std::string("Driving controls: ") + vehicle::controlModeName(*mode) + " (saved choice " +
                           std::to_string(code) + ")");
    } else {
        e.log().info("Driving controls: the saved choice " + std::to_string(code) +
                     " names none of this menu's controls; they stay " + vehicle::controlModeName(vehicle::controlMode(e)));
    }
}

} // namespace control_choice
