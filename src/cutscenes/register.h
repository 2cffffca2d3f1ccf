#pragma once

namespace cutscenes {
// Registers the story cut-scene components in the reflection table.
void registerTypes();
}
