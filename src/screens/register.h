#pragma once

namespace screens {
// Registers the menu-screen components in the reflection table.
void registerTypes();
}
