#pragma once

namespace gameplay {
// Registers the mission-scene components in the reflection table.
void registerTypes();
}
