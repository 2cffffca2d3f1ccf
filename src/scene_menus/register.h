#pragma once

namespace scene_menus {

// Registers mainMenuScript, truckSelection and levelSelectionScript.
void registerTypes();

} // namespace scene_menus
