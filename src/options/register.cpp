/*
 * Registers SettingsPanel, the options module's single component type, with the engine.
 */
#include "options/register.h"

#include "options/settings_panel.h"
#include "platform/engine/reflection.h"

namespace options {
void registerTypes() { engine::registerClasses<SettingsPanel>(); }
} // namespace options
