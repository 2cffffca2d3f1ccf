#pragma once

namespace core {
// Registers the game-state components in the reflection table.
void registerTypes();
}
