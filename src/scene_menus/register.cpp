/*
 * Registers the menu component classes with the engine in one call; a new menu component has to be
 * added to this template list to be registered with them.
 */
#include "scene_menus/register.h"

#include "platform/engine/reflection.h"
#include "scene_menus/graphics_toggle.h"
#include "scene_menus/level_records.h"
#include "scene_menus/level_selection_script.h"
#include "scene_menus/main_menu_script.h"
#include "scene_menus/truck_selection.h"

namespace scene_menus {

void registerTypes() { engine::registerClasses<mainMenuScript, truckSelection, levelSelectionScript, GraphicsToggle,
                                                  LevelRecords>(); }

} // namespace scene_menus
