#pragma once

#include <optional>

#include "platform/vehicle/control_mode.h"

// The player's driving-control choice, kept under "ControlSelection". The two
// menu flows share the key but give its codes their own meanings:
//
//   code | one-scene flow (garage screen) | scene menus (truck garage)
//   -----+--------------------------------+---------------------------
//   0    | steering wheel                 | arrow buttons
//   1    | arrow buttons                  | steering wheel
//   2    | joystick                       | (not used)
//
// Any other code stands for no choice.
namespace control_choice {

enum class Flow { OneScene, SceneMenus };

// The on-screen mode `code` stands for in `flow`; none for a code that flow
// does not use.
std::optional<vehicle::ControlMode> modeFor(Flow flow, int code);

// The code `flow` saves for `mode` (the scene menus have none of their own
// for the joystick and use the other flow's, kJoystickCode).
inline constexpr int kJoystickCode = 2;
int codeFor(Flow flow, vehicle::ControlMode mode);

// The settings panel's choice: the mode now, saved with the scene menus' codes
// (the joystick as kJoystickCode, marked chosen under "JoystickChosen" so
// that the scene menus apply it at start-up too).
void choose(engine::Engine& engine, vehicle::ControlMode mode);

// At start-up: sets the vehicle package's control mode from the saved choice,
// read with `flow`'s codes. Only the first call of a run acts (whichever flow
// starts first), so a choice made later in the run is never undone; without a
// saved choice, or with a code `flow` does not use, the mode stays as it is.
void applySavedAtStartUp(engine::Engine& engine, Flow flow);

} // namespace control_choice
